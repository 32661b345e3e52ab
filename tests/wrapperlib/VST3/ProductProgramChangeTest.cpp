// The product's bundle in a host of our own that offers no run loop on its host context and
// opens no editor, with an audio thread of its own that plays 256-frame blocks at 48 kHz in real
// time; the host passes the controller's edits to the processor only when the test says so,
// as a host does whenever it gets to them.
// - A program change, by a MIDI event or by the program-change parameter, is played whole
//   without any help from the host: after three seconds without a call into the controller the
//   processor holds every value of the preset. The edits the host hears of afterwards and
//   hands back to the processor late (those of the change before) undo nothing, and at the end
//   the processor's state and the controller's agree.
// - A preset's oscillator widths are what plays and what the controller holds, whatever the
//   order in which the host hands back waves and widths: 300 program changes, single and in
//   bursts of three 30 ms apart, by both routes.
// - A state read right after the host set values on the controller, with no block between,
//   holds them: the processor's and the controller's.
// - A note that comes with a program change (same block, or up to 30 ms after it, by both
//   routes) sounds in full with the new preset's sound, whatever voices the two presets have.
// - A MIDI program change that comes while a host restores the components first and the
//   controllers late is carried out once the controller's state is in: processor, controller
//   and host end on the program (the state hand-over's waits shortened for the test).
// - A host that maps program changes through the unit's program list, as Ardour does (program
//   p as the program-change parameter's p / (count - 1), a program at or past the count
//   refused, from its audio thread), reaches every program: programs 1, 2, 17 and the last
//   select the playlist's entries, which the program names show ("1 - Init") and follow when
//   the current playlist changes (the host told on its UI thread, not of the first names).
// - Whatever the host's first call into the controller after a program change (a value, a
//   text, a count, parameter or unit information, program names, a state), the program
//   change's edits reach the host in that call, and none before it.
#include "HostedPlugin.h"
#include "ProductBundleFixture.h"
#include "basictools/LogTestSupport.h"

#include "jucemeridanelib/Preset/PresetData.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "sdkhelpers/String128Text.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;
using Meridane::JuceMeridaneLib::PresetData;
using namespace std::chrono_literals;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 256;
constexpr float kSame = 1e-5f;
const char* const kWidths[] = {"WIDTH_OSC1", "WIDTH_OSC2", "WIDTH_OSC3"};
// The vocal filter's position: the engine's output, which moves by itself.
bool MovedByTheEngine(const std::string& inName)
{
    return inName == "FORMANT_LISTENER_X" || inName == "FORMANT_LISTENER_Y";
}

PresetData ReadArchive(const std::vector<char>& inBytes)
{
    std::istringstream stream(std::string(inBytes.begin(), inBytes.end()));
    PresetData preset;
    PresetData::LoadFromStream(preset, stream);
    return preset;
}

// The host's audio thread: a block every block period with the events and changes queued for
// it. Its blocks count, so that the test can wait for a number of them.
class AudioThread
{
public:
    explicit AudioThread(HostedPlugin& ioPlugin) : mPlugin(ioPlugin)
    {
        mThread = std::thread([this] { Run(); });
    }
    ~AudioThread()
    {
        mRunning = false;
        mThread.join();
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    // A MIDI program change in the next block.
    void QueueProgramChange(int inProgram)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPrograms.push_back(static_cast<uint8_t>(inProgram));
    }
    void QueueChanges(const std::vector<HostedPlugin::ParameterChange>& inChanges)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mChanges.insert(mChanges.end(), inChanges.begin(), inChanges.end());
    }
    // Runs on the audio thread before the next block (a host's work there).
    void QueueAction(std::function<void()> inAction)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mActions.push_back(std::move(inAction));
    }
    // Waits until inCount blocks have ended after everything queued so far went into one.
    void WaitBlocks(uint64_t inCount)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        const uint64_t until = mBlocks + inCount + 1;
        mEnded.wait(lock, [&] { return mBlocks >= until; });
    }

private:
    void Run()
    {
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        const auto period = std::chrono::microseconds(1000000LL * kBlock / 48000);
        auto due = std::chrono::steady_clock::now();
        std::vector<uint8_t> bytes;
        while (mRunning)
        {
            due += period;
            std::this_thread::sleep_until(due);
            std::vector<uint8_t> programs;
            std::vector<HostedPlugin::ParameterChange> changes;
            std::vector<std::function<void()>> actions;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                programs.swap(mPrograms);
                changes.swap(mChanges);
                actions.swap(mActions);
            }
            for (const std::function<void()>& action : actions)
                action();
            bytes.assign(programs.size() * 2, 0);
            std::vector<Event> events;
            for (std::size_t i = 0; i < programs.size(); ++i)
            {
                bytes[2 * i] = 0xC0;
                bytes[2 * i + 1] = programs[i];
                Event event{};
                event.type = Event::kDataEvent;
                event.data.type = DataEvent::kMidiSysEx;
                event.data.size = 2;
                event.data.bytes = &bytes[2 * i];
                events.push_back(event);
            }
            mPlugin.Process(kBlock, outputs, events, changes);
            {
                std::lock_guard<std::mutex> lock(mMutex);
                ++mBlocks;
            }
            mEnded.notify_all();
        }
    }

    HostedPlugin& mPlugin;
    std::mutex mMutex;
    std::vector<uint8_t> mPrograms;
    std::vector<HostedPlugin::ParameterChange> mChanges;
    std::vector<std::function<void()>> mActions;
    uint64_t mBlocks = 0;
    std::condition_variable mEnded;
    std::atomic<bool> mRunning{true};
    std::thread mThread;
};

// The program list a host finds as Ardour does: the program-change parameter (kIsProgramChange),
// the unit it names, that unit's program list and its count.
struct HostProgramList
{
    ParamID mParameter = 0;
    ProgramListID mList = kNoProgramListId;
    int32 mCount = 0;
};

HostProgramList FindProgramList(IEditController& inController)
{
    HostProgramList found;
    UnitID unit = kNoParentUnitId;
    for (int32 i = 0; i < inController.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (inController.getParameterInfo(i, info) == kResultOk &&
            (info.flags & ParameterInfo::kIsProgramChange) != 0)
        {
            found.mParameter = info.id;
            unit = info.unitId;
        }
    }
    FUnknownPtr<IUnitInfo> units(&inController);
    if (!units)
        return found;
    for (int32 i = 0; i < units->getUnitCount(); ++i)
    {
        UnitInfo info{};
        if (units->getUnitInfo(i, info) == kResultTrue && info.id == unit)
            found.mList = info.programListId;
    }
    for (int32 i = 0; i < units->getProgramListCount(); ++i)
    {
        ProgramListInfo info{};
        if (units->getProgramListInfo(i, info) == kResultTrue && info.id == found.mList)
            found.mCount = info.programCount;
    }
    return found;
}

std::string ProgramName(IEditController& inController, ProgramListID inList, int32 inProgram)
{
    FUnknownPtr<IUnitInfo> units(&inController);
    String128 name{};
    if (!units || units->getProgramName(inList, inProgram, name) != kResultTrue)
        return "(none)";
    return String128ToUtf8(name);
}

// A host's blocks played in real time on the test's thread, as the host's audio thread plays
// them, with MIDI program changes, program-change parameter changes (set on the controller as
// the host does, then passed in the block) and notes at given frames; the left channel kept.
class TimedBlocks
{
public:
    enum class Kind
    {
        kProgramByMidi,
        kProgramByParameter,
        kNoteOn,
        kNoteOff
    };
    struct Timed
    {
        int64_t mFrame;
        Kind mKind;
        int mValue;  // the program or the pitch
    };

    TimedBlocks(HostedPlugin& ioPlugin, ParamID inProgramChange)
        : mPlugin(ioPlugin), mProgramChange(inProgramChange)
    {
    }

    // Plays inFrames from now (whole blocks), with inEvents at frames counted from now; the
    // left channel of those blocks.
    std::vector<float> Play(int64_t inFrames, const std::vector<Timed>& inEvents)
    {
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        std::vector<float> played;
        const auto period = std::chrono::microseconds(1000000LL * kBlock / 48000);
        auto due = std::chrono::steady_clock::now();
        for (int64_t start = 0; start < inFrames; start += kBlock)
        {
            due += period;
            std::this_thread::sleep_until(due);
            std::vector<Event> events;
            std::vector<HostedPlugin::ParameterChange> changes;
            uint8_t bytes[16][2] = {};
            std::size_t used = 0;
            for (const Timed& timed : inEvents)
            {
                if (timed.mFrame < start || timed.mFrame >= start + kBlock)
                    continue;
                const auto offset = static_cast<int32>(timed.mFrame - start);
                switch (timed.mKind)
                {
                case Kind::kProgramByMidi:
                {
                    bytes[used][0] = 0xC0;
                    bytes[used][1] = static_cast<uint8_t>(timed.mValue);
                    Event event{};
                    event.type = Event::kDataEvent;
                    event.sampleOffset = offset;
                    event.data.type = DataEvent::kMidiSysEx;
                    event.data.size = 2;
                    event.data.bytes = bytes[used++];
                    events.push_back(event);
                    break;
                }
                case Kind::kProgramByParameter:
                    // The host sets it on the controller and passes it in the block.
                    EXPECT_EQ(mPlugin.GetController()->setParamNormalized(mProgramChange,
                                                                          timed.mValue / 127.0),
                              kResultOk);
                    changes.push_back({mProgramChange, offset, timed.mValue / 127.0});
                    break;
                case Kind::kNoteOn:
                    events.push_back(
                        HostedPlugin::NoteOn(offset, static_cast<int16>(timed.mValue)));
                    break;
                case Kind::kNoteOff:
                    events.push_back(
                        HostedPlugin::NoteOff(offset, static_cast<int16>(timed.mValue)));
                    break;
                }
            }
            std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
                return a.sampleOffset < b.sampleOffset;
            });
            EXPECT_EQ(mPlugin.Process(kBlock, outputs, events, changes), kResultOk);
            played.insert(played.end(), left.begin(), left.end());
        }
        return played;
    }

private:
    HostedPlugin& mPlugin;
    ParamID mProgramChange;
};

// The level of inSamples over [inFrom, inFrom + inLength) frames, in dB (RMS; -200 for silence).
double LevelDb(const std::vector<float>& inSamples, int64_t inFrom, int64_t inLength)
{
    double sum = 0.0;
    int64_t count = 0;
    for (int64_t i = inFrom; i < inFrom + inLength && i < static_cast<int64_t>(inSamples.size());
         ++i, ++count)
        sum += static_cast<double>(inSamples[static_cast<std::size_t>(i)]) *
               inSamples[static_cast<std::size_t>(i)];
    const double rms = count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
    return rms > 1e-10 ? 20.0 * std::log10(rms) : -200.0;
}

class ProductProgramChangeTest : public ProductBundleTest
{
protected:
    void SetUp() override
    {
        mPlugin.OfferRunLoop(false);
        ProductBundleTest::SetUp();
        const std::filesystem::path factory = mData.Path() / "Meridane/Presets/Tarnix V3/Factory";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(factory))
        {
            PresetData preset;
            if (entry.is_regular_file() &&
                PresetData::ReadPresetFile(entry.path().string(), preset, false) &&
                !preset.values.empty())
                mFactory.emplace(preset.id.name, preset);
        }
        ASSERT_GT(mFactory.size(), 20u);
        IEditController& controller = *mPlugin.GetController();
        for (int32 i = 0; i < controller.getParameterCount(); ++i)
        {
            ParameterInfo info{};
            if (controller.getParameterInfo(i, info) == kResultOk &&
                (info.flags & ParameterInfo::kIsProgramChange) != 0)
                mProgramChange = info.id;
        }
        ASSERT_NE(mProgramChange, 0u);
    }

    // What the controller holds (a call into the controller: the host hears of the edits that
    // waited for it).
    PresetData ControllerState()
    {
        std::vector<char> bytes;
        EXPECT_TRUE(mPlugin.GetControllerState(bytes));
        return ReadArchive(bytes);
    }
    // The names of the values of inHeld unlike the factory preset inName ("name held/file").
    std::vector<std::string> Unlike(const std::map<std::string, float>& inHeld,
                                    const std::string& inName, bool inWithWidths = true)
    {
        std::vector<std::string> unlike;
        const auto preset = mFactory.find(inName);
        if (preset == mFactory.end())
            return {"no factory preset \"" + inName + "\""};
        for (const auto& [name, value] : preset->second.values)
        {
            bool width = false;
            for (const char* widthName : kWidths)
                width = width || name == widthName;
            const auto held = inHeld.find(name);
            if ((width && !inWithWidths) || MovedByTheEngine(name) || held == inHeld.end() ||
                std::fabs(held->second - value) <= kSame)
                continue;
            unlike.push_back(name + " " + std::to_string(held->second) + "/" +
                             std::to_string(value));
        }
        return unlike;
    }
    // The edits the host heard of since the last call, as it hands them to the processor.
    std::vector<HostedPlugin::ParameterChange> TakeEdits()
    {
        std::vector<HostedPlugin::ParameterChange> changes;
        const auto edits = mPlugin.GetComponentHandler().Edits();
        for (; mTaken < edits.size(); ++mTaken)
            if (edits[mTaken].mKind == 'p')
                changes.push_back({edits[mTaken].mId, 0, edits[mTaken].mValue});
        return changes;
    }
    // A program change by the route given: a MIDI event in the next block, or the host's
    // program-change parameter, set on the controller and passed in the next block.
    void ChangeProgram(AudioThread& ioAudio, bool inMidi, int inProgram)
    {
        if (inMidi)
        {
            ioAudio.QueueProgramChange(inProgram);
            return;
        }
        ASSERT_EQ(mPlugin.GetController()->setParamNormalized(mProgramChange, inProgram / 127.0),
                  kResultOk);
        ioAudio.QueueChanges({{mProgramChange, 0, inProgram / 127.0}});
    }
    // The preset list is built in the background: a first change by the host's parameter, the
    // host calling the controller until it holds another preset than Init; its name.
    void WaitForThePresetList(AudioThread& ioAudio, std::string& outName)
    {
        ChangeProgram(ioAudio, false, 2);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        outName = ControllerState().id.name;
        while (outName == "Init" && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(50ms);
            outName = ControllerState().id.name;
        }
        ASSERT_NE(outName, "Init") << "no preset list";
        ioAudio.QueueChanges(TakeEdits());
        ioAudio.WaitBlocks(4);
    }
    static std::string Join(const std::vector<std::string>& inTexts)
    {
        std::string joined;
        for (const std::string& text : inTexts)
            joined += text + "; ";
        return joined;
    }

    std::map<std::string, PresetData> mFactory;
    ParamID mProgramChange = 0;
    std::size_t mTaken = 0;
};

TEST_F(ProductProgramChangeTest, AProgramChangePlaysWholeWithoutTheHostsHelpAndLateEditsUndoNothing)
{
    Start(kRate, kBlock);
    AudioThread audio(mPlugin);
    // The preset list is built in the background: a first change, the host calling the
    // controller until it is on another preset than Init.
    std::string current;
    ASSERT_NO_FATAL_FAILURE(WaitForThePresetList(audio, current));

    struct Change
    {
        bool mMidi;
        int mProgram;
    };
    int unlikeTotal = 0;
    std::vector<HostedPlugin::ParameterChange> late;
    for (const Change& change :
         {Change{true, 5}, Change{false, 9}, Change{true, 14}, Change{false, 20}})
    {
        SCOPED_TRACE(std::string(change.mMidi ? "MIDI " : "parameter ") +
                     std::to_string(change.mProgram));
        ChangeProgram(audio, change.mMidi, change.mProgram);
        // Three seconds of blocks, no call into the controller.
        std::this_thread::sleep_for(3s);
        const std::map<std::string, float> played = StateValues(mPlugin);
        const std::string loaded = ControllerState().id.name;
        ASSERT_NE(loaded, current) << "the controller loaded no other preset";
        current = loaded;
        const std::vector<std::string> unlike = Unlike(played, current);
        unlikeTotal += static_cast<int>(unlike.size());
        EXPECT_TRUE(unlike.empty())
            << unlike.size() << " processor values unlike \"" << current << "\": " << Join(unlike);

        // The host hands back the edits of the change before only now: nothing goes back.
        audio.QueueChanges(late);
        audio.WaitBlocks(4);
        const std::vector<std::string> undone = Unlike(StateValues(mPlugin), current);
        EXPECT_TRUE(undone.empty()) << "the host's late edits undid " << Join(undone);
        late = TakeEdits();
    }
    RecordProperty("processor_values_unlike_the_preset", unlikeTotal);

    audio.QueueChanges(late);
    audio.WaitBlocks(4);
    const std::map<std::string, float> processor = StateValues(mPlugin);
    EXPECT_TRUE(Unlike(processor, current).empty()) << Join(Unlike(processor, current));
    std::vector<std::string> disagreeing;
    for (const auto& [name, value] : ControllerState().values)
        if (processor.count(name) != 0 && !MovedByTheEngine(name) &&
            std::fabs(processor.at(name) - value) > kSame)
            disagreeing.push_back(name + " " + std::to_string(processor.at(name)) + "/" +
                                  std::to_string(value));
    EXPECT_TRUE(disagreeing.empty())
        << "the processor's state and the controller's disagree: " << Join(disagreeing);
}

TEST_F(ProductProgramChangeTest, APresetsWidthsAreWhatPlaysAndWhatTheControllerHolds)
{
    Start(kRate, kBlock);
    AudioThread audio(mPlugin);
    std::string first;
    ASSERT_NO_FATAL_FAILURE(WaitForThePresetList(audio, first));
    std::mt19937 random(1002);
    // Programs whose presets hold many waves and widths.
    constexpr int kPrograms = 24;
    std::map<int, std::string> names;
    int changes = 0;
    int groups = 0;
    std::vector<std::string> off;
    int previous = 2;
    while (changes < 300)
    {
        // A third of the changes come alone, the others in bursts of three, 30 ms apart.
        const int count = groups % 3 == 0 || changes > 297 ? 1 : 3;
        int program = previous;
        std::string routes;
        for (int i = 0; i < count; ++i)
        {
            while (program == previous)
                program = static_cast<int>(random() % kPrograms);
            const bool midi = random() % 2 == 0;
            ChangeProgram(audio, midi, program);
            routes += (midi ? " MIDI " : " parameter ") + std::to_string(program);
            previous = program;
            // The host hands back what it heard of so far whenever it gets to it.
            if (random() % 2 == 0)
                audio.QueueChanges(TakeEdits());
            if (i + 1 < count)
                std::this_thread::sleep_for(30ms);
        }
        changes += count;
        ++groups;

        // Until the processor holds the preset of the last change, widths aside (the host
        // hands back every edit on the way).
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        std::string held;
        bool settled = false;
        while (!settled && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(30ms);
            const PresetData controller = ControllerState();
            audio.QueueChanges(TakeEdits());
            audio.WaitBlocks(2);
            held = controller.id.name;
            settled = (names.count(program) == 0 || names.at(program) == held) &&
                      Unlike(StateValues(mPlugin), held, false).empty();
        }
        ASSERT_TRUE(settled) << "changes" << routes << ": \"" << held
                             << "\" in the controller, program " << program << " was \""
                             << (names.count(program) != 0 ? names.at(program) : "?")
                             << "\"; the processor's values unlike it: "
                             << Join(Unlike(StateValues(mPlugin), held, false));
        names.emplace(program, held);
        // The engine's answers come with the plug-in's ticks.
        std::this_thread::sleep_for(100ms);
        audio.QueueChanges(TakeEdits());
        audio.WaitBlocks(2);
        const std::map<std::string, float> processor = StateValues(mPlugin);
        const std::map<std::string, float> controller = ControllerState().values;
        const PresetData& preset = mFactory.at(held);
        for (const char* width : kWidths)
        {
            const auto file = preset.values.find(width);
            if (file == preset.values.end())
                continue;
            for (const auto& [side, values] :
                 {std::pair<const char*, const std::map<std::string, float>*>{"processor",
                                                                              &processor},
                  {"controller", &controller}})
                if (values->count(width) == 0 ||
                    std::fabs(values->at(width) - file->second) > kSame)
                    off.push_back(std::string(side) + " " + width + " " +
                                  std::to_string(values->count(width) ? values->at(width) : -1.0f) +
                                  ", \"" + held + "\" " + std::to_string(file->second) +
                                  " (changes" + routes + ")");
        }
    }
    RecordProperty("widths_off_the_preset", static_cast<int>(off.size()));
    EXPECT_TRUE(off.empty()) << off.size() << " widths off the preset in " << changes
                             << " program changes: " << Join(off);
}

TEST_F(ProductProgramChangeTest, AStateReadRightAfterTheHostSetValuesHoldsThem)
{
    // The host parameters that hold a plain value of the sound and that a host automates (the
    // macros, which move other parameters, the engine's buttons and the MIDI controllers'
    // stand-ins aside), by id and name. The vocal filter's position is left out too: the engine
    // moves it itself, and its moves reach the controller as the plug-in's own edits, newer
    // than a host value set before the host heard of them.
    std::ifstream file(std::filesystem::path(TARNIX_PRODUCT_BUNDLE) /
                       "Contents/Resources/Tarnix3.xml");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::size_t begin = text.find("<vst>");
    ASSERT_NE(begin, std::string::npos);
    std::istringstream lines(text.substr(begin, text.find("</vst>") - begin));
    const auto attribute = [](const std::string& inLine, const std::string& inName) {
        const std::size_t at = inLine.find(" " + inName + "=\"");
        if (at == std::string::npos)
            return std::string();
        const std::size_t from = at + inName.size() + 3;
        return inLine.substr(from, inLine.find('"', from) - from);
    };
    std::vector<std::pair<ParamID, std::string>> parameters;
    for (std::string line; std::getline(lines, line);)
        if (line.find("<param ") != std::string::npos &&
            line.find("mappable=\"1\"") == std::string::npos &&
            line.find("ignoreonload=\"1\"") == std::string::npos &&
            line.find("datasize=") == std::string::npos &&
            line.find("transmittedtoprocessor=\"0\"") == std::string::npos &&
            line.find("savedinpreffile=\"1\"") == std::string::npos &&
            line.find("name=\"VST3_") == std::string::npos &&
            line.find("name=\"FORMANT_LISTENER_") == std::string::npos &&
            line.find("automatable=\"0\"") == std::string::npos)
            parameters.emplace_back(static_cast<ParamID>(std::stoul(attribute(line, "paramid"))),
                                    attribute(line, "name"));
    ASSERT_GT(parameters.size(), 100u);

    Start(kRate, kBlock);
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    std::mt19937 random(4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int failed = 0;
    for (int round = 0; round < 100; ++round)
    {
        std::map<std::string, float> set;
        std::vector<HostedPlugin::ParameterChange> changes;
        for (int i = 0; i < 12; ++i)
        {
            const auto& [id, name] = parameters[random() % parameters.size()];
            const double value = unit(random);
            ASSERT_EQ(mPlugin.GetController()->setParamNormalized(id, value), kResultOk);
            set[name] = static_cast<float>(value);
            changes.push_back({id, 0, value});
        }
        // No block between: the host reads the project at once.
        std::vector<char> component;
        std::vector<char> controller;
        ASSERT_TRUE(mPlugin.GetComponentState(component));
        ASSERT_TRUE(mPlugin.GetControllerState(controller));
        const PresetData processorHeld = ReadArchive(component);
        const PresetData controllerHeld = ReadArchive(controller);
        std::string missing;
        for (const auto& [name, value] : set)
            for (const auto& [side, held] :
                 {std::pair<const char*, const PresetData*>{"processor", &processorHeld},
                  {"controller", &controllerHeld}})
                if (held->values.count(name) == 0 ||
                    std::fabs(held->values.at(name) - value) > kSame)
                    missing +=
                        std::string(side) + " " + name + " " +
                        std::to_string(held->values.count(name) ? held->values.at(name) : -1.0f) +
                        " set " + std::to_string(value) + "; ";
        if (!missing.empty() && failed++ < 3)
            ADD_FAILURE() << "round " << round << ": " << missing;
        // Then the host plays on, handing the processor its values.
        ASSERT_EQ(mPlugin.Process(kBlock, outputs, {}, changes), kResultOk);
    }
    RecordProperty("state_reads_missing_values", failed);
    EXPECT_EQ(failed, 0) << "of 100 state reads";
}

// A note that comes with a program change, in the same block or up to 30 ms after it, by MIDI or
// by the host's parameter, sounds in full with the new preset's sound: 200 ms in, its level is
// that of the same note played 500 ms after the change within 3 dB. Each change goes between
// presets of other voices (eight polyphonic ones and one mono voice, both ways) whose levels
// lie more than half as far again apart (4.5 dB: "Vocal Lead" and "Init" are 6 dB apart, a
// little less in a slow sanitizer build, where the new sound takes longer to arrive), so a note
// cut, or one left with the old preset's sound, shows. The old preset is the quieter one: its first blocks, heard before the new preset is
// in, do not come back loud in the new preset's echo.
TEST_F(ProductProgramChangeTest, ANoteThatComesWithAProgramChangeSoundsInFullWithTheNewSound)
{
    Start(kRate, kBlock);
    {
        AudioThread audio(mPlugin);
        std::string first;
        ASSERT_NO_FATAL_FAILURE(WaitForThePresetList(audio, first));
    }
    TimedBlocks blocks(mPlugin, mProgramChange);
    using Kind = TimedBlocks::Kind;
    constexpr int64_t kMs = 48;
    constexpr int kPitch = 48;
    // In the factory playlist: "Low Strings" (eight voices) to "Three-Oscillator Bass" (one),
    // "Vocal Lead" (one) to "Init" (eight).
    const std::pair<int, int> changes[] = {{32, 1}, {14, 0}};
    // The old preset loaded (and its notes ended), then the change to inTo by the route given
    // and the note inDelay frames later, held 300 ms; the note's level 200 ms in.
    const auto noteLevel = [&](int inFrom, int inTo, Kind inRoute, int64_t inDelay) {
        blocks.Play(600 * kMs, {{0, Kind::kProgramByMidi, inFrom}});
        const std::vector<float> played =
            blocks.Play(inDelay + 500 * kMs, {{0, inRoute, inTo},
                                              {inDelay, Kind::kNoteOn, kPitch},
                                              {inDelay + 300 * kMs, Kind::kNoteOff, kPitch}});
        return LevelDb(played, inDelay + 180 * kMs, 40 * kMs);
    };
    std::ostringstream table;
    std::map<int, double> reference;
    for (const auto& [from, to] : changes)
    {
        reference[to] = noteLevel(from, to, Kind::kProgramByMidi, 500 * kMs);
        reference[from] = noteLevel(to, from, Kind::kProgramByMidi, 500 * kMs);
        table << "programs " << from << " and " << to << ": " << reference[from] << " and "
              << reference[to] << " dB\n";
        EXPECT_GT(reference[to] - reference[from], 4.5) << table.str();
    }

    table << "program change, delay: level off the note played 500 ms after the change (dB)\n";
    int outside = 0;
    double worst = 0.0;
    for (const auto& [from, to] : changes)
        for (const Kind route : {Kind::kProgramByMidi, Kind::kProgramByParameter})
            for (const int delayMs : {0, 1, 2, 5, 10, 30})
            {
                const double off = noteLevel(from, to, route, delayMs * kMs) - reference[to];
                table << (route == Kind::kProgramByMidi ? "MIDI" : "parameter") << " " << from
                      << " -> " << to << ", " << delayMs << " ms: " << off << "\n";
                worst = std::max(worst, std::fabs(off));
                if (std::fabs(off) > 3.0)
                    ++outside;
            }
    std::printf("%s", table.str().c_str());
    RecordProperty("worst_level_difference_tenths_of_db",
                   static_cast<int>(std::lround(worst * 10.0)));
    EXPECT_EQ(outside, 0) << table.str();
}

// A host that restores the components first and the controllers later (or a loaded machine):
// the component's state, then, past the processor's wait for the controller, the controller's
// halves; a MIDI program change comes at some moment after the restore began. The waits of the
// state hand-over are shortened (TARNIX_TEST_MODE) so that a round takes a second, not ten.
class ProductProgramChangeDuringRestoreTest : public ProductProgramChangeTest
{
protected:
    static constexpr auto kProcessorWait = 200ms;
    static constexpr auto kControllerWait = 400ms;
    ScopedEnv mTestMode{"TARNIX_TEST_MODE", std::string("1")};
    ScopedEnv mProcessorWait{"TARNIX_PROCESSOR_STATE_WAIT_MS",
                             std::to_string(kProcessorWait.count())};
    ScopedEnv mControllerWait{"TARNIX_CONTROLLER_STATE_WAIT_MS",
                              std::to_string(kControllerWait.count())};
};

TEST_F(ProductProgramChangeDuringRestoreTest,
       AProgramChangeDuringASplitRestoreIsCarriedOutOnceTheStateIsIn)
{
    // The host parameters of the sound by id, and their names (the product's description).
    std::ifstream file(std::filesystem::path(TARNIX_PRODUCT_BUNDLE) /
                       "Contents/Resources/Tarnix3.xml");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::size_t begin = text.find("<vst>");
    ASSERT_NE(begin, std::string::npos);
    std::istringstream lines(text.substr(begin, text.find("</vst>") - begin));
    std::map<ParamID, std::string> hostNames;
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t id = line.find(" paramid=\"");
        const std::size_t name = line.find(" name=\"");
        if (line.find("<param ") == std::string::npos || id == std::string::npos ||
            name == std::string::npos)
            continue;
        hostNames[static_cast<ParamID>(std::stoul(line.substr(id + 10)))] =
            line.substr(name + 7, line.find('"', name + 7) - name - 7);
    }
    ASSERT_GT(hostNames.size(), 100u);

    Start(kRate, kBlock);
    AudioThread audio(mPlugin);
    std::string current;
    ASSERT_NO_FATAL_FAILURE(WaitForThePresetList(audio, current));
    const auto settle = [&](const std::string& inNot) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        std::string held = ControllerState().id.name;
        while (held == inNot && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(20ms);
            held = ControllerState().id.name;
        }
        audio.QueueChanges(TakeEdits());
        audio.WaitBlocks(4);
        return held;
    };
    // The presets of the two programs the rounds change to, and the project: saved on
    // another preset.
    std::map<int, std::string> programNames;
    for (const int program : {9, 14, 5})
    {
        ChangeProgram(audio, true, program);
        programNames[program] = settle(current);
        ASSERT_NE(programNames[program], current);
        current = programNames[program];
    }
    const std::string project = current;
    std::vector<char> component;
    std::vector<char> controllerState;
    ASSERT_TRUE(mPlugin.GetComponentState(component));
    ASSERT_TRUE(mPlugin.GetControllerState(controllerState));

    IComponent& processor = *mPlugin.GetComponent();
    IEditController& controller = *mPlugin.GetController();
    const auto give = [](const std::vector<char>& inBytes, auto&& inCall) {
        IPtr<MemoryStream> stream(new MemoryStream, false);
        int32 written = 0;
        stream->write(const_cast<char*>(inBytes.data()), static_cast<int32>(inBytes.size()),
                      &written);
        stream->seek(0, IBStream::kIBSeekSet, nullptr);
        return inCall(stream);
    };
    // What the host shows: the values it reads when told that they all changed (in its state
    // calls), then the edits it hears of.
    std::map<ParamID, double> hostRead;
    std::size_t hostReadAt = 0;
    const auto hostReads = [&] {
        for (const auto& [id, name] : hostNames)
            hostRead[id] = controller.getParamNormalized(id);
        hostReadAt = mPlugin.GetComponentHandler().Edits().size();
    };

    // The moments of the program change, from the component's state on: while the processor
    // still reports its state, after it stopped, right before and between the controller's
    // halves, right after them and while the controller waits for the processor.
    const auto gap = kProcessorWait * 3 / 2;
    enum Moment
    {
        kEarly,
        kProcessorStopped,
        kBeforeController,
        kBetweenHalves,
        kAfterController,
        kControllerWaiting,
        kMoments
    };
    const char* const names[kMoments] = {"early",
                                         "processor stopped",
                                         "before the controller's halves",
                                         "between the controller's halves",
                                         "right after them",
                                         "controller waiting"};
    constexpr int kRounds = 20;
    int ended = 0;
    std::string failures;
    for (int round = 0; round < kRounds; ++round)
    {
        const int moment = round % kMoments;
        const int program = round % 2 == 0 ? 9 : 14;
        SCOPED_TRACE(std::string("round ") + std::to_string(round) + ", " + names[moment]);
        const auto sendProgram = [&] { audio.QueueProgramChange(program); };
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(give(component, [&](IBStream* inStream) { return processor.setState(inStream); }),
                  kResultOk);
        if (moment == kEarly)
        {
            std::this_thread::sleep_until(start + kProcessorWait / 4);
            sendProgram();
        }
        if (moment == kProcessorStopped)
        {
            std::this_thread::sleep_until(start + kProcessorWait * 5 / 4);
            sendProgram();
        }
        std::this_thread::sleep_until(start + gap);
        if (moment == kBeforeController)
        {
            sendProgram();
            audio.WaitBlocks(1);
        }
        ASSERT_EQ(give(component,
                       [&](IBStream* inStream) { return controller.setComponentState(inStream); }),
                  kResultOk);
        hostReads();
        if (moment == kBetweenHalves)
        {
            sendProgram();
            audio.WaitBlocks(1);
        }
        ASSERT_EQ(give(controllerState,
                       [&](IBStream* inStream) { return controller.setState(inStream); }),
                  kResultOk);
        hostReads();
        if (moment == kAfterController)
            sendProgram();
        if (moment == kControllerWaiting)
        {
            std::this_thread::sleep_for(kControllerWait / 2);
            sendProgram();
        }

        // Once the hand-over is over (the controller's wait at the longest) and the program's
        // preset had time to load, everyone holds the program's preset.
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + kControllerWait);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::string held;
        std::vector<std::string> unlike;
        while (std::chrono::steady_clock::now() < deadline)
        {
            held = ControllerState().id.name;
            audio.QueueChanges(TakeEdits());
            audio.WaitBlocks(2);
            unlike = Unlike(StateValues(mPlugin), held);
            if (held == programNames[program] && unlike.empty())
                break;
            std::this_thread::sleep_for(50ms);
        }
        std::map<ParamID, double> host = hostRead;
        const auto edits = mPlugin.GetComponentHandler().Edits();
        for (std::size_t i = hostReadAt; i < edits.size(); ++i)
            if (edits[i].mKind == 'p')
                host[edits[i].mId] = edits[i].mValue;
        std::map<std::string, float> hostValues;
        for (const auto& [id, value] : host)
            if (hostNames.count(id) != 0)
                hostValues[hostNames.at(id)] = static_cast<float>(value);
        const std::vector<std::string> hostUnlike = Unlike(hostValues, held);
        const std::vector<std::string> controllerUnlike = Unlike(ControllerState().values, held);
        if (held == programNames[program] && unlike.empty() && hostUnlike.empty() &&
            controllerUnlike.empty())
        {
            ++ended;
            continue;
        }
        failures += "round " + std::to_string(round) + " (" + names[moment] +
                    "): controller on \"" + held + "\"" +
                    (held == project ? " (the project's)" : "") +
                    ", processor unlike it: " + std::to_string(unlike.size()) +
                    ", controller: " + std::to_string(controllerUnlike.size()) +
                    ", host: " + std::to_string(hostUnlike.size()) + " " + Join(hostUnlike) + "\n";
    }
    RecordProperty("rounds_ending_on_the_program", ended);
    EXPECT_EQ(ended, kRounds) << failures;
}

// The user's playlists: the factory one with its last entry filled, and a second one.
class ProductProgramListTest : public ProductProgramChangeTest
{
protected:
    static constexpr const char* kFolder = "/Tarnix V3/Factory/Tarnix Factory/";
    void SetUp() override
    {
        std::ifstream factory(std::filesystem::path(TARNIX_PRODUCT_BUNDLE) /
                              "Contents/Resources/plugin.playlist.xml");
        std::string text((std::istreambuf_iterator<char>(factory)),
                         std::istreambuf_iterator<char>());
        const std::size_t end = text.find("</playlist>");
        ASSERT_NE(end, std::string::npos);
        text.insert(end, Item(127, "Night Pad") + "\t</playlist>\n\t<playlist idx=\"1\" " +
                             "name=\"Second\">\n" + Item(0, "Sync Lead") + Item(1, "Bell Keys") +
                             Item(2, "Acid Squelch") + Item(17, "Choir Pad"));
        const std::filesystem::path user = mData.ProductFolder() / "User";
        std::filesystem::create_directories(user);
        std::ofstream(user / "plugin.playlist.xml") << text;
        // The first playlist's entries by slot.
        const std::string first = text.substr(0, text.find("</playlist>"));
        for (std::size_t at = first.find("<item "); at != std::string::npos;
             at = first.find("<item ", at + 1))
        {
            const std::size_t slot = first.find("idx=\"", at) + 5;
            const std::size_t name = first.find(kFolder, at) + std::string(kFolder).size();
            mEntries[std::stoi(first.substr(slot))] =
                first.substr(name, first.find('"', name) - name);
        }
        ProductProgramChangeTest::SetUp();
    }
    static std::string Item(int inSlot, const std::string& inName)
    {
        return "\t\t<item idx=\"" + std::to_string(inSlot) + "\" path=\"" + kFolder + inName +
               "\"/>\n";
    }

    std::map<int32, std::string> mEntries;
};

TEST_F(ProductProgramListTest, AHostMappingProgramChangesThroughTheProgramListReachesEveryProgram)
{
    Start(kRate, kBlock);
    AudioThread audio(mPlugin);
    IEditController& controller = *mPlugin.GetController();
    const HostProgramList list = FindProgramList(controller);
    ASSERT_EQ(list.mParameter, mProgramChange)
        << "the program list's unit holds the program change";
    ASSERT_NE(list.mList, kNoProgramListId);
    EXPECT_EQ(list.mCount, 128) << "a program for every step of the program change";

    // The names follow the current playlist once the preset list is built.
    const auto namesBecome = [&](int32 inProgram, const std::string& inName) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (ProgramName(controller, list.mList, inProgram) != inName &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        return ProgramName(controller, list.mList, inProgram) == inName;
    };
    ASSERT_TRUE(namesBecome(0, "1 - Init")) << ProgramName(controller, list.mList, 0);
    ASSERT_GT(mEntries.size(), 50u);
    for (int32 i = 0; i < list.mCount; ++i)
    {
        const auto entry = mEntries.find(i);
        EXPECT_EQ(ProgramName(controller, list.mList, i),
                  std::to_string(i + 1) + (entry != mEntries.end() ? " - " + entry->second : ""));
    }
    EXPECT_EQ(ProgramName(controller, list.mList, 17), "18 - Glass Pad");
    EXPECT_EQ(ProgramName(controller, list.mList, 127), "128 - Night Pad");
    // The first names the library gives are no change a host must hear of: Ardour, told, reloads
    // its current program and marks a project just opened as changed.
    EXPECT_TRUE(mPlugin.GetComponentHandler().ProgramListChanges().empty())
        << "the host was told of the first program names";

    // A program as Ardour sends one (a MIDI program change of a region or played live): the
    // parameter's value in the next block, and set on the controller from the audio thread.
    int switched = 0;
    const auto program = [&](int32 inProgram, const std::string& inName) {
        SCOPED_TRACE("program " + std::to_string(inProgram) + ", \"" + inName + "\"");
        if (inProgram >= list.mCount)
        {
            ADD_FAILURE() << "refused: the list has " << list.mCount << " programs";
            return;
        }
        const double value = list.mCount > 1 ? inProgram / (list.mCount - 1.0) : inProgram;
        audio.QueueAction([&, value] { controller.setParamNormalized(list.mParameter, value); });
        audio.QueueChanges({{list.mParameter, 0, value}});
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        std::vector<std::string> unlike{"nothing played yet"};
        std::string held;
        while (std::chrono::steady_clock::now() < deadline && (held != inName || !unlike.empty()))
        {
            std::this_thread::sleep_for(30ms);
            held = ControllerState().id.name;
            audio.QueueChanges(TakeEdits());
            audio.WaitBlocks(2);
            unlike = Unlike(StateValues(mPlugin), inName);
        }
        EXPECT_EQ(held, inName) << "the controller's preset";
        EXPECT_TRUE(unlike.empty()) << "what plays: " << Join(unlike);
        switched += held == inName && unlike.empty() ? 1 : 0;
    };
    program(1, "Three-Oscillator Bass");
    program(2, "Sub Thump");
    program(17, "Glass Pad");
    program(127, "Night Pad");

    // Bank select (controller 0) makes the second playlist current: the names follow, and the
    // host hears of it on its UI thread.
    const std::size_t told = mPlugin.GetComponentHandler().ProgramListChanges().size();
    FUnknownPtr<IMidiMapping> mapping(&controller);
    ParamID bank = 0;
    ASSERT_TRUE(mapping);
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, 0, bank), kResultOk);
    ASSERT_EQ(controller.setParamNormalized(bank, 1 / 127.0), kResultOk);
    ASSERT_TRUE(namesBecome(0, "1 - Sync Lead")) << ProgramName(controller, list.mList, 0);
    EXPECT_EQ(ProgramName(controller, list.mList, 17), "18 - Choir Pad");
    EXPECT_EQ(ProgramName(controller, list.mList, 127), "128");
    const std::vector<RecordingComponentHandler::ProgramListChange> changes =
        mPlugin.GetComponentHandler().ProgramListChanges();
    ASSERT_GT(changes.size(), told) << "the host is told the program names changed";
    for (const RecordingComponentHandler::ProgramListChange& change : changes)
    {
        EXPECT_EQ(change.mList, list.mList);
        EXPECT_EQ(change.mThread, std::this_thread::get_id()) << "on the host's UI thread";
    }
    program(17, "Choir Pad");
    program(1, "Bell Keys");
    RecordProperty("programs_past_0_switched", switched);
}

TEST_F(ProductProgramChangeTest, TheHostsFirstCallOfAnyKindAfterAProgramChangeBringsItsEdits)
{
    Start(kRate, kBlock);
    AudioThread audio(mPlugin);
    std::string current;
    ASSERT_NO_FATAL_FAILURE(WaitForThePresetList(audio, current));
    IEditController& controller = *mPlugin.GetController();
    FUnknownPtr<IUnitInfo> units(&controller);
    FUnknownPtr<IMidiMapping> mapping(&controller);
    ASSERT_TRUE(units && mapping);
    constexpr ParamID kGeneralLevel = 0;
    String128 text{};
    ParameterInfo info{};
    UnitInfo unit{};
    ProgramListInfo programs{};
    UnitID byBus = 0;
    ParamID assigned = 0;
    ParamValue parsed = 0.0;
    String128 typed{};
    Utf8ToString128("0.5", typed);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"getParameterCount", [&] { controller.getParameterCount(); }},
        {"getParameterInfo", [&] { controller.getParameterInfo(0, info); }},
        {"getParamNormalized", [&] { controller.getParamNormalized(kGeneralLevel); }},
        {"setParamNormalized", [&] { controller.setParamNormalized(kGeneralLevel, 0.5); }},
        {"getParamStringByValue",
         [&] { controller.getParamStringByValue(kGeneralLevel, 0.5, text); }},
        {"getParamValueByString",
         [&] { controller.getParamValueByString(kGeneralLevel, typed, parsed); }},
        {"normalizedParamToPlain", [&] { controller.normalizedParamToPlain(kGeneralLevel, 0.5); }},
        {"plainParamToNormalized", [&] { controller.plainParamToNormalized(kGeneralLevel, 0.5); }},
        {"getState", [&] { ControllerState(); }},
        {"getUnitCount", [&] { units->getUnitCount(); }},
        {"getUnitInfo", [&] { units->getUnitInfo(0, unit); }},
        {"getProgramListCount", [&] { units->getProgramListCount(); }},
        {"getProgramListInfo", [&] { units->getProgramListInfo(0, programs); }},
        {"getProgramName", [&] { units->getProgramName(0, 0, text); }},
        {"getProgramInfo", [&] { units->getProgramInfo(0, 0, "name", text); }},
        {"hasProgramPitchNames", [&] { units->hasProgramPitchNames(0, 0); }},
        {"getSelectedUnit", [&] { units->getSelectedUnit(); }},
        {"getUnitByBus", [&] { units->getUnitByBus(kEvent, kInput, 0, 0, byBus); }},
        {"getMidiControllerAssignment",
         [&] { mapping->getMidiControllerAssignment(0, 0, 7, assigned); }},
    };
    std::vector<std::string> late;
    int program = 5;
    for (const auto& [name, call] : calls)
    {
        SCOPED_TRACE(name);
        const std::size_t before = mPlugin.GetComponentHandler().Edits().size();
        program = program == 5 ? 9 : 5;
        audio.QueueProgramChange(program);
        // Until the controller holds the new preset, asked from a thread of the host's other
        // than its UI thread: nothing reaches the host meanwhile.
        std::string held = current;
        std::thread([&] {
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            while (held == current && std::chrono::steady_clock::now() < deadline)
            {
                std::this_thread::sleep_for(20ms);
                std::vector<char> bytes;
                if (mPlugin.GetControllerState(bytes))
                    held = ReadArchive(bytes).id.name;
            }
        }).join();
        ASSERT_NE(held, current) << "the program change is applied";
        current = held;
        EXPECT_EQ(mPlugin.GetComponentHandler().Edits().size(), before)
            << "nothing before the host's call";
        call();
        int performed = 0;
        const std::vector<RecordingComponentHandler::Edit> edits =
            mPlugin.GetComponentHandler().Edits();
        for (std::size_t i = before; i < edits.size(); ++i)
            performed += edits[i].mKind == 'p' ? 1 : 0;
        if (performed < 10)
            late.push_back(std::string(name) + " (" + std::to_string(performed) + " edits)");
        audio.QueueChanges(TakeEdits());
    }
    EXPECT_TRUE(late.empty()) << "first calls that did not bring the program change's edits: "
                              << Join(late);
}

}  // namespace
