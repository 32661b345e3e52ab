// The product's bundle with its editor open, where the plug-in's message thread turns only with
// the host's run loop (the test's clock): what the processor, the controller and the host hold
// after states, program changes and floods of values.
// - A value the engine reports never replaces one set after it: a state restored while no block
//   runs keeps its values through every tick, and the engine's reading of them (an item of a
//   discrete parameter) is no change; what the engine changes itself is still reported.
// - Values the host passes on in two blocks, an oscillator's wave in one and its width in the
//   other, leave the width they carry: the engine's default width for the wave does not win.
// - The last program change received wins, whether it came as a MIDI event in a block or as the
//   program-change parameter from the host.
// - A flood of states without blocks and of every parameter in every block (the macros aside,
//   which move their targets themselves) loses nothing: no drop is logged, and the controller
//   ends on every last value.
#include "ProductEditorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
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

class ProductExchangeTest : public ProductEditorTest
{
protected:
    // The processor's component state with some values changed.
    std::vector<char> StateWith(const std::map<std::string, float>& inValues)
    {
        std::vector<char> bytes;
        EXPECT_TRUE(mPlugin.GetComponentState(bytes));
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        PresetData preset;
        PresetData::LoadFromStream(preset, in);
        for (const auto& [name, value] : inValues)
            preset.values[name] = value;
        std::ostringstream out;
        PresetData::SaveToStream(out, preset);
        const std::string text = out.str();
        return std::vector<char>(text.begin(), text.end());
    }
    // The host parameter with that title.
    ParamID Id(const std::string& inTitle)
    {
        ParamID id = 0;
        EXPECT_TRUE(FindParameter(inTitle, id)) << inTitle;
        return id;
    }
    ParamID ProgramChangeId()
    {
        IEditController& controller = *mPlugin.GetController();
        for (int32 i = 0; i < controller.getParameterCount(); ++i)
        {
            ParameterInfo info{};
            if (controller.getParameterInfo(i, info) == kResultOk &&
                (info.flags & ParameterInfo::kIsProgramChange) != 0)
                return info.id;
        }
        ADD_FAILURE() << "no program-change parameter";
        return 0;
    }
    // A MIDI program change as a host's event (its bytes live in the test).
    Event ProgramChangeEvent(uint8_t* ioBytes, uint8_t inProgram)
    {
        ioBytes[0] = 0xC0;
        ioBytes[1] = inProgram;
        Event event{};
        event.type = Event::kDataEvent;
        event.data.type = DataEvent::kMidiSysEx;
        event.data.size = 2;
        event.data.bytes = ioBytes;
        return event;
    }
    // The host's program change: to the controller, then to the processor in a block.
    void HostProgramChange(ParamID inId, int inProgram)
    {
        const double value = inProgram / 127.0;
        EXPECT_EQ(kResultOk, mPlugin.GetController()->setParamNormalized(inId, value));
        Block({}, {{inId, 0, value}});
    }
    // Serves the host, forwarding the controller's edits since `inFrom`, until the processor
    // holds a factory preset other than `inOther`; its name.
    std::string ServeUntilPresetOtherThan(EditorWindow& ioWindow, std::size_t inFrom,
                                          const std::string& inOther)
    {
        std::string held;
        ServeUntil(ioWindow, inFrom, [&] {
            held = FactoryPresetInProcessor();
            return !held.empty() && held != inOther;
        });
        return held;
    }
    // Serves the host for a while, forwarding the controller's edits since `inFrom`; the preset
    // held at the end.
    std::string ServeAndSettle(EditorWindow& ioWindow, std::size_t inFrom)
    {
        const auto end = std::chrono::steady_clock::now() + 1500ms;
        ServeUntil(ioWindow, inFrom, [&] { return std::chrono::steady_clock::now() >= end; });
        return FactoryPresetInProcessor();
    }
    std::size_t Edits() { return mPlugin.GetComponentHandler().Edits().size(); }
    // The host parameters the bundle's description marks mappable (the macros, which move
    // their targets themselves).
    static std::set<ParamID> Macros()
    {
        std::ifstream file(std::filesystem::path(TARNIX_PRODUCT_BUNDLE) /
                           "Contents/Resources/Tarnix3.xml");
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        const std::string vst =
            text.substr(text.find("<vst>"), text.find("</vst>") - text.find("<vst>"));
        std::set<ParamID> ids;
        std::istringstream lines(vst);
        for (std::string line; std::getline(lines, line);)
            if (line.find("mappable=\"1\"") != std::string::npos)
                ids.insert(
                    static_cast<ParamID>(std::stoul(line.substr(line.find("paramid=\"") + 9))));
        return ids;
    }
    static int Count(const std::string& inText, const std::string& inWhat)
    {
        int count = 0;
        for (std::size_t at = inText.find(inWhat); at != std::string::npos;
             at = inText.find(inWhat, at + 1))
            ++count;
        return count;
    }
};

TEST_F(ProductExchangeTest, AStateKeepsItsValuesThroughTheTicksAndTheEngineStillReportsItsOwn)
{
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    Blocks(4);
    window.RunLoop().RunFor(200ms);

    // Values of parameters the engine reports back, all apart from what the engine holds: a
    // width, a curve's read switch, and the motion recorder's switch off its items' values.
    const std::map<std::string, float> restored = {{"WIDTH_OSC1", 0.9f},
                                                   {"WIDTH_OSC2", 0.1f},
                                                   {"COURBE3_READ", 0.254f},
                                                   {"ON_MOTION_RECORDER", 0.572f}};
    const std::vector<char> state = StateWith(restored);
    const std::map<std::string, float> before = StateValues();
    for (const auto& [name, value] : restored)
        ASSERT_NE(before.at(name), value) << name;

    // Restored while no block runs; the plug-in's ticks come and go (ten of them).
    ASSERT_TRUE(mPlugin.SetComponentState(state));
    window.RunLoop().RunFor(200ms);
    std::map<std::string, float> held = StateValues();
    for (const auto& [name, value] : restored)
        EXPECT_EQ(held.at(name), value) << name << ", no block since the state";

    // The engine takes them: its reading of each is the value restored, and nothing changes.
    Blocks(4);
    window.RunLoop().RunFor(200ms);
    held = StateValues();
    for (const auto& [name, value] : restored)
        EXPECT_EQ(held.at(name), value) << name << ", after the engine took the state";
    for (const auto& [title, value] :
         std::map<std::string, float>{{"Width Osc1", 0.9f}, {"Width Osc2", 0.1f}})
        EXPECT_NEAR(mPlugin.GetController()->getParamNormalized(Id(title)), value, 1e-6) << title;

    // A wave moved into another zone alone: the engine gives the oscillator that zone's width
    // itself, and the processor and the controller hear of it.
    const ParamID wave = Id("Wave Osc1");
    const double newWave = mPlugin.GetController()->getParamNormalized(wave) > 0.5 ? 0.0 : 1.0;
    mPlugin.GetController()->setParamNormalized(wave, newWave);
    Block({}, {{wave, 0, newWave}});
    window.RunLoop().RunFor(200ms);
    const float width = StateValues().at("WIDTH_OSC1");
    EXPECT_NE(width, 0.9f) << "the engine's own width";
    EXPECT_NEAR(mPlugin.GetController()->getParamNormalized(Id("Width Osc1")), width, 1e-6);

    CloseEditor(window, view);
}

TEST_F(ProductExchangeTest, TheLastProgramChangeReceivedWinsWhicheverRouteBroughtIt)
{
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57); })) << LibraryReport();
    ASSERT_EQ("Init", FactoryPresetInProcessor());
    const ParamID programChange = ProgramChangeId();

    // The presets of programs 3 and 5, each by the host's route alone.
    std::size_t from = Edits();
    HostProgramChange(programChange, 3);
    const std::string third = ServeUntilPresetOtherThan(window, from, "Init");
    from = Edits();
    HostProgramChange(programChange, 5);
    const std::string fifth = ServeUntilPresetOtherThan(window, from, third);
    ASSERT_FALSE(third.empty());
    ASSERT_FALSE(fifth.empty());
    ASSERT_NE(third, fifth);

    uint8_t bytes[2] = {};
    // A MIDI program change in a block, then the host's before the plug-in's next tick: the
    // host's came last.
    from = Edits();
    Block({ProgramChangeEvent(bytes, 3)});
    HostProgramChange(programChange, 5);
    EXPECT_EQ(fifth, ServeAndSettle(window, from)) << "MIDI 3, then the host's 5";

    // The host's, then a MIDI program change: the MIDI one came last.
    from = Edits();
    HostProgramChange(programChange, 5);
    Block({ProgramChangeEvent(bytes, 3)});
    EXPECT_EQ(third, ServeAndSettle(window, from)) << "the host's 5, then MIDI 3";

    // Three in a row, the routes mixed, no tick in between: the last wins.
    from = Edits();
    Block({ProgramChangeEvent(bytes, 3)});
    HostProgramChange(programChange, 3);
    Block({ProgramChangeEvent(bytes, 5)});
    EXPECT_EQ(fifth, ServeAndSettle(window, from)) << "MIDI 3, the host's 3, MIDI 5";
    from = Edits();
    Block({ProgramChangeEvent(bytes, 5)});
    Block({ProgramChangeEvent(bytes, 5)});
    HostProgramChange(programChange, 3);
    EXPECT_EQ(third, ServeAndSettle(window, from)) << "MIDI 5, MIDI 5, the host's 3";

    // While the controller loads the preset of a MIDI program change, the host's program
    // change comes from another thread (so it waits for the message thread), then a MIDI one
    // reaches the processor: that one came last and wins, even though the controller hears of
    // it before it gets to the host's.
    from = Edits();
    Block({ProgramChangeEvent(bytes, 5)});
    bool acted = false;
    mPlugin.GetComponentHandler().RunAtNextPerform([&] {
        acted = true;
        std::thread host(
            [&] { mPlugin.GetController()->setParamNormalized(programChange, 3 / 127.0); });
        host.join();
        Block({ProgramChangeEvent(bytes, 5)}, {{programChange, 0, 3 / 127.0}});
    });
    EXPECT_EQ(fifth, ServeAndSettle(window, from))
        << "MIDI 5, the host's 3 while its preset loads, MIDI 5";
    EXPECT_TRUE(acted) << "the controller loaded no preset";

    CloseEditor(window, view);
}

TEST_F(ProductExchangeTest, AFloodOfStatesAndValuesLosesNothing)
{
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));

    // Saved states with their curves, restored over and over while the host does not process
    // (as a host's state test does), each curve a message of its own both ways.
    std::vector<char> component;
    std::vector<char> controllerState;
    ASSERT_TRUE(mPlugin.GetComponentState(component));
    ASSERT_TRUE(mPlugin.GetControllerState(controllerState));
    for (int restore = 0; restore < 80; ++restore)
    {
        ASSERT_TRUE(mPlugin.SetComponentState(component));
        ASSERT_TRUE(mPlugin.SetControllerState(controllerState));
        if (restore % 10 == 0)
            window.RunLoop().RunFor(1ms);
    }

    // Every automatable parameter changes in every block, to the controller and the processor.
    // The macros are left alone (they move their targets themselves), and so is the vocal
    // filter's position, which the engine reports from the filter's settings.
    std::vector<ParamID> ids;
    std::set<ParamID> macros = Macros();
    macros.insert(Id("Vocal Filter X"));
    macros.insert(Id("Vocal Filter Y"));
    IEditController& controller = *mPlugin.GetController();
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller.getParameterInfo(i, info) == kResultOk &&
            (info.flags & ParameterInfo::kCanAutomate) != 0 &&
            (info.flags & (ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden |
                           ParameterInfo::kIsProgramChange)) == 0 &&
            macros.count(info.id) == 0)
            ids.push_back(info.id);
    }
    ASSERT_GT(ids.size(), 100u);
    std::map<ParamID, double> last;
    for (int block = 0; block < 120; ++block)
    {
        std::vector<HostedPlugin::ParameterChange> changes;
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            const double value = std::fmod(0.37 * block + 0.013 * static_cast<double>(i), 1.0);
            controller.setParamNormalized(ids[i], value);
            changes.push_back({ids[i], 0, value});
            last[ids[i]] = value;
        }
        Block({}, changes);
        window.RunLoop().RunFor(block % 4 == 0 ? 5ms : 0ms);
    }
    Blocks(4);
    window.RunLoop().RunFor(300ms);
    for (const auto& [id, value] : last)
        EXPECT_NEAR(controller.getParamNormalized(id), value, 1e-6) << "parameter " << id;

    CloseEditor(window, view);
    mPlugin.Destroy();  // the plug-in's log is complete once its last instance is gone
    const std::string log = PluginLogIn(mData.Path());
    EXPECT_EQ(0, Count(log, "Push failed")) << "values dropped toward the engine";
    EXPECT_EQ(0, Count(log, "could not send steinberg msg")) << "the controller's messages";
    EXPECT_EQ(0, Count(log, "res == Steinberg::kResultOk")) << "messages the processor refused";
}

}  // namespace
