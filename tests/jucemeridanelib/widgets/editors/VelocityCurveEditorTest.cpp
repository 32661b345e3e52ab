/*
 * Drives the velocity curve editor, its pins and its profile menu through built widgets, and
 * checks the parameter values, the edit log, the log text and the files that result. The fixture
 * writes the editors' markup as strings and registers the parameters they bind while doing so, so
 * a string must be made before it is built. Pins and velocities share one model but use separate
 * id ranges. Profile tests write .vel files, script the menu's choice and its dialog, then click
 * the button, as the script has to be in place before the click. The user's files live in a
 * temporary folder that the fixture owns.
 */
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/editors/BasicCurveEditor.h"
#include "jucemeridanelib/widgets/editors/BrowsableVelocityEditor.h"
#include "jucemeridanelib/widgets/editors/VelocityProfiles.h"
#include "jucemeridanelib/widgets/pads/XYParameterPin.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include "basictools/LogTestSupport.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/Preset/SafeFileWriter.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/dialogs/MeridaneDialog.h"
#include "jucemeridanelib/dialogs/support/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;
namespace fs = std::filesystem;

// Velocity parameters start here, clear of the pins' ids: four pins use 1 to 8, 128 velocities use
// 100 to 227. Fifty pins would reach id 100 and collide.
constexpr int kFirstVelocityId = 100;

// Pins of 10 x 10 on parameters 1 .. 2n (x, y) at evenly spread x, in an editor 200 x 100.
class VelocityCurveEditorTest : public WidgetBuilderTest
{
protected:
    // The old Resources instance is dropped first, so the next GetInstance makes a new one. By
    // then mDataEnv has already set its environment variable, because fixture members are
    // constructed before SetUp runs.
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        // The user's profiles go to a data folder of the test's own.
        Meridane::CSingleton<Meridane::Resources>::DestroyInstance();
        Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
            mFolder.Path() + "/");
    }
    // Needs a count of at least 2, since the spread divides by count - 1. With 4 pins the values
    // are 0, 1/3, 2/3 and 1, the same for x and y, so the pins lie on the diagonal.
    std::string Pins(int count)
    {
        std::string pins;
        for (int i = 0; i < count; ++i)
        {
            // Pin i owns the odd id 2i + 1 for x and the even id after it for y: pin 2 has 5 and
            // 6.
            const auto x = static_cast<ParamId>(2 * i + 1);
            // Parameters that exist are kept with their present values, so a test may make several
            // editor strings on one model.
            if (mModel.mParams.count(x) == 0)
            {
                mModel.AddContinuous(x, "X" + std::to_string(i),
                                     static_cast<float>(i) / static_cast<float>(count - 1));
                mModel.AddContinuous(x + 1, "Y" + std::to_string(i),
                                     static_cast<float>(i) / static_cast<float>(count - 1));
            }
            pins += R"(<xyparameterpin title="Pin)" + std::to_string(i) +
                    R"(" x="0" y="0" w="10" h="10"><multiple_params param=")" + std::to_string(x) +
                    R"("/><multiple_params param=")" + std::to_string(x + 1) +
                    R"("/></xyparameterpin>)";
        }
        return pins;
    }
    // Registers the missing parameters at 0 and returns their tags in id order, so the velocity at
    // index i is bound to id kFirstVelocityId + i.
    std::string Velocities(int count)
    {
        std::string params;
        for (int i = 0; i < count; ++i)
        {
            const auto id = static_cast<ParamId>(kFirstVelocityId + i);
            if (mModel.mParams.count(id) == 0)
                mModel.AddContinuous(id, "V" + std::to_string(i), 0.0f);
            params += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        }
        return params;
    }
    // The counts are free so that a test can also ask for an invalid number of velocities.
    std::string VelocityEditor(int velocities, int pins, const std::string& title = "Curve")
    {
        return R"(<velocitycurveeditor title=")" + title +
               R"(" x="0" y="0" w="200" h="100" fg-color="FF40C0FF" seqxaxisconstraint="1" )"
               R"(firstxaxisfixed="1" lastxaxisfixed="1">)" +
               Velocities(velocities) + Pins(pins) + "</velocitycurveeditor>";
    }
    // The inner editor's string is an argument, so its parameters are registered before
    // BuildOrFail starts. The ASSERT checks leave this helper alone, not the calling test.
    void BuildBrowsable(int pins)
    {
        BuildOrFail(
            R"(<browsablevelocityeditor title="Vel" x="0" y="0" w="200" h="130">)" +
            VelocityEditor(128, pins, "Vel Editor") +
            R"(<button title="Vel List Button" x="0" y="110" w="40" h="20" bg-color="FF30363E"/>
                       </browsablevelocityeditor>)");
        mBrowsable = Get<BrowsableVelocityEditor>("Vel");
        ASSERT_NE(mBrowsable, nullptr);
        ASSERT_NE(mBrowsable->GetCurveEditor(), nullptr);
        mRoot->setVisible(true);
    }
    // The pin must have been built, as the pointer is dereferenced without a check.
    XYParameterPin& Pin(int i) { return *Get<XYParameterPin>("Pin" + std::to_string(i)); }
    // Takes a parameter id, not a pin index: Value(3) is the x of pin 1 and Value(4) its y.
    float Value(int id) { return mModel.mParams[static_cast<ParamId>(id)].mValue; }
    std::string UserFolder() const { return VelocityProfiles::GetFolders().mUser; }
    std::string ShippedFolder() const { return VelocityProfiles::GetFolders().mShipped; }
    // Binary mode keeps the line ends as given. The stream is a temporary, so the file is flushed
    // and closed when the statement ends and can be read at once.
    static void WriteText(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Gives the exact bytes, without line end translation; a file that can't be opened reads as
    // "".
    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The ticked item's text of the last menu ("" when none).
    static std::string Ticked(const ScriptedMenuRunner& menus)
    {
        // At least one menu must have been shown, since back() on an empty list is undefined.
        for (const auto& entry : menus.mShown.back().mEntries)
            if (entry.mTicked)
                return entry.mText;
        return "";
    }
    void OpenMenu() { Click(*Get<Button>("Vel List Button"), {5.0f, 5.0f}); }

    // Must stay declared before mDataEnv, whose initializer uses its path. Members are destroyed
    // in reverse, so the environment entry goes before the folder object.
    TempFolder mData;
    ScopedEnv mDataEnv{Meridane::kProgramDataDirEnv, mData.Path()};
    BrowsableVelocityEditor* mBrowsable = nullptr;
};

// Tries one parameter too few and one too many, then the exact count.
TEST_F(VelocityCurveEditorTest, VelocityEditorBindsExactly128Parameters)
{
    // The cases below hold c_str() pointers into these two strings, so they need to be named
    // variables that outlive the builds. The second call adds just ids 227 and 228; the others
    // exist already.
    const std::string few = VelocityEditor(127, 2);
    const std::string many = VelocityEditor(129, 2);
    const ErrorCase cases[] = {
        {few.c_str(), "Velocity curve editor - Wrong number of parameters"},
        {many.c_str(), "Velocity curve editor - Wrong number of parameters"},
    };
    ExpectBuildErrors(cases);
    // Runs a second fixture round by hand before the valid build. The calls stay paired, because
    // gtest still does its own TearDown at the end.
    TearDown();
    SetUp();
    BuildOrFail(VelocityEditor(128, 2));
    EXPECT_NE(Get<VelocityCurveEditor>("Curve"), nullptr);
}

// A pin 10 wide in an editor 200 wide has its left edge between 0 and 190, so a value v puts it
// near 190 * v. The limits checked here are left edges in pixels.
TEST_F(VelocityCurveEditorTest, PinsStayBetweenTheirNeighboursAndTheFixedEnds)
{
    BuildOrFail(R"(<basiccurveeditor title="Curve" x="0" y="0" w="200" h="100" )"
                R"(seqxaxisconstraint="1" firstxaxisfixed="1" lastxaxisfixed="1" gap-size="4">)" +
                Pins(4) + "</basiccurveeditor>");
    auto& editor = *Get<BasicCurveEditor>("Curve");
    mRoot->setVisible(true);
    // The ends are held at the edges; the inner pins between their neighbours.
    EXPECT_EQ(Pin(0).GetMinX(), 0);
    // Equal minimum and maximum mean that the pin cannot move sideways at all.
    EXPECT_EQ(Pin(0).GetMaxX(), 0);
    EXPECT_EQ(Pin(3).GetMinX(), 190);
    EXPECT_EQ(Pin(3).GetMaxX(), 190);
    // 50/190 puts the left edge at exactly 50, so the next pin's minimum is one pixel further, 51.
    Pin(1).SetValues(50.0f / 190.0f, 0.5f);
    EXPECT_EQ(Pin(1).getX(), 50);
    EXPECT_EQ(Pin(2).GetMinX(), 51);
    EXPECT_EQ(Pin(0).GetMaxX(), 0);  // the left scan never reaches the fixed first pin

    // A drag past the right neighbour stops before it, in one bracket per parameter.
    mModel.TakeLog();
    // Read from the pin rather than written as a number, because 2/3 of 190 is not a whole pixel.
    const int limit = Pin(2).getX() - 1;
    // The pointer goes 150 pixels right, which would take the pin from 50 to 200, past its
    // neighbour and out of the editor.
    Drag(Pin(1), {5.0f, 5.0f}, {{155.0f, 5.0f}});
    EXPECT_EQ(Pin(1).getX(), limit);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    EXPECT_TRUE(editor.GetEdited());

    // A hidden pin is no point and follows its moved neighbour inside an edit bracket.
    Pin(2).setVisible(false);
    mModel.TakeLog();
    // Two moves in one drag, to show that the begin and end of the edit are not repeated per move.
    // The y changes too, so both parameters of the hidden pin have to follow.
    Drag(Pin(1), {5.0f, 5.0f}, {{-15.0f, 5.0f}, {-25.0f, 15.0f}});
    EXPECT_FLOAT_EQ(Value(5), Value(3));
    EXPECT_FLOAT_EQ(Value(6), Value(4));
    EXPECT_EQ(Pin(3).GetMinX(), 190);  // the right scan never reaches the fixed last pin
    const auto counts = CountGestures(mModel.TakeLog());
    // Ids 3 and 4 belong to the dragged pin, 5 and 6 to the hidden one. The ASSERT comes first
    // because at() throws for an id that is absent.
    for (int id : {3, 4, 5, 6})
    {
        ASSERT_EQ(counts.count(id), 1u) << id;
        EXPECT_EQ(counts.at(id).mBegins, 1) << id;
        EXPECT_EQ(counts.at(id).mEnds, 1) << id;
        EXPECT_TRUE(counts.at(id).mOrdered) << id;
    }
    EXPECT_EQ(editor.GetCurvePoints().size(), 3u);

    // The gap cuts every segment short of the points: three visible pins, two pieces.
    const juce::Rectangle<float> line = editor.GetLinePath().getBounds();
    // The end pins' centres are at x = 5 and x = 195. With the gap of 4 the path must start no
    // further left than 6.8 and end no further right than 193.2, which includes one pixel of
    // slack.
    EXPECT_GE(line.getX(), 5.0f + 4.0f * 0.7f - 1.0f);
    EXPECT_LE(line.getRight(), 195.0f - 4.0f * 0.7f + 1.0f);
}

// A non-zero velocity from the host lights the marker of its index at full strength; a zero leaves
// its marker dark.
TEST_F(VelocityCurveEditorTest, PlayedVelocitiesShowFadingMarkers)
{
    BuildOrFail(VelocityEditor(128, 3));
    auto& editor = *Get<VelocityCurveEditor>("Curve");
    // Id 105 is the velocity at index 5.
    mModel.SetFromHost(kFirstVelocityId + 5, 0.75f);
    mModel.SetFromHost(kFirstVelocityId + 6, 0.0f);
    EXPECT_EQ(editor.GetMarker(5), VelocityCurveEditor::kFadeTicks);
    EXPECT_FLOAT_EQ(editor.GetMarkerPosition(5), 0.75f);
    EXPECT_EQ(editor.GetMarker(6), 0);
    EXPECT_TRUE(editor.IsFading());
    // Paints once into an offscreen image while a marker is lit, so that drawing path runs. The
    // pixels are not checked.
    juce::Image image(juce::Image::ARGB, 200, 100, true);
    juce::Graphics g(image);
    editor.paintEntireComponent(g, false);
    // The timer callback is called directly, so the fade needs no message loop or waiting;
    // kFadeTicks calls use up the marker.
    for (int tick = 0; tick < VelocityCurveEditor::kFadeTicks; ++tick)
        editor.timerCallback();
    EXPECT_EQ(editor.GetMarker(5), 0);
    EXPECT_FALSE(editor.IsFading());
}

// Follows one list of profiles through save, load, tick and edit. The steps build on each other:
// the menu checked later lists the file saved first.
TEST_F(VelocityCurveEditorTest, SavedProfileIsListedLoadedTickedAndWrittenInItsLayout)
{
    BuildBrowsable(4);
    ScriptedMenuRunner menus;
    menus.ChooseText(BrowsableVelocityEditor::kSaveAsText);
    // Runs while the dialog is open, inside the OpenMenu call below, so the saved file can be
    // checked as soon as that call returns.
    menus.mDialogScript = [](DeclarativeUI::IModalDialog& d) {
        TypeInto(d.GetDialogComponent(), BrowsableVelocityEditor::kNameEntry, "Soft touch");
        ClickButtonText(d.GetDialogComponent(), "Ok");
        DeliverPostedMessages();
    };
    OpenMenu();
    ASSERT_EQ(menus.mShown.size(), 1u);
    ASSERT_EQ(menus.mDialogs.size(), 1u);
    const std::string path = UserFolder() + "/Soft touch.vel";
    // Compares the whole file: x before y, six decimals, tabs, and an empty line at the end. The
    // points are the four pins' starting values, so 1/3 is written as 0.333333.
    EXPECT_EQ(ReadText(path),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<rootnode>\n"
              "\t<velocity-curve-point x=\"0.000000\" y=\"0.000000\"/>\n"
              "\t<velocity-curve-point x=\"0.333333\" y=\"0.333333\"/>\n"
              "\t<velocity-curve-point x=\"0.666667\" y=\"0.666667\"/>\n"
              "\t<velocity-curve-point x=\"1.000000\" y=\"1.000000\"/>\n"
              "</rootnode>\n\n");
    EXPECT_EQ(mBrowsable->GetCurrentProfile(), "");  // saving changes no current profile
    mBrowsable->AddProfileName("Added");
    // Guards back(), which needs a list that is not empty.
    ASSERT_FALSE(mBrowsable->GetProfiles().empty());
    EXPECT_EQ(mBrowsable->GetProfiles().back().mName, "Added");

    // Three points: the first two pins take two, the third hides on the last, the last shows it.
    WriteText(UserFolder() + "/Three.vel",
              R"(<?xml version="1.0"?><rootnode>
                   <velocity-curve-point x="0.0" y="0.1"/>
                   <velocity-curve-point y="0.5" x="0.4"/>
                   <velocity-curve-point x="1.0" y="1.7"/></rootnode>)");
    menus.ChooseText("Three");
    OpenMenu();
    std::vector<std::string> listed;
    for (const auto& entry : menus.mShown.back().mEntries)
        listed.push_back(entry.mText);
    // "Added" has no file and is gone, while "Three" was found without a refresh call, so opening
    // the menu rebuilds the list from the folders. Delete is absent here and appears in the next
    // menu, when a profile is current.
    EXPECT_EQ(listed, (std::vector<std::string>{"Velocity Curve Presets", "Soft touch", "Three", "",
                                                "Save As"}));
    EXPECT_EQ(mBrowsable->GetCurrentProfile(), "Three");
    EXPECT_TRUE(Pin(0).isVisible() && Pin(1).isVisible() && !Pin(2).isVisible() &&
                Pin(3).isVisible());
    // Pin 1 took the second point, whose y stands before its x in the file, so the attributes are
    // found by name. Value(5) is the hidden pin 2, set to the last point's x, and Value(8) is the
    // last pin's y, where 1.7 became 1.
    EXPECT_FLOAT_EQ(Value(3), 0.4f);
    EXPECT_FLOAT_EQ(Value(4), 0.5f);
    EXPECT_FLOAT_EQ(Value(5), 1.0f);
    EXPECT_FLOAT_EQ(Value(8), 1.0f);  // clamped
    // Loading moves pins but doesn't count as an edit; otherwise the tick checked below would be
    // missing.
    EXPECT_FALSE(mBrowsable->GetCurveEditor()->GetEdited());

    // With no choice set, the menu is shown and closed without picking an item, so its entries can
    // be read without changing the profile.
    menus.mChoose = nullptr;
    OpenMenu();
    EXPECT_EQ(Ticked(menus), "Three");
    EXPECT_EQ(ScriptedMenuRunner::FindId(menus.mShown.back().mEntries, "Delete"), 4);
    // A drag of five pixels is enough to make the curve differ from the loaded profile, so the
    // next menu ticks nothing.
    Drag(Pin(1), {5.0f, 5.0f}, {{10.0f, 5.0f}});
    OpenMenu();
    EXPECT_EQ(Ticked(menus), "");
}

// A profile name may exist in both folders. Deleting it removes the user's copy, and the shipped
// one stays loadable under the same name.
TEST_F(VelocityCurveEditorTest, DeleteRemovesOnlyTheUsersFileAndBadNamesAreRefused)
{
    BuildBrowsable(3);
    const std::string shipped = ShippedFolder() + "/Hard.vel";
    const std::string profile = R"(<rootnode><velocity-curve-point x="0" y="0.2"/>
                                   <velocity-curve-point x="1" y="0.9"/></rootnode>)";
    WriteText(shipped, profile);
    WriteText(UserFolder() + "/Hard.vel", profile);
    WriteText(ShippedFolder() + "/Linear.vel", profile);
    ScriptedMenuRunner menus;
    menus.ChooseText("Hard");
    OpenMenu();
    ASSERT_EQ(mBrowsable->GetCurrentProfile(), "Hard");
    menus.ChooseText("Delete");
    OpenMenu();
    EXPECT_FALSE(fs::exists(UserFolder() + "/Hard.vel"));
    EXPECT_TRUE(fs::exists(shipped));
    EXPECT_EQ(mBrowsable->GetCurrentProfile(), "Linear");  // the first other listed profile

    // The shipped profile cannot be deleted: the failure is told and nothing changes.
    menus.ChooseText("Hard");
    // The user's copy is gone, so this loads the shipped "Hard" and the delete that follows has no
    // user file to remove.
    OpenMenu();
    menus.ChooseText("Delete");
    OpenMenu();
    EXPECT_TRUE(fs::exists(shipped));
    EXPECT_EQ(mBrowsable->GetCurrentProfile(), "Hard");
    // One dialog in total: the refused delete showed it, and the successful one before it showed
    // none.
    EXPECT_EQ(menus.mDialogs.size(), 1u);
    EXPECT_TRUE(Logged("could not be deleted"));

    // Names that would leave the folder, or name nothing, are refused with a message; the
    // dialog stays open and nothing is written.
    for (const char* name : {"../x", "a/b", "a\\b", "..", " . ", ""})
    {
        SCOPED_TRACE(name);
        std::string title;
        menus.ChooseText("Save As");
        // Copies the description out while the dialog still exists. The cast to a reference throws
        // if the dialog is of another type.
        menus.mDialogScript = [&title, name](DeclarativeUI::IModalDialog& d) {
            TypeInto(d.GetDialogComponent(), BrowsableVelocityEditor::kNameEntry, name);
            ClickButtonText(d.GetDialogComponent(), "Ok");
            DeliverPostedMessages();
            title = dynamic_cast<MeridaneDialog&>(d.GetDialogComponent())
                        .GetDescriptionLabel()
                        .getText()
                        .toStdString();
        };
        OpenMenu();
        // The prompt's text must be gone, because the refusal message takes its place.
        EXPECT_EQ(title.find("Please choose a new name"), std::string::npos) << title;
    }
    // Walks the whole data folder, not just the user's profiles, so a file that "../x" put one
    // level higher would be found too. The user's "Hard.vel" was deleted above, so directories
    // alone may remain.
    for (const auto& entry : fs::recursive_directory_iterator(mData.Path()))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

// Each case starts from the loaded profile "Good" and must fail to load without moving a pin. What
// differs is whether the current name survives and what is logged.
TEST_F(VelocityCurveEditorTest, MalformedProfilesChangeNothing)
{
    BuildBrowsable(3);
    const std::vector<float> before = {Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)};
    struct Case
    {
        const char* mName;
        const char* mText;
        // False for the files that fail in parsing: the pins stay put, but the current profile
        // name is cleared.
        bool mKeepsCurrent;
        // Text expected in the log; null means that the load must fail without logging an "Error".
        const char* mLog;
    };
    const Case cases[] = {
        {"NoRoot", R"(<other><velocity-curve-point x="0" y="0"/></other>)", true,
         "Error on opening XML file : filename_plug_prefmidi = "},
        {"NoY", R"(<rootnode><velocity-curve-point x="0" y="0"/><velocity-curve-point x="0.5"/>
                   <velocity-curve-point x="1" y="1"/></rootnode>)",
         true, nullptr},
        {"Letters", R"(<rootnode><velocity-curve-point x="abc" y="0"/></rootnode>)", false,
         "[XML] Error on parse midi config file "},
        {"NotANumber", R"(<rootnode><velocity-curve-point x="nan" y="0"/></rootnode>)", false,
         "[XML] Error on parse midi config file "},
        {"Broken", R"(<rootnode><velocity-curve-point x="0" y="0"></rootnode>)", false,
         "[XML] Error on parse midi config file "},
        {"Empty", R"(<rootnode/>)", true, "No velocity curve point"},
        {"TooMany", R"(<rootnode><velocity-curve-point x="0" y="0"/><velocity-curve-point x="0.2"
                   y="0"/><velocity-curve-point x="0.4" y="0"/><velocity-curve-point x="1" y="0"/>
                   </rootnode>)",
         true, "more than the curve's pins"},
    };
    // "0.25xyz" loads as 0.25 because it begins with a number, whereas "abc" in the Letters case
    // has no number to read and fails.
    WriteText(UserFolder() + "/Good.vel", R"(<rootnode><velocity-curve-point x="0" y="0"/>
        <velocity-curve-point x="0.25xyz" y="0.5"/><velocity-curve-point x="1" y="1"/></rootnode>)");
    for (const Case& c : cases)
        WriteText(UserFolder() + "/" + c.mName + ".vel", c.mText);
    // The files were written after the editor was built, so the list is read again before profiles
    // are loaded by name.
    mBrowsable->RefreshProfileList();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Reloaded for each case, since the one before may have cleared the current name.
        ASSERT_TRUE(mBrowsable->LoadProfile("Good"));
        EXPECT_FLOAT_EQ(Value(3), 0.25f);  // trailing letters are ignored
        const std::vector<float> good = {Value(1), Value(2), Value(3),
                                         Value(4), Value(5), Value(6)};
        // Marks the end of the log so far, so that a message from an earlier case can't satisfy
        // this one.
        const std::size_t logStart = LogText().size();
        EXPECT_FALSE(mBrowsable->LoadProfile(c.mName));
        EXPECT_EQ(good,
                  (std::vector<float>{Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)}));
        EXPECT_EQ(mBrowsable->GetCurrentProfile(), c.mKeepsCurrent ? "Good" : "");
        const std::string log = LogText().substr(logStart);
        if (c.mLog != nullptr)
            EXPECT_NE(log.find(c.mLog), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    }
    // Shows that "Good" really moved the pins: pin 1 was built at x = 0.5 and now has 0.25.
    // Without this, the checks above could pass on values that never change.
    EXPECT_NE(before,
              (std::vector<float>{Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)}));
}

// A save that fails must leave the profile already on disk byte for byte as it was.
TEST_F(VelocityCurveEditorTest, FailedSaveKeepsTheGoodFile)
{
    BuildBrowsable(3);
    const std::string path = UserFolder() + "/Keep.vel";
    const std::string good = R"(<rootnode><velocity-curve-point x="0" y="0"/></rootnode>)";
    WriteText(path, good);
    // Returning false makes the save fail. The hook outlives this test unless it is cleared, which
    // is why the check on Write is an EXPECT: it lets the reset below run even when it fails.
    SetTemporaryFileHookForTesting([](const std::string&) { return false; });
    std::string error;
    EXPECT_FALSE(VelocityProfiles::Write(UserFolder(), "Keep", {{0.5f, 0.5f}}, error));
    SetTemporaryFileHookForTesting({});
    EXPECT_EQ(ReadText(path), good);
}

}  // namespace
}  // namespace TarnixTest
