// What a host and its user see of the product's bundle, through the headless host: defaults that
// are the start-up sound, automatable parameters that survive a save and restore, a plug-in
// that writes nothing on the host's standard output and error, a bundle that holds only what
// the plug-in reads, and preference files left alone by an instance that changed nothing.
#include "../Vst2Layer/FakeVst2Host.h"
#include "AudioRender.h"
#include "HostedPlugin.h"
#include "ProductBundleFixture.h"
#include "Vst3Bundle.h"
#include "support/CapturedOutputs.h"

#include "basictools/log/CLog.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;

std::vector<ParameterInfo> Parameters(IEditController& controller)
{
    std::vector<ParameterInfo> infos;
    for (int32 index = 0; index < controller.getParameterCount(); ++index)
    {
        ParameterInfo info = {};
        if (controller.getParameterInfo(index, info) == kResultOk)
            infos.push_back(info);
    }
    return infos;
}

// What a host offers its user to automate, and so saves and restores.
std::vector<ParameterInfo> AutomatableParameters(IEditController& controller)
{
    std::vector<ParameterInfo> infos;
    for (const ParameterInfo& info : Parameters(controller))
        if ((info.flags & ParameterInfo::kCanAutomate) != 0 &&
            (info.flags & (ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden)) == 0)
            infos.push_back(info);
    return infos;
}

// How a stretch of a render sounds: its RMS level, and its brightness, the RMS of its first
// difference over its RMS (high partials weigh more in the difference).
struct Sound
{
    double mLevel = 0.0;
    double mBrightness = 0.0;
};

Sound Measure(const std::vector<float>& samples, std::size_t begin)
{
    double sum = 0.0;
    double differences = 0.0;
    for (std::size_t i = begin + 1; i < samples.size(); ++i)
    {
        sum += static_cast<double>(samples[i]) * samples[i];
        const double step = static_cast<double>(samples[i]) - samples[i - 1];
        differences += step * step;
    }
    Sound sound;
    sound.mLevel = std::sqrt(sum / static_cast<double>(samples.size() - begin));
    sound.mBrightness = sum > 0.0 ? std::sqrt(differences / sum) : 0.0;
    return sound;
}

// The ids of the host parameters whose description line holds inMark.
std::set<ParamID> MarkedHostParameters(const std::string& inMark)
{
    std::ifstream file(fs::path(kProductBundle) / "Contents/Resources/Tarnix3.xml");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::string vst =
        text.substr(text.find("<vst>"), text.find("</vst>") - text.find("<vst>"));
    std::set<ParamID> ids;
    std::istringstream lines(vst);
    for (std::string line; std::getline(lines, line);)
        if (line.find(inMark) != std::string::npos)
            ids.insert(static_cast<ParamID>(std::stoul(line.substr(line.find("paramid=\"") + 9))));
    return ids;
}

// The ids of the host parameters the bundle's description marks mappable (the macros).
std::set<ParamID> MappableHostParameters()
{
    return MarkedHostParameters("mappable=\"1\"");
}

// Lets the plug-in's message thread deliver what the processor reported: a few blocks, with
// pauses longer than its 20 ms drain.
void Settle(HostedPlugin& plugin)
{
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (int round = 0; round < 5; ++round)
    {
        plugin.Process(kBlock, outputs);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

// Sets (or removes) an environment variable while alive.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : mName(name)
    {
        if (const char* old = ::getenv(name))
            mOld = old;
        mHad = ::getenv(name) != nullptr;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (mHad)
            ::setenv(mName.c_str(), mOld.c_str(), 1);
        else
            ::unsetenv(mName.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string mName;
    std::string mOld;
    bool mHad = false;
};

// Loads the bundle, plays a note through one instance, and takes everything down again.
void LoadPlayUnload()
{
    Vst3Bundle bundle;
    std::string error;
    PClassInfo2 info;
    ASSERT_TRUE(bundle.Load(kProductBundle, error)) << error;
    ASSERT_TRUE(bundle.FindClass("Audio Module Class", info));
    {
        HostedPlugin plugin;
        ASSERT_TRUE(plugin.Create(bundle.GetFactory(), info.cid, error)) << error;
        ASSERT_EQ(plugin.Setup(kRate, kBlock), kResultOk);
        ASSERT_EQ(plugin.SetActive(true), kResultOk);
        ASSERT_EQ(plugin.SetProcessing(true), kResultOk);
        StereoBuffer audio;
        ASSERT_TRUE(RenderPhrase(plugin, kBlock, 24000, {{60, 0, 12000}}, audio));
        EXPECT_GT(PeakLevel(audio.mLeft, 0, 24000), 0.01f);

        // A project saved and opened again.
        std::vector<char> component;
        std::vector<char> controller;
        ASSERT_TRUE(plugin.GetComponentState(component));
        ASSERT_TRUE(plugin.GetControllerState(controller));
        EXPECT_TRUE(plugin.SetComponentState(component));
        EXPECT_TRUE(plugin.SetControllerState(controller));
        ASSERT_TRUE(RenderPhrase(plugin, kBlock, 4800, {{64, 0, 2400}}, audio));
    }
    ASSERT_TRUE(bundle.Unload(error)) << error;
}

// The VST2 entry in an NKS host that tells the plug-in its view mode and its version.
void LoadAsVst2TellTheHostsInformationAndUnload()
{
    const std::string library = Vst3Bundle::LibraryPathOf(kProductBundle);
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    {
        FakeVst2Host host;
        Vst2::AEffect* effect = FakeVst2Host::OpenEffect(dlsym(handle, "VSTPluginMain"));
        ASSERT_NE(effect, nullptr);
        constexpr int32_t kHostInfoTag = 0x6E69;  // 'ni'
        int32_t mode = 2;
        EXPECT_EQ(Dispatch(effect, Vst2::effVendorSpecific, (kHostInfoTag << 16) | 13, sizeof(mode),
                           &mode),
                  1);
        int64_t version = 1234;
        EXPECT_EQ(Dispatch(effect, Vst2::effVendorSpecific, (kHostInfoTag << 16) | 32,
                           sizeof(version), &version),
                  1);
        Dispatch(effect, Vst2::effClose);
    }
    EXPECT_EQ(dlclose(handle), 0);
}

}  // namespace

// Every default a host is told is the parameter's value in the sound an instance starts with,
// so resetting every parameter to its default gives that sound: a phrase played after the
// reset equals the same phrase from a fresh instance.
TEST_F(ProductBundleTest, DefaultsAreTheStartUpSound)
{
    IEditController& controller = *mPlugin.GetController();
    const std::vector<ParameterInfo> infos = Parameters(controller);
    int compared = 0;
    for (const ParameterInfo& info : infos)
    {
        if ((info.flags & ParameterInfo::kIsHidden) != 0)
            continue;  // the MIDI CC helpers hold no value of their own
        ++compared;
        EXPECT_NEAR(info.defaultNormalizedValue, controller.getParamNormalized(info.id), 1e-6)
            << info.id;
    }
    EXPECT_GT(compared, 150);

    // One second of silence, then a chord: a fresh instance ...
    constexpr auto kSecond = static_cast<int32>(kRate);
    const std::vector<PhraseNote> chord = {{48, kSecond, 24000},
                                           {55, kSecond, 24000},
                                           {64, kSecond, 24000}};
    const int32 frames = kSecond + 36000;
    Start(kRate, kBlock);
    StereoBuffer fresh;
    ASSERT_TRUE(RenderPhrase(mPlugin, kBlock, frames, chord, fresh));

    // ... and one that a host moved everywhere and then reset.
    HostedPlugin moved;
    std::string error;
    ASSERT_TRUE(moved.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
    ASSERT_EQ(moved.Setup(kRate, kBlock), kResultOk);
    ASSERT_EQ(moved.SetActive(true), kResultOk);
    ASSERT_EQ(moved.SetProcessing(true), kResultOk);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(0.0, 1.0);
    std::vector<HostedPlugin::ParameterChange> scattered;
    std::vector<HostedPlugin::ParameterChange> reset;
    for (const ParameterInfo& info : AutomatableParameters(controller))
    {
        scattered.push_back({info.id, 0, anywhere(random)});
        reset.push_back({info.id, 0, info.defaultNormalizedValue});
    }
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    ASSERT_EQ(moved.Process(0, outputs, {}, scattered), kResultOk);
    ASSERT_EQ(moved.Process(0, outputs, {}, reset), kResultOk);
    StereoBuffer afterReset;
    ASSERT_TRUE(RenderPhrase(moved, kBlock, frames, chord, afterReset));
    // The voices' analogue drift is drawn anew at each change of the detune, so the two are
    // alike to the ear, not to the sample: loudness and brightness of each channel compared.
    ASSERT_EQ(afterReset.mLeft.size(), fresh.mLeft.size());
    const auto begin = static_cast<std::size_t>(kSecond);
    for (const auto& [heard, expected] : {std::make_pair(&afterReset.mLeft, &fresh.mLeft),
                                          std::make_pair(&afterReset.mRight, &fresh.mRight)})
    {
        const Sound a = Measure(*expected, begin);
        const Sound b = Measure(*heard, begin);
        EXPECT_GT(a.mLevel, 0.02);
        EXPECT_NEAR(b.mLevel / a.mLevel, 1.0, 0.03);
        EXPECT_NEAR(b.mBrightness / a.mBrightness, 1.0, 0.03);
    }
    moved.Destroy();
    Stop();
}

// As a conformance checker does at its strictest: every parameter a host may automate is set
// to a random value, in random order and with repeats, as host automation sets it (controller
// and processor alike); the states saved then, restored into a new instance, give back every
// value. Ten seeds.
TEST_F(ProductBundleTest, AutomatableParametersSurviveSaveAndRestore)
{
    const std::vector<ParameterInfo> automatable = AutomatableParameters(*mPlugin.GetController());
    ASSERT_GT(automatable.size(), 150u);
    // The macros are among them: a restored macro must not move its targets a second time.
    const std::set<ParamID> macros = MappableHostParameters();
    ASSERT_EQ(macros.size(), 8u);
    for (const ParamID macro : macros)
        EXPECT_EQ(std::count_if(automatable.begin(), automatable.end(),
                                [&](const ParameterInfo& info) { return info.id == macro; }),
                  1)
            << macro;
    const std::set<ParamID> engineListeners = MarkedHostParameters("enginelistener=\"1\"");
    std::string error;
    for (unsigned seed = 0; seed < 10; ++seed)
    {
        SCOPED_TRACE(seed);
        HostedPlugin saved;
        ASSERT_TRUE(saved.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
        ASSERT_EQ(saved.Setup(kRate, kBlock), kResultOk);
        ASSERT_EQ(saved.SetActive(true), kResultOk);
        ASSERT_EQ(saved.SetProcessing(true), kResultOk);

        std::mt19937 random(seed);
        std::uniform_real_distribution<double> anywhere(0.0, 1.0);
        std::vector<ParameterInfo> order = automatable;
        std::shuffle(order.begin(), order.end(), random);
        std::uniform_int_distribution<std::size_t> any(0, automatable.size() - 1);
        for (std::size_t repeat = 0; repeat < automatable.size() / 2; ++repeat)
            order.push_back(automatable[any(random)]);
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        std::vector<HostedPlugin::ParameterChange> changes;
        for (const ParameterInfo& info : order)
        {
            const double value = anywhere(random);
            saved.GetController()->setParamNormalized(info.id, value);
            changes.push_back({info.id, 0, value});
            if (changes.size() == 32)
            {
                ASSERT_EQ(saved.Process(kBlock, outputs, {}, changes), kResultOk);
                changes.clear();
            }
        }
        ASSERT_EQ(saved.Process(kBlock, outputs, {}, changes), kResultOk);
        Settle(saved);

        std::vector<char> component;
        std::vector<char> controllerState;
        ASSERT_TRUE(saved.GetComponentState(component));
        const bool hasControllerState = saved.GetControllerState(controllerState);

        HostedPlugin restored;
        ASSERT_TRUE(restored.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
        ASSERT_TRUE(restored.SetComponentState(component));
        if (hasControllerState)
        {
            ASSERT_TRUE(restored.SetControllerState(controllerState));
        }
        // The engine's listener parameters are the engine's to report: the controller shows
        // what the engine last sent, on the engine's schedule, so they are left out here.
        for (const ParameterInfo& info : automatable)
            if (engineListeners.count(info.id) == 0)
            {
                EXPECT_NEAR(restored.GetController()->getParamNormalized(info.id),
                            saved.GetController()->getParamNormalized(info.id), 1e-6)
                    << "parameter " << info.id;
            }
        restored.Destroy();
        saved.Destroy();
    }
}

// Loaded, played and unloaded without a "log.conf", the plug-in writes nothing on the host's
// standard output or error; its log goes to its own file in the user's data folder. A
// "log.conf" there or TARNIX_LOG_OUTPUT still sends it to the console or another file, and the
// process's std::cout is never redirected.
TEST(ProductBundle, WritesNothingOnTheHostsOutputsAndLogsIntoItsOwnFile)
{
    TemporaryDataFolder data;
    ScopedVariable noChoice(Meridane::kLogOutputEnv, nullptr);
    {
        CapturedOutputs outputs;
        LoadPlayUnload();
        LoadAsVst2TellTheHostsInformationAndUnload();
        EXPECT_EQ(outputs.Restore(), "");
    }
    const fs::path log = data.ProductFolder() / "Tarnix3.log";
    ASSERT_TRUE(fs::is_regular_file(log));
    std::ifstream file(log);
    const std::string logged((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("#### Log engine initialization."), std::string::npos);
    EXPECT_NE(logged.find("Last Destructor Base"), std::string::npos);
    EXPECT_EQ(logged.find("| error  |"), std::string::npos) << "a working install: " << logged;

    // The console, chosen by the configuration file or by the environment.
    for (const bool byFile : {true, false})
    {
        SCOPED_TRACE(byFile ? "log.conf" : "TARNIX_LOG_OUTPUT");
        const fs::path conf = data.ProductFolder() / "log.conf";
        if (byFile)
            std::ofstream(conf) << "Console 1\n";
        ScopedVariable choice(Meridane::kLogOutputEnv, byFile ? nullptr : "console");
        CapturedOutputs outputs;
        LoadPlayUnload();
        const std::string printed = outputs.Restore();
        EXPECT_NE(printed.find("Last Destructor Base"), std::string::npos) << printed;
        fs::remove(conf);
    }

    // Another file, written by the log itself.
    const fs::path other = data.Path() / "elsewhere.log";
    std::ofstream(data.ProductFolder() / "log.conf")
        << "OutputFile " << other.string() << "\nExtendedFilename 0\n";
    std::streambuf* const before = std::cout.rdbuf();
    {
        CapturedOutputs outputs;
        LoadPlayUnload();
        EXPECT_EQ(std::cout.rdbuf(), before) << "std::cout is the host's";
        EXPECT_EQ(outputs.Restore(), "");
    }
    std::ifstream otherFile(other);
    const std::string written((std::istreambuf_iterator<char>(otherFile)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(written.rfind("#### Stdout redirected to file " + other.string(), 0), 0u) << written;
    EXPECT_NE(written.find("Last Destructor Base"), std::string::npos);
}

// The bundle holds what the plug-in reads at run time, not the sources it is generated from.
TEST(ProductBundle, TheBundleHoldsNoSources)
{
    const fs::path resources = fs::path(kProductBundle) / "Contents/Resources";
    std::set<std::string> extensions;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(resources))
    {
        const fs::path relative = fs::relative(entry.path(), resources);
        for (const fs::path& part : relative)
        {
            const std::string name = part.string();
            EXPECT_FALSE(name.size() > 4 && name.compare(name.size() - 4, 4, "-src") == 0)
                << relative;
        }
        // The dialogs' icons are SVG drawings by name (palette already applied), not sources.
        if (entry.is_regular_file() && relative.parent_path() != "bitmap/predefined")
        {
            ++files;
            extensions.insert(entry.path().extension().string());
        }
    }
    EXPECT_GE(files, 50);
    for (const char* source : {".json", ".svg", ".py", ".sh", ".cpp"})
        EXPECT_EQ(extensions.count(source), 0u) << source;
}

// An instance that changes no preference leaves the preference files as it found them: not
// rewritten, not even touched.
TEST(ProductBundle, AnInstanceThatChangesNothingRewritesNoPreferenceFile)
{
    TemporaryDataFolder data;
    LoadPlayUnload();  // the first instance writes what it starts with
    const fs::path folder = data.ProductFolder() / "tmp";
    std::vector<struct stat> before;
    for (const char* name : {"plugin.pref.xml", "plugin.prefmidi.xml"})
    {
        struct stat status = {};
        ASSERT_EQ(::stat((folder / name).c_str(), &status), 0) << name;
        before.push_back(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    LoadPlayUnload();
    int index = 0;
    for (const char* name : {"plugin.pref.xml", "plugin.prefmidi.xml"})
    {
        struct stat status = {};
        ASSERT_EQ(::stat((folder / name).c_str(), &status), 0) << name;
        const struct stat& old = before[static_cast<std::size_t>(index++)];
        EXPECT_EQ(status.st_ino, old.st_ino) << name;
        EXPECT_EQ(status.st_mtim.tv_sec, old.st_mtim.tv_sec) << name;
        EXPECT_EQ(status.st_mtim.tv_nsec, old.st_mtim.tv_nsec) << name;
    }
}
