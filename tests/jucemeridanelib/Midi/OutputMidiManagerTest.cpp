// The controller output manager against a recording MIDI output: which controller is found and
// opened, what its init actions send, the exact System Exclusive bytes of every action for
// values, LED states, LED colours and display texts, which changes are sent at all, and what
// is logged when an action cannot run.

#include "jucemeridanelib/Midi/OutputMidiManager.h"

#include "tests/basictools/LogTestSupport.h"
#include "tests/jucemeridanelib/Midi/ControllerOutputTestSupport.h"
#include "tests/wrapperlib/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::ControllersFile;
using TarnixTest::FakeControllerParams;
using TarnixTest::LogCapture;
using TarnixTest::RecordingMidiOutputDevices;
using TarnixTest::ScopedLogConfig;
using TarnixTest::TempFolder;
using TarnixTest::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Changes made on a fake parameter source run through OutputMidiManager, and the hex text that
// reaches a recording set of MIDI outputs is compared with literal byte strings. The fixture
// writes the description below to a temporary file, loads it, then registers the manager as a
// listener, so a test drives mParams and reads mDevices. Bytes appear only once a controller with
// an openable device is current, and opening one sends its init messages first. The ids here are
// those mParams gives for the names in the description; that pairing is what ties an action to a
// change.
enum ParamId : uint32_t
{
    kCutoff = 10,
    kResonance = 11,
    kWave = 12,
    kMono = 13,
    kLfoShape = 14,
    kArp = 15,
    kPoly = 16,
    kDisplay = 17,
    kDrive = 18,
    kGlide = 19,
    kSpare = 20,
};

// A sender outside the host path, so a change made under it is sent. The helpers use it wherever
// the sender is not what a test is about.
constexpr int kFromWidget = 9;

// Several entries exist to be refused or passed over. The second Cutoff action (item 99) must stay
// silent behind the first, Spare has item id 0 and no list, Drive sits under protocol 3 and Glide
// asks protocol 1 for a colour. Keys49 has different output and input names while Keys32 has one
// name for both, which the selection test depends on. Changing an item id here changes expected
// bytes below: ids are decimal here and hex there, so item 20 appears as 14.
const char* const kDescription = R"(
  <defaultcontroller name="None"/>
  <controller name="Keys49" midiname="Keys 49 MIDI Out" inputname="Keys 49 MIDI In">
    <actions type="set_value" version="2">
      <param param="Cutoff" itemid="5"/>
      <param param="Resonance" itemid="6" onvalue="0x10"/>
      <param param="Wave" transmitfromcc="1">
        <item itemid="1"/><item itemid="2"/><item itemid="3"/><item itemid="4"/>
      </param>
      <param param="Cutoff" itemid="99"/>
      <param param="Spare" itemid="0"/>
      <init itemid="20" onvalue="3"/>
    </actions>
    <actions type="set_led" version="2">
      <param param="Mono" itemid="7"/>
      <param param="LfoShape">
        <item itemid="10"/><item itemid="11"/><item itemid="12"/><item itemid="13"/>
      </param>
      <init><item itemid="30"/><item itemid="31"/></init>
    </actions>
    <actions type="set_led_color" version="2">
      <param param="Arp" itemid="8" onvalue="45"/>
      <param param="Poly"><item itemid="14"/><item itemid="15"/></param>
    </actions>
    <actions type="lcd" version="2" param="Display"/>
    <actions type="set_value" version="3"><param param="Drive" itemid="9"/></actions>
    <actions type="set_led_color" version="1"><param param="Glide" itemid="9"/></actions>
  </controller>
  <controller name="Keys32" midiname="Keys 32 MIDI">
    <actions type="set_value" version="1"><param param="Cutoff" itemid="5"/></actions>
    <actions type="set_led" version="1"><param param="Mono" itemid="7"/><init itemid="1"/></actions>
  </controller>
)";

// Bytes after the manufacturer id of a protocol-2 set message.
std::string P2(const std::string& groupItemValue)
{
    // The argument starts with the byte that tells the actions apart: 00 for set_value, 10 for
    // set_led, 11 for set_led_color. Item and value follow, so "00 05 7f" sets item 5 to 127.
    return "f0 00 3d 5a 7f 42 02 00 " + groupItemValue + " f7";
}

// Protocol 1 has a shorter header, and two bytes tell the actions apart: 02 03 for set_value, 08
// 03 for set_led. Item and value follow as in protocol 2.
std::string P1(const std::string& afterMarker)
{
    return "f0 00 3d 5a 02 " + afterMarker + " f7";
}

// Each test gets a fresh manager that is loaded and listening but has no port open. Tests that
// expect bytes select a controller themselves.
class OutputMidiManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file has to exist before the load, and the load has to come before the registration,
        // because the parameters to listen to are taken from the loaded descriptions. A failed
        // assertion in SetUp keeps the test body from running.
        WriteFile(mPath, ControllersFile(kDescription));
        ASSERT_TRUE(mManager.LoadMIDIControllers(mPath, &mParams)) << mManager.GetLastLoadError();
        mManager.RegisterParamListeners(&mParams);
    }

    // Keys49 current with its port open, the journal cleared.
    void OpenKeys49()
    {
        // Selecting sends four init messages. Clearing the journal afterwards leaves only what the
        // test itself causes.
        mManager.SetCurrentController("Keys49");
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // without a port.
        ASSERT_TRUE(mManager.HasOpenPort());
        mDevices->Clear();
    }

    const std::vector<std::string>& Sent() const { return mDevices->Record().mSent; }
    const std::vector<std::string>& Events() const { return mDevices->Record().mEvents; }

    // Returns a copy of the messages, not a reference into the journal, so a result stays valid
    // when the next call clears the record. Clearing first is what lets the case tables compare
    // whole message lists.
    std::vector<std::string> SentFor(uint32_t id, float value, int sender = kFromWidget)
    {
        mDevices->Clear();
        mParams.Change(id, value, sender);
        return Sent();
    }
    // The same as SentFor, but through the text change that the lcd action needs; a float change
    // on Display sends nothing.
    std::vector<std::string> SentForText(const std::string& text)
    {
        mDevices->Clear();
        mParams.ChangeText(kDisplay, text, kFromWidget);
        return Sent();
    }

    // Declared before mPath, whose initializer uses it.
    TempFolder mFolder;
    std::string mPath = mFolder / "controllers.prefmidi.xml";
    // Keys 32 deliberately comes before Keys 49 here, the reverse of the description, so that the
    // search test can tell which order decides.
    std::shared_ptr<RecordingMidiOutputDevices> mDevices =
        std::make_shared<RecordingMidiOutputDevices>(
            std::vector<std::string>{"Keys 32 MIDI", "Through", "Keys 49 MIDI Out"});
    // The names must match the param attributes in kDescription, since loading looks the ids up
    // through this object.
    FakeControllerParams mParams{{{"Cutoff", kCutoff},
                                  {"Resonance", kResonance},
                                  {"Wave", kWave},
                                  {"Mono", kMono},
                                  {"LfoShape", kLfoShape},
                                  {"Arp", kArp},
                                  {"Poly", kPoly},
                                  {"Display", kDisplay},
                                  {"Drive", kDrive},
                                  {"Glide", kGlide},
                                  {"Spare", kSpare}}};
    // Declared last, so it is built after the devices it is given and destroyed before both them
    // and the parameters it listens to.
    OutputMidiManager mManager{mDevices};
};

}  // namespace

// Searching and selecting are separate steps: FindConnectedController only returns a name, and no
// port opens until SetCurrentController is called with it.
TEST_F(OutputMidiManagerTest, StartsOnTheDefaultEntryAndFindsTheFirstDescribedControllerPresent)
{
    EXPECT_EQ(mManager.GetCurrentControllerName(), "None");
    EXPECT_EQ(mManager.GetCurrentControllerMidiName(), "");
    EXPECT_FALSE(mManager.HasOpenPort());
    EXPECT_TRUE(Events().empty());
    // Description order decides, not the device list's.
    EXPECT_EQ(mManager.FindConnectedController(), "Keys49");
    EXPECT_EQ(mManager.GetCurrentControllerName(), "None") << "finding changes nothing";

    // Built without a device list. The description still loads, but no controller is found, and
    // selecting one by name leaves the port closed.
    OutputMidiManager noOutputs;
    ASSERT_TRUE(noOutputs.LoadMIDIControllers(mPath, &mParams));
    EXPECT_EQ(noOutputs.FindConnectedController(), "");
    noOutputs.SetCurrentController("Keys49");
    EXPECT_FALSE(noOutputs.HasOpenPort());
}

// Follows the port through open, reopen, switch and close, checking the whole event journal so
// that the order of port events and init messages counts too.
TEST_F(OutputMidiManagerTest, OpeningAControllerSendsItsInitActions)
{
    mManager.SetCurrentController("Keys49");
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Keys49");
    // The name reported is the input name, although the port opened is the output. Keys32 has no
    // inputname, so its midiname serves for both.
    EXPECT_EQ(mManager.GetCurrentControllerMidiName(), "Keys 49 MIDI In");
    // set_value init: the on-value; set_led list init: all off, then the last item on.
    EXPECT_THAT(Events(),
                ElementsAre("open Keys 49 MIDI Out", "Keys 49 MIDI Out: " + P2("00 14 03"),
                            "Keys 49 MIDI Out: " + P2("10 1e 00"),
                            "Keys 49 MIDI Out: " + P2("10 1f 00"),
                            "Keys 49 MIDI Out: " + P2("10 1f 7f")));

    // The same controller again: closed, reopened, init sent again.
    mDevices->Clear();
    mManager.SetCurrentController("Keys49");
    // Six events: one close, one open and the four init messages listed above.
    ASSERT_EQ(Events().size(), 6u);
    EXPECT_EQ(Events()[0], "close Keys 49 MIDI Out");
    EXPECT_EQ(Events()[1], "open Keys 49 MIDI Out");

    // Selecting by input name: the current one changes nothing, another one switches.
    mDevices->Clear();
    EXPECT_FALSE(mManager.SelectController("Keys 49 MIDI In"));
    EXPECT_FALSE(mManager.SelectController("Keys 49 MIDI Out")) << "outputs are not inputs";
    EXPECT_TRUE(Events().empty());
    // Unlike SetCurrentController, which reopens the same controller, SelectController takes an
    // input name and returns true only when it switches. The init action of Keys32 has no onvalue,
    // so item 1 gets 7f.
    EXPECT_TRUE(mManager.SelectController("Keys 32 MIDI"));
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Keys32");
    EXPECT_EQ(mManager.GetCurrentControllerMidiName(), "Keys 32 MIDI");
    EXPECT_THAT(Events(), ElementsAre("close Keys 49 MIDI Out", "open Keys 32 MIDI",
                                      "Keys 32 MIDI: " + P1("08 03 01 7f")));

    // An unknown name: the empty description, no port.
    mDevices->Clear();
    // The old port must close even though nothing replaces it; otherwise changes would still go to
    // a controller that is no longer current.
    mManager.SetCurrentController("Nope");
    EXPECT_EQ(mManager.GetCurrentControllerName(), "");
    EXPECT_EQ(mManager.GetCurrentControllerMidiName(), "");
    EXPECT_FALSE(mManager.HasOpenPort());
    EXPECT_THAT(Events(), ElementsAre("close Keys 32 MIDI"));
}

// Covers single items with and without an onvalue, item lists, and input outside the normal range.
// A single item without an onvalue follows the parameter: 0.5 gives 0x40, and 0.999 already gives
// 0x7f.
TEST_F(OutputMidiManagerTest, SetValueSendsTheScaledValueOrTheOnValue)
{
    OpenKeys49();
    struct Case
    {
        uint32_t mParam;
        float mValue;
        std::vector<std::string> mSent;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A list switches all four items off before one goes on, so these messages precede each Wave
    // result. For 0.6 the index is trunc(4 * 0.6) = 2, the third item, hence "00 03 7f".
    const std::string zeros[] = {P2("00 01 00"), P2("00 02 00"), P2("00 03 00"), P2("00 04 00")};
    const Case cases[] = {
        {kCutoff,
         1.0f,
         {P2("00 05 7f")}},  // 1.0 gives 127, not 128; only the first Cutoff action runs
        {kCutoff, 0.5f, {P2("00 05 40")}},
        {kCutoff, 0.0f, {P2("00 05 00")}},
        {kCutoff, 0.999f, {P2("00 05 7f")}},
        {kResonance, 0.2f, {P2("00 06 10")}},  // onvalue 0x10 always
        {kResonance, 1.0f, {P2("00 06 10")}},
        // A list: every item to 0, then item k = min(trunc(n * f), n - 1) to the on-value.
        {kWave, 0.6f, {zeros[0], zeros[1], zeros[2], zeros[3], P2("00 03 7f")}},
        {kWave, 0.0f, {zeros[0], zeros[1], zeros[2], zeros[3], P2("00 01 7f")}},
        {kWave, 1.0f, {zeros[0], zeros[1], zeros[2], zeros[3], P2("00 04 7f")}},
        // itemid 0 and no items: nothing.
        {kSpare, 1.0f, {}},
        // Values outside 0..1 and non-numbers are held to 0..1: data bytes stay bytes, the
        // selected item stays in the list.
        {kCutoff, -0.5f, {P2("00 05 00")}},
        {kCutoff, 7.0f, {P2("00 05 7f")}},
        {kCutoff, nan, {P2("00 05 00")}},
        {kWave, -1.0f, {zeros[0], zeros[1], zeros[2], zeros[3], P2("00 01 7f")}},
        {kWave, 1e30f, {zeros[0], zeros[1], zeros[2], zeros[3], P2("00 04 7f")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SentFor(c.mParam, c.mValue), c.mSent)
            << "param " << c.mParam << " value " << c.mValue;

    // The same parameters now go out in protocol 1 form, which shows that the current controller's
    // actions are used. The init message sent by this switch is not in the results, because
    // SentFor clears first.
    mManager.SetCurrentController("Keys32");
    EXPECT_THAT(SentFor(kCutoff, 0.5f), ElementsAre(P1("02 03 05 40")));
    EXPECT_THAT(SentFor(kMono, 0.7f), ElementsAre(P1("08 03 07 7f")));
}

// A single LED compares the value with 0.5, while a list picks one item by position: 0.6 over four
// items selects the third, item 12 or 0c. A single colour item sends its onvalue or 0, but a
// colour list sends 7f to its items even at value 0.
TEST_F(OutputMidiManagerTest, LedsSwitchAboveHalfAndColoursGoToEveryListedItem)
{
    OpenKeys49();
    const std::string ledZeros[] = {P2("10 0a 00"), P2("10 0b 00"), P2("10 0c 00"), P2("10 0d 00")};
    struct Case
    {
        uint32_t mParam;
        float mValue;
        std::vector<std::string> mSent;
    };
    const Case cases[] = {
        {kMono, 0.5f, {P2("10 07 00")}},  // exactly 0.5 is off
        {kMono, 0.51f, {P2("10 07 7f")}},
        {kLfoShape, 0.6f, {ledZeros[0], ledZeros[1], ledZeros[2], ledZeros[3], P2("10 0c 7f")}},
        {kLfoShape, -3.0f, {ledZeros[0], ledZeros[1], ledZeros[2], ledZeros[3], P2("10 0a 7f")}},
        {kArp, 0.9f, {P2("11 08 2d")}},  // onvalue 45
        {kArp, 0.2f, {P2("11 08 00")}},
        {kPoly, 0.0f, {P2("11 0e 7f"), P2("11 0f 7f")}},  // the value plays no part
    };
    for (const Case& c : cases)
        EXPECT_EQ(SentFor(c.mParam, c.mValue), c.mSent)
            << "param " << c.mParam << " value " << c.mValue;
}

// Line one is sent at its own length, line two is padded with blanks to sixteen characters. Text
// without a newline wraps after sixteen, so twenty characters leave four for line two and twelve
// blanks. A newline right after the sixteenth character ends line one and does not create an empty
// line.
TEST_F(OutputMidiManagerTest, DisplayTextsFillTwoLinesOfSixteen)
{
    OpenKeys49();
    // Thirteen blanks complete a three-character second line: 3 + 13 = 16. Other cases add their
    // own blanks to reach the same length.
    const std::string blanks13 = "20 20 20 20 20 20 20 20 20 20 20 20 20";
    const std::string head = "f0 00 3d 5a 7f 42 04 00 60 01 ";
    struct Case
    {
        const char* mName;
        // A std::string rather than a C string, because one case contains zero characters and has
        // to be built with an explicit length of 3.
        std::string mText;
        std::vector<std::string> mSent;
    };
    const Case cases[] = {
        {"two lines", "ABC\nDEF", {head + "41 42 43 00 02 44 45 46 " + blanks13 + " 00 f7"}},
        {"twenty characters",
         "ABCDEFGHIJKLMNOPQRST",
         {head + "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 00 02 51 52 53 54 20 20 20 20 20 "
                 "20 20 20 20 20 20 20 00 f7"}},
        {"sixteen then newline",
         "ABCDEFGHIJKLMNOP\nQ",
         {head + "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 00 02 51 20 20 20 20 20 20 20 20 "
                 "20 20 20 20 20 20 20 00 f7"}},
        {"empty first line", "\n", {head + "00 02 20 20 20 " + blanks13 + " 00 f7"}},
        {"only a third line is dropped",
         "A\nB\nC",
         {head + "41 00 02 42 " + blanks13 + " 20 20 00 f7"}},
        {"both lines start with zero", std::string("\0\n\0", 3), {}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SentForText(c.mText), c.mSent) << c.mName;

    // A float value is logged and not sent.
    ScopedLogConfig debug("midi debug\n");
    LogCapture log;
    EXPECT_TRUE(SentFor(kDisplay, 0.5f).empty());
    EXPECT_TRUE(log.Contains("DisplayString: itemid 0, value "));
}

// The sender decides before any action runs. A learned controller's change is sent only for an
// action marked transmitfromcc, which here is Wave and not Cutoff; a host change is not sent for
// either.
TEST_F(OutputMidiManagerTest, OnlyChangesFromOutsideTheHostPathAreSent)
{
    OpenKeys49();
    struct Case
    {
        uint32_t mParam;
        int mSender;
        // Only whether something was sent is compared; the bytes themselves are checked in the
        // tests above.
        bool mSent;
    };
    const Case cases[] = {
        {kCutoff, ParamChangeSender::kHost, false},
        {kCutoff, ParamChangeSender::kLearnedControllerShownOnly, false},
        {kCutoff, ParamChangeSender::kLearnedController, false},  // no transmitfromcc
        {kWave, ParamChangeSender::kLearnedController, true},     // transmitfromcc="1"
        {kWave, ParamChangeSender::kHost, false},
        {kCutoff, kFromWidget, true},
        {kCutoff, 2, true},
        {kCutoff + 100, kFromWidget, false},  // no action follows it
    };
    for (const Case& c : cases)
        EXPECT_EQ(!SentFor(c.mParam, 0.5f, c.mSender).empty(), c.mSent)
            << "param " << c.mParam << " sender " << c.mSender;
}

// Loading accepts actions that cannot run, and the message comes when a change reaches them. No
// debug configuration is set here, so these messages must show without one.
TEST_F(OutputMidiManagerTest, ActionsThatCannotRunAreLoggedPerChangeAndSendNothing)
{
    OpenKeys49();
    LogCapture log;
    EXPECT_TRUE(SentFor(kDrive, 1.0f).empty());
    EXPECT_TRUE(SentFor(kDrive, 0.0f).empty());
    // Two changes of Drive give two messages: the report is repeated for each change and is not
    // limited to the first.
    EXPECT_EQ(TarnixTest::CountOf(log.Text(), "OutputMidiManager: Unknown protocol version '3'"),
              2);
    EXPECT_TRUE(SentFor(kGlide, 1.0f).empty());
    EXPECT_TRUE(log.Contains("OutputMidiManager: No action set_led_color for protocol version 1"));
    EXPECT_THAT(log.Text(), HasSubstr("| midi "));
}

// Debug logging is on, so even an attempted action would leave a trace. The missing port therefore
// has to stop the work before the action runs, not just before the bytes go out.
TEST_F(OutputMidiManagerTest, WithoutAPortNothingIsSentOrLogged)
{
    ScopedLogConfig debug("midi debug\n");
    // The default entry, a description whose device is absent or fails to open, the empty one.
    auto refusing =
        std::make_shared<RecordingMidiOutputDevices>(std::vector<std::string>{"Keys 49 MIDI Out"});
    // The device is listed but will not open, which differs from Keys32, whose device is not in
    // this list at all.
    refusing->Refuse("Keys 49 MIDI Out");
    FakeControllerParams params({{"Cutoff", kCutoff}, {"Mono", kMono}});
    OutputMidiManager manager(refusing);
    // Names are looked up through the fixture's parameters while the listeners go on the local
    // ones. This works because both give Cutoff and Mono the same ids.
    ASSERT_TRUE(manager.LoadMIDIControllers(mPath, &mParams));
    manager.RegisterParamListeners(&params);
    for (const char* name : {"None", "Keys32", "Keys49", "Nope"})
    {
        LogCapture log;
        manager.SetCurrentController(name);
        EXPECT_FALSE(manager.HasOpenPort()) << name;
        params.Change(kCutoff, 1.0f, kFromWidget);
        params.Change(kMono, 1.0f, kFromWidget);
        // The journal is not cleared between names, so it has to stay empty across the whole loop;
        // a refused open leaves no event either.
        EXPECT_TRUE(refusing->Record().mEvents.empty()) << name;
        EXPECT_FALSE(log.Contains("| midi ")) << name << ": " << log.Text();
    }
    // Removes the manager from the local parameter source while both still exist.
    manager.UnregisterParamListeners(&params);
}

// Checks the exact wording, including the blank before the line end. The list messages name the
// items in decimal as in the description, while the message dump is hex.
TEST_F(OutputMidiManagerTest, SentMessagesAndActionsAreLoggedAtDebugLevel)
{
    OpenKeys49();
    ScopedLogConfig debug("midi debug\n");
    LogCapture log;
    SentFor(kCutoff, 1.0f);
    EXPECT_TRUE(log.Contains("SetValue: itemid 5, value 127 (float val: 1)"));
    EXPECT_TRUE(log.Contains("f0 00 3d 5a 7f 42 02 00 00 05 7f f7 \n"));
    SentFor(kWave, 0.6f);
    EXPECT_TRUE(log.Contains("SetValue: set itemids [1,2,3,4] values to 0."));
    EXPECT_TRUE(log.Contains("SetValue: set itemid 3 value to 127"));
    SentFor(kLfoShape, 0.0f);
    EXPECT_TRUE(log.Contains("SetLed: set itemids [10,11,12,13] LEDs to 0."));
    EXPECT_TRUE(log.Contains("SetLed: set itemid 10 LED to 127"));
    SentFor(kArp, 1.0f);
    EXPECT_TRUE(log.Contains("SetLedColor: itemid 8, LED color45 (float val: 1)"));
    SentFor(kPoly, 1.0f);
    EXPECT_TRUE(log.Contains("SetLed: set itemids [14,15] LEDs color to 127"));
}

// Cutoff occurs twice in Keys49 and once in Keys32 but is added once. Parameters whose actions
// send nothing, such as Spare and Drive, are listened to as well.
TEST_F(OutputMidiManagerTest, ListensOncePerParameterOfAnyDescription)
{
    // The order is by ascending id, not by place in the description, where Spare comes before
    // Mono.
    EXPECT_THAT(mParams.mCalls,
                ElementsAre("add 10", "add 11", "add 12", "add 13", "add 14", "add 15", "add 16",
                            "add 17", "add 18", "add 19", "add 20"));
    mParams.mCalls.clear();
    mManager.UnregisterParamListeners(&mParams);
    EXPECT_EQ(mParams.mCalls.size(), 11u);
    EXPECT_EQ(mParams.mCalls.front(), "remove 10");
    // A null source is accepted by both calls and must not crash.
    mManager.RegisterParamListeners(nullptr);
    mManager.UnregisterParamListeners(nullptr);

    // Unregistered: changes no longer reach the manager.
    OpenKeys49();
    // The port is open here, so the empty result can only come from the removed listener.
    EXPECT_TRUE(SentFor(kCutoff, 1.0f).empty());
}
