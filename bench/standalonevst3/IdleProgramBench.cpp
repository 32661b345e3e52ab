// BM_IdleProgram: the stand-alone program as a musician leaves it, its editor shown and nothing
// moving, playing silence on a JACK server (jackd -d dummy, 48 kHz, 512 frames), in a data
// folder of its own. After 8 s of start it is watched for 15 s from outside (/proc): the whole
// process's CPU time as % of one core (budget: below 1 %), its main thread's share and wake-ups a
// second (the thread that serves the editor, its timers and the plug-in's run loop), and the
// share of its other threads (the JACK clients' process threads). BM_IdleProgram/1: the same,
// its window minimised by a window manager (openbox) 4 s after the start. BM_IdleFloor: the same
// watch of a program that only wakes as the idle program must (bench/idlefloor), what
// BM_IdleProgram cannot go below on the machine.
//
// Needs an X display and jackd: xvfb-run -a build/bin/tarnix3_bench --benchmark_filter=Idle
// (TARNIX_BENCH_PROGRAM and TARNIX_BENCH_BUNDLE run another build's program and bundle).

#include "bench/LoadMeter.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ThreadUse
{
    double mCpuSeconds = 0.0;
    long mWakeUps = 0;
};

// Every thread of a process: its CPU time (scheduler's nanoseconds) and voluntary switches.
std::map<std::string, ThreadUse> ThreadsOf(pid_t pid)
{
    std::map<std::string, ThreadUse> threads;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
    {
        ThreadUse use;
        std::ifstream schedstat(task.path() / "schedstat");
        long long ns = 0;
        schedstat >> ns;
        use.mCpuSeconds = static_cast<double>(ns) * 1e-9;
        use.mWakeUps = Meridane::Bench::LoadMeter::VoluntarySwitches(task.path() / "status");
        threads[task.path().filename().string()] = use;
    }
    return threads;
}

// Starts a program with the environment given on top of this process's own.
pid_t Spawn(const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& env)
{
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : env)
        merged[name] = value;
    std::vector<std::string> envTexts;
    for (const auto& [name, value] : merged)
        envTexts.push_back(name + "=" + value);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& text : envTexts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// An environment variable, or the built default (another build's program or bundle beside).
std::string Setting(const char* name, const char* builtDefault)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : builtDefault;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// What a watched program runs in: a home and data folder of its own, whose settings play on
// JACK, and a JACK server of its own (jackd -d dummy, 48 kHz, 512 frames), both gone with it.
class IdleRig
{
public:
    IdleRig() : mHome(fs::temp_directory_path() / ("tarnix3-idle-" + std::to_string(getpid())))
    {
        const fs::path prefs = mHome / ".local/share/Meridane/Tarnix3/tmp/standalone.pref";
        fs::create_directories(prefs.parent_path());
        std::ofstream(prefs) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                "  <VALUE name=\"AudioDeviceOutputType\" val=\"JACK\"/>\n"
                                "  <VALUE name=\"AudioDeviceOutputName\" val=\"system\"/>\n"
                                "</PROPERTIES>\n";
        mEnv = {{"HOME", mHome.string()},
                {"XDG_DATA_HOME", (mHome / ".local/share").string()},
                {"JACK_DEFAULT_SERVER", "tarnix3-idle-" + std::to_string(getpid())}};
        mJack = Spawn({"jackd", "-d", "dummy", "-r", "48000", "-p", "512"}, mEnv);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    ~IdleRig()
    {
        Stop(mJack);
        fs::remove_all(mHome);
    }
    IdleRig(const IdleRig&) = delete;
    IdleRig& operator=(const IdleRig&) = delete;

    bool JackStarted() const { return mJack > 0; }
    const std::map<std::string, std::string>& Env() const { return mEnv; }

private:
    fs::path mHome;
    std::map<std::string, std::string> mEnv;
    pid_t mJack = -1;
};

// Watches a running program from outside for 15 s and reports its whole CPU time, its main
// thread's share and wake-ups a second, and its other threads' share.
void Watch(benchmark::State& state, pid_t program)
{
    const auto before = ThreadsOf(program);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(15));
    const auto after = ThreadsOf(program);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string main = std::to_string(program);
    double total = 0.0;
    double others = 0.0;
    for (const auto& [tid, use] : after)
    {
        const auto was = before.find(tid);
        const double cpu = use.mCpuSeconds - (was != before.end() ? was->second.mCpuSeconds : 0.0);
        total += cpu;
        if (tid == main)
        {
            state.counters["main_cpu_percent"] = 100.0 * cpu / seconds;
            state.counters["main_wakeups_per_s"] =
                static_cast<double>(use.mWakeUps -
                                    (was != before.end() ? was->second.mWakeUps : 0)) /
                seconds;
        }
        else
            others += cpu;
    }
    state.counters["cpu_percent"] = 100.0 * total / seconds;
    state.counters["others_cpu_percent"] = 100.0 * others / seconds;
    if (after.find(main) == after.end())
        state.SkipWithError("the program did not keep running");
}

void BM_IdleProgram(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("needs an X display");
        return;
    }
    const bool minimised = state.range(0) != 0;
    const pid_t manager = minimised ? Spawn({"openbox", "--sm-disable"}, {}) : -1;
    if (minimised && manager <= 0)
    {
        state.SkipWithError("openbox does not start");
        return;
    }
    IdleRig rig;
    if (!rig.JackStarted())
    {
        state.SkipWithError("jackd does not start");
        Stop(manager);
        return;
    }
    const pid_t program =
        Spawn({Setting("TARNIX_BENCH_PROGRAM", TARNIX3_PROGRAM), "--plugin-path",
               Setting("TARNIX_BENCH_BUNDLE", TARNIX_PRODUCT_BUNDLE), "--dead-line", "60"},
              rig.Env());
    for (auto _ : state)
    {
        if (minimised)
        {
            std::this_thread::sleep_for(std::chrono::seconds(4));
            // Its main window, not the editor's window inside it (of the same process).
            const std::string minimise = "xdotool search --sync --all --onlyvisible --pid " +
                                         std::to_string(program) +
                                         " --name '^Tarnix3$' windowminimize --sync";
            if (std::system(minimise.c_str()) != 0)
                state.SkipWithError("the program's window does not minimise");
            std::this_thread::sleep_for(std::chrono::seconds(4));
        }
        else
            std::this_thread::sleep_for(std::chrono::seconds(8));
        Watch(state, program);
    }
    Stop(program);
    Stop(manager);
}
BENCHMARK(BM_IdleProgram)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// What BM_IdleProgram cannot go below on the machine: a program that only wakes as the idle
// program must (its 10 ms timer, JACK's periods), watched the same way. /1 adds the JACK MIDI
// input's client, as the program has.
void BM_IdleFloor(benchmark::State& state)
{
    IdleRig rig;
    if (!rig.JackStarted())
    {
        state.SkipWithError("jackd does not start");
        return;
    }
    std::vector<std::string> arguments = {TARNIX3_IDLE_FLOOR};
    if (state.range(0) != 0)
        arguments.emplace_back("--midi");
    const pid_t floor = Spawn(arguments, rig.Env());
    for (auto _ : state)
    {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        Watch(state, floor);
    }
    Stop(floor);
}
BENCHMARK(BM_IdleFloor)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
