// The hardware-controller description file: what each element and attribute becomes, the
// error texts of broken descriptions, the bounds on a file from outside, and the refusal of a
// bad file as a whole by the output manager.

#include "jucemeridanelib/Midi/ControllerDescriptionFile.h"
#include "jucemeridanelib/Midi/OutputMidiActions.h"
#include "jucemeridanelib/Midi/OutputMidiManager.h"

#include "tests/basictools/LogTestSupport.h"
#include "tests/jucemeridanelib/Midi/ControllerOutputTestSupport.h"
#include "tests/wrapperlib/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::ControllersFile;
using TarnixTest::FakeControllerParams;
using TarnixTest::RecordingMidiOutputDevices;
using TarnixTest::TempFolder;
using TarnixTest::WriteFile;
using ::testing::HasSubstr;

namespace {

// The ids 10, 13 and 17 come back as literals in the expectations further down: Mono must resolve
// to mParamId 13, Cutoff to 10 and Display to 17, and the last test changes parameter 10 to reach
// Cutoff. Change them together. Any other name, such as Nope, counts as unknown.
FakeControllerParams Params()
{
    return FakeControllerParams({{"Cutoff", 10}, {"Mono", 13}, {"Display", 17}});
}

// The text of the exception that reading `body` (inside rootnode) throws; empty when none.
std::string ReadError(const std::string& body)
{
    // Each call makes its own folder, so the fixed file name below is not shared between the cases
    // of a table.
    TempFolder folder;
    const std::string path = folder / "controllers.prefmidi.xml";
    WriteFile(path, ControllersFile(body));
    const FakeControllerParams params = Params();
    std::vector<MidiControllerDesc> controllers;
    try
    {
        // The boolean result is ignored, because the callers look at the exception text alone.
        ReadControllerDescriptions(path, &params, controllers);
    }
    catch (const std::exception& e)
    {
        // The list starts out empty, so this catches entries stored before the error was met: with
        // 257 controllers, for example, many valid ones precede the one that breaks the limit.
        // EXPECT rather than ASSERT lets the function go on and return the text.
        EXPECT_TRUE(controllers.empty()) << "nothing is kept from a refused file";
        return e.what();
    }
    // An empty string says only that nothing was thrown. The checks at the limits compare against
    // it, and in the table of errors it fails the substring match, since no expected text there is
    // empty.
    return std::string();
}

// Wraps action nodes in an otherwise valid description, so that the actions are the only thing
// that can be refused. The controller is named K, which is why many expected errors begin with "K:
// ". The text passed in has to be balanced XML, including its closing actions tag.
std::string Controller(const std::string& actions)
{
    return "<defaultcontroller name=\"None\"/>\n<controller name=\"K\" midiname=\"K Out\">\n" +
           actions + "</controller>\n";
}

// Builds the lists that sit on a limit or one past it, for example 128 and 129 items. A count of
// zero gives an empty string.
std::string Repeated(const std::string& piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

}  // namespace

// Reads one valid description and follows each node to its place in the result. The param nodes
// and the lcd actions end up in mParamActions and the init nodes in mActionsOnInit, both in file
// order, while type and version are taken over from the enclosing actions node.
TEST(ControllerDescriptionFile, ReadsControllersActionsAndItems)
{
    TempFolder folder;
    const std::string path = folder / "controllers.prefmidi.xml";
    WriteFile(path, ControllersFile(R"(
        <defaultcontroller name="No Controller"/>
        <defaultcontroller name="Ignored"/>
        <controller name="Keys" midiname="Keys Out" inputname="Keys In">
          <actions type="set_led" version="2">
            <param param="Mono" itemid="7" onvalue="0x10" transmitfromcc="1"/>
            <param param="Cutoff"><item itemid="3"/><item itemid="1"/><item itemid="2"/></param>
            <init itemid="20" onvalue="017"/>
            <init transmitfromcc="0"><item itemid="0"/></init>
          </actions>
          <actions type="lcd" version="3" param="Display" itemid="9"/>
          <actions type="lcd" version="2" param="Display"/>
        </controller>
        <controller name="Pads" midiname="Pads Out"/>
    )"));
    const FakeControllerParams params = Params();
    std::vector<MidiControllerDesc> controllers;
    ASSERT_TRUE(ReadControllerDescriptions(path, &params, controllers));
    // Three entries from four nodes: the first default controller, Keys and Pads. The second
    // defaultcontroller is dropped without an error, and the default takes index 0 ahead of the
    // real controllers.
    ASSERT_EQ(controllers.size(), 3u);

    EXPECT_EQ(controllers[0].mName, "No Controller");
    EXPECT_EQ(controllers[0].mMidiName, "");
    EXPECT_TRUE(controllers[0].mParamActions.empty());
    EXPECT_EQ(controllers[2].mName, "Pads");
    EXPECT_EQ(controllers[2].mInputName, "Pads Out")
        << "the input name defaults to the output name";

    const MidiControllerDesc& keys = controllers[1];
    EXPECT_EQ(keys.mMidiName, "Keys Out");
    EXPECT_EQ(keys.mInputName, "Keys In");
    // Sizes are asserted, not just expected, because the lines below index into both lists. The
    // four are Mono, Cutoff and the two lcd actions; the two init nodes are counted separately.
    ASSERT_EQ(keys.mParamActions.size(), 4u);
    ASSERT_EQ(keys.mActionsOnInit.size(), 2u);

    const MidiControllerAction& mono = keys.mParamActions[0];
    EXPECT_EQ(mono.mAction, kOutputMidiSetLed);
    EXPECT_EQ(mono.mVersion, 2);
    EXPECT_EQ(mono.mParamId, 13u);
    EXPECT_EQ(mono.mItemId, 7u);
    // The file says 0x10, so the hexadecimal prefix is honoured: 1 * 16 + 0 = 16.
    EXPECT_EQ(mono.mOnValue, 16);
    EXPECT_TRUE(mono.mTransmitFromCC);

    const MidiControllerAction& cutoff = keys.mParamActions[1];
    EXPECT_EQ(cutoff.mParamId, 10u);
    // With a list of item children the single id stays 0. Since 0 is also a valid item id,
    // mItemIds has to be looked at to tell the two forms apart.
    EXPECT_EQ(cutoff.mItemId, 0u);
    // The items keep the order of the file, 3, 1, 2; they are not sorted.
    EXPECT_EQ(cutoff.mItemIds, (std::vector<uint32_t>{3, 1, 2}));
    // A missing onvalue is stored as a marker of its own, so it can be told from an onvalue that
    // was given.
    EXPECT_EQ(cutoff.mOnValue, MidiControllerAction::kNoOnValue);
    EXPECT_FALSE(cutoff.mTransmitFromCC);

    const MidiControllerAction& lcd = keys.mParamActions[2];
    EXPECT_EQ(lcd.mAction, kOutputMidiLcd);
    EXPECT_EQ(lcd.mVersion, 3) << "any version loads";
    EXPECT_EQ(lcd.mParamId, 17u);
    EXPECT_EQ(lcd.mItemId, 9u);
    EXPECT_TRUE(keys.mParamActions[3].mItemIds.empty()) << "an lcd action needs no item";

    // An init node names no parameter, which the result records as kNoParam.
    EXPECT_EQ(keys.mActionsOnInit[0].mParamId, MidiControllerAction::kNoParam);
    // The file says 017, which is 1 * 8 + 7 = 15 in octal; read as decimal it would be 17.
    EXPECT_EQ(keys.mActionsOnInit[0].mOnValue, 15) << "leading zero reads as octal";
    EXPECT_EQ(keys.mActionsOnInit[0].mAction, kOutputMidiSetLed);
    // Item id 0 is the lower bound and is accepted, so a list holding just 0 is not the same as an
    // empty list.
    EXPECT_EQ(keys.mActionsOnInit[1].mItemIds, (std::vector<uint32_t>{0}));
}

// Each case breaks one rule in a description that is otherwise acceptable, so the text that comes
// back belongs to that rule. Numeric limits are tried just past their edge: 128 for a value or
// item id whose maximum is 127, 2147483648 for a version one above the largest 32-bit int, 129
// items, 4097 actions and 257 controllers.
TEST(ControllerDescriptionFile, BrokenDescriptionsThrowTheirReason)
{
    // The actions element is left open here, so each body built from it has to add its own
    // children and the closing tag.
    const std::string value = "<actions type=\"set_value\" version=\"2\">";
    struct Case
    {
        const char* mName;
        std::string mBody;
        // Matched as a substring, so it may be a fragment of the full message.
        const char* mError;
    };
    const Case cases[] = {
        {"no default", "<controller name=\"K\" midiname=\"K\"/>",
         "Node (defaultcontroller) required not defined "},
        {"default without name", "<defaultcontroller/>", "Attribute (name) required not defined"},
        {"controller without name", "<defaultcontroller name=\"N\"/><controller midiname=\"K\"/>",
         "Attribute (name) required not defined"},
        {"controller without midiname", "<defaultcontroller name=\"N\"/><controller name=\"K\"/>",
         "Attribute (midiname) required not defined"},
        {"actions without type", Controller("<actions version=\"2\"/>"),
         "Attribute (type) required not defined"},
        {"unknown type", Controller("<actions type=\"set_fader\" version=\"2\"/>"),
         "K: Unknown midi message type 'set_fader'"},
        {"type is case-sensitive", Controller("<actions type=\"LCD\" version=\"2\"/>"),
         "K: Unknown midi message type 'LCD'"},
        {"lcd with param child",
         Controller("<actions type=\"lcd\" version=\"2\" param=\"Display\"><param param=\"Mono\" "
                    "itemid=\"1\"/></actions>"),
         "K: LCD node can't have child nodes."},
        {"lcd with init child",
         Controller("<actions type=\"lcd\" version=\"2\" param=\"Display\"><init "
                    "itemid=\"1\"/></actions>"),
         "K: LCD node can't have child nodes."},
        {"no version", Controller("<actions type=\"set_led\"/>"),
         "Attribute (version) required not defined"},
        {"version no number", Controller("<actions type=\"set_led\" version=\"two\"/>"),
         "K: Bad version for action node: 'two'"},
        {"version negative", Controller("<actions type=\"set_led\" version=\"-1\"/>"),
         "K: Bad version for action node: '-1'"},
        {"version beyond int", Controller("<actions type=\"set_led\" version=\"2147483648\"/>"),
         "K: Bad version for action node: '2147483648'"},
        {"unknown param", Controller(value + "<param param=\"Nope\" itemid=\"1\"/></actions>"),
         "K: Unknown param: Nope"},
        {"param without name", Controller(value + "<param itemid=\"1\"/></actions>"),
         "Attribute (param) required not defined"},
        {"lcd without param", Controller("<actions type=\"lcd\" version=\"2\"/>"),
         "Attribute (param) required not defined"},
        {"onvalue no number",
         Controller(value + "<param param=\"Mono\" itemid=\"1\" onvalue=\"abc\"/></actions>"),
         "K: Bad onvalue: abc"},
        {"onvalue beyond int",
         Controller(value +
                    "<param param=\"Mono\" itemid=\"1\" onvalue=\"99999999999\"/></actions>"),
         "K: Bad onvalue: 99999999999"},
        {"onvalue 128",
         Controller(value + "<param param=\"Mono\" itemid=\"1\" onvalue=\"128\"/></actions>"),
         "K: onvalue must be between 0 and 127."},
        {"onvalue 0x80", Controller(value + "<init itemid=\"1\" onvalue=\"0x80\"/></actions>"),
         "K: onvalue must be between 0 and 127."},
        {"onvalue negative", Controller(value + "<init itemid=\"1\" onvalue=\"-1\"/></actions>"),
         "K: onvalue must be between 0 and 127."},
        {"transmitfromcc not 0 or 1",
         Controller(value +
                    "<param param=\"Mono\" itemid=\"1\" transmitfromcc=\"yes\"/></actions>"),
         "Invalid argument for attribute transmitfromcc in node param: required 0 or 1"},
        {"param with both",
         Controller(value +
                    "<param param=\"Mono\" itemid=\"1\"><item itemid=\"2\"/></param></actions>"),
         "K: action on param Mono: can't have an itemid attribute and a list of items'"},
        {"init with both",
         Controller(value + "<init itemid=\"1\"><item itemid=\"2\"/></init></actions>"),
         "K: action on init : can't have an itemid attribute and a list of items'"},
        {"lcd with both",
         Controller("<actions type=\"lcd\" version=\"2\" param=\"Display\" itemid=\"1\"><item "
                    "itemid=\"2\"/></actions>"),
         "K: action on init : can't have an itemid attribute and a list of items'"},
        {"param with neither", Controller(value + "<param param=\"Mono\"/></actions>"),
         "K: action on param Mono: must have either an itemid attribute or a list of items'"},
        {"init with neither", Controller(value + "<init/></actions>"),
         "K: action on init : must have either an itemid attribute or a list of items'"},
        {"itemid no number", Controller(value + "<param param=\"Mono\" itemid=\"x\"/></actions>"),
         "K: Bad itemid: x"},
        {"item negative", Controller(value + "<init><item itemid=\"-3\"/></init></actions>"),
         "K: Bad itemid: -3"},
        {"item without itemid", Controller(value + "<init><item/></init></actions>"),
         "Attribute (itemid) required not defined"},
        // Item ids are written into the messages as data bytes.
        {"itemid beyond a data byte",
         Controller(value + "<param param=\"Mono\" itemid=\"128\"/></actions>"),
         "K: itemid must be between 0 and 127: 128"},
        {"item beyond a data byte",
         Controller(value + "<init><item itemid=\"200\"/></init></actions>"),
         "K: itemid must be between 0 and 127: 200"},
        {"too many items",
         Controller(value + "<init>" + Repeated("<item itemid=\"1\"/>", 129) + "</init></actions>"),
         "K: too many items in an action (at most 128)"},
        {"too many actions",
         Controller(value + Repeated("<init itemid=\"1\"/>", 4097) + "</actions>"),
         "K: too many actions (at most 4096)"},
        {"too many controllers",
         "<defaultcontroller name=\"N\"/>" +
             Repeated("<controller name=\"C\" midiname=\"C\"/>", 257),
         "Too many controller descriptions (at most 256)"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ReadError(c.mBody), HasSubstr(c.mError)) << c.mName;

    // The limits themselves are allowed.
    EXPECT_EQ(ReadError(Controller(value + "<init>" + Repeated("<item itemid=\"127\"/>", 128) +
                                   "</init></actions>")),
              "");
    // The default controller does not use up the allowance: 256 controllers plus the default make
    // 257 entries and still load.
    EXPECT_EQ(ReadError("<defaultcontroller name=\"N\"/>" +
                        Repeated("<controller name=\"C\" midiname=\"C\"/>", 256)),
              "");
}

// Here the manager does the loading, and failure shows as a false result with a stored error text
// instead of an exception. Each bad file is tried twice, on a manager with nothing loaded and on
// one in use, to show that a refused load leaves either as it was.
TEST(ControllerDescriptionFile, UnreadableFilesAreRefusedWholeAndSendNothing)
{
    TempFolder folder;
    const std::string good = folder / "good.xml";
    WriteFile(good, ControllersFile(R"(<defaultcontroller name="None"/>
        <controller name="Keys" midiname="Keys Out">
          <actions type="set_value" version="2"><param param="Cutoff" itemid="5"/><init itemid="1"/></actions>
        </controller>)"));
    const std::string tooLarge = folder / "large.xml";
    WriteFile(tooLarge, ControllersFile("<defaultcontroller name=\"None\"/>"));
    // Growing the file pads it behind a valid description, one byte past the limit, so its size is
    // what gets it refused.
    std::filesystem::resize_file(tooLarge, ControllerDescriptionLimits::kMaxFileBytes + 1);

    struct Case
    {
        const char* mName;
        std::string mPath;
        std::string mText;  // written unless empty and the path is to stay missing
        const char* mError;
    };
    const Case cases[] = {
        {"missing file", folder / "missing.xml", "", " Error on opening XML file : "},
        {"no rootnode", folder / "other.xml", "<other/>", " Error on opening XML file : "},
        {"empty file", folder / "empty.xml", "", "invalid string position"},
        {"malformed", folder / "bad.xml", "<rootnode><defaultcontroller name=\"x\"></rootnode>",
         "Controller description refused"},
        {"too large", tooLarge, "", "Controller description file too large"},
        {"description error", folder / "error.xml",
         ControllersFile(
             "<defaultcontroller name=\"None\"/><controller name=\"Pads\" midiname=\"Pads Out\">"
             "<actions type=\"set_value\" version=\"2\"><param param=\"Nope\" "
             "itemid=\"1\"/></actions>"
             "</controller>"),
         "Pads: Unknown param: Nope"},
    };
    // Both ports are present, including the one named by the broken Pads description, so a partly
    // kept file could have found a device to match.
    auto devices = std::make_shared<RecordingMidiOutputDevices>(
        std::vector<std::string>{"Keys Out", "Pads Out"});
    FakeControllerParams params = Params();
    for (const Case& c : cases)
    {
        // An empty mText normally means that nothing is written, which keeps the missing file
        // missing and leaves the oversized one as prepared above. The empty file must exist with
        // no content, so it is picked out by its case name; renaming that case means changing this
        // test too.
        if (std::string(c.mName) == "empty file")
            WriteFile(c.mPath, "");
        else if (!c.mText.empty())
            WriteFile(c.mPath, c.mText);

        // A fresh manager keeps nothing and finds nothing to send to.
        {
            // Declared before the manager and confined to this block, so the captured text belongs
            // to this one load and not to other cases.
            TarnixTest::LogCapture log;
            OutputMidiManager fresh(devices);
            EXPECT_FALSE(fresh.LoadMIDIControllers(c.mPath, &params)) << c.mName;
            EXPECT_THAT(fresh.GetLastLoadError(), HasSubstr(c.mError)) << c.mName;
            EXPECT_TRUE(log.Contains(fresh.GetLastLoadError())) << c.mName;
            EXPECT_THAT(log.Text(), HasSubstr("OutputMidiManager::LoadMIDIControllers ] "))
                << c.mName;
            EXPECT_TRUE(fresh.GetControllers().empty()) << c.mName;
            EXPECT_EQ(fresh.FindConnectedController(), "") << c.mName;
        }

        // A manager already running keeps its descriptions, its controller and its port.
        OutputMidiManager running(devices);
        ASSERT_TRUE(running.LoadMIDIControllers(good, &params));
        running.RegisterParamListeners(&params);
        running.SetCurrentController("Keys");
        // Loading and selecting Keys may already have left events in the recorder. Clearing it
        // here means that whatever is found after the failed load was caused by that load.
        devices->Clear();
        EXPECT_FALSE(running.LoadMIDIControllers(c.mPath, &params)) << c.mName;
        EXPECT_TRUE(devices->Record().mEvents.empty())
            << c.mName << ": no port closed, no message sent";
        EXPECT_EQ(running.GetCurrentControllerName(), "Keys") << c.mName;
        // The two are None and Keys from the good file.
        ASSERT_EQ(running.GetControllers().size(), 2u) << c.mName;
        // Parameter 10 is Cutoff, which the good file ties to a single item. Exactly one message
        // therefore shows that the listener, the action and the port all still work after the
        // refusal.
        params.Change(10, 1.0f, 9);
        EXPECT_EQ(devices->Record().mSent.size(), 1u) << c.mName;
        // The parameters outlive this manager, which ends with the loop pass, so it has to be
        // taken off their listeners before the next case changes a value.
        running.UnregisterParamListeners(&params);
        devices->Clear();
    }
}
