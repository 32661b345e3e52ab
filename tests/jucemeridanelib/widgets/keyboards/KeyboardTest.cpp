// The picture keyboard built from a folder the test writes: the folder's rules and errors, the
// velocity of a press's height, drags from key to key, the keys' stacking and the transparent
// parts of their pictures, and keys shown pressed by notes played elsewhere.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/keyboards/Keyboard.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::Keyboard;
using Meridane::JuceMeridaneLib::KeyboardKey;
using Meridane::JuceMeridaneLib::ParamId;

// Drives the keyboard from both ends: mouse events go straight to its keys and their edits are
// read from the fake model's values and log, while values set as from the host are read back from
// the key's state and the painted picture. BuildKeyboard writes the folder, builds the element
// over parameters 200 to 203 for notes 60 to 63 and empties the log, so a test reads there what
// its own events caused. Tests that need other parameters change them in the model before the
// build. The number 200 is also spelled out in descriptions and expected logs and has to change
// with this constant.
constexpr ParamId kFirst = 200;
const juce::Colour kWhiteUp(0xFFEEEEEE);
const juce::Colour kWhiteDown(0xFF3080F0);
const juce::Colour kBlackUp(0xFF101010);
const juce::Colour kBlackDown(0xFFF08030);

class KeyboardTest : public WidgetBuilderTest
{
protected:
    // Also called by hand, after TearDown, by the stacking test for each of its cases, so it has
    // to leave a complete fresh start every time.
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        for (ParamId i = 0; i < 4; ++i)
            mModel.mParams[kFirst + i] = FakeParameter("Note" + std::to_string(i), 0.0f, 0.0f);
    }

    // Notes 60..63: white keys 20 x 100 at 0 and 20 (the first with a transparent notch where
    // C sharp lies), black keys 12 x 60 at 14 and 34, their left edges scaled by 2 in the names.
    void WriteFolder()
    {
        // The file may be empty but has to exist: without it the build stops with "Can't find
        // nowhere/info.txt", as the error test shows.
        Write("keys/info.txt", "");
        // The cleared part, x 14 to 19 and y 0 to 59, is where C sharp (x 14 to 25) overlaps C.
        // The drag and stacking tests aim at x 16 inside it.
        juce::Image notched = Filled(20, 100, kWhiteUp);
        notched.clear({14, 0, 6, 60});
        juce::Image notchedDown = Filled(20, 100, kWhiteDown);
        notchedDown.clear({14, 0, 6, 60});
        ASSERT_TRUE(WritePng(mFolder / "keys/key_up_60_bounds_0_40.png", notched));
        ASSERT_TRUE(WritePng(mFolder / "keys/key_down_60_bounds_0_40.png", notchedDown));
        // With scale-keys-pos-x at 0.5 the name's 28 becomes x 14 and its 52 becomes 26, which is
        // 14 plus the picture's 12 pixels.
        ASSERT_TRUE(
            WritePng(mFolder / "keys/key_up_61_bounds_28_52.png", Filled(12, 60, kBlackUp)));
        ASSERT_TRUE(
            WritePng(mFolder / "keys/key_down_61_bounds_28_52.png", Filled(12, 60, kBlackDown)));
        ASSERT_TRUE(
            WritePng(mFolder / "keys/key_up_62_bounds_40_80.png", Filled(20, 100, kWhiteUp)));
        ASSERT_TRUE(
            WritePng(mFolder / "keys/key_down_62_bounds_40_80.png", Filled(20, 100, kWhiteDown)));
        // This name gives a left edge and no right one, a form the folder reading accepts too: 68
        // x 0.5 = 34.
        ASSERT_TRUE(WritePng(mFolder / "keys/key_up_63_bounds_68.png", Filled(12, 60, kBlackUp)));
        ASSERT_TRUE(
            WritePng(mFolder / "keys/key_down_63_bounds_68.png", Filled(12, 60, kBlackDown)));
        // Out of the range: ignored.
        ASSERT_TRUE(WritePng(mFolder / "keys/key_up_59_bounds_0_40.png", Filled(2, 2, kBlackUp)));
    }

    // The extra text lands inside the element as further attributes. The width of 46 is D sharp's
    // left edge plus its picture, 34 + 12.
    Keyboard& BuildKeyboard(const std::string& extra = "")
    {
        WriteFolder();
        BuildOrFail(R"(<keyboard title="K" param=")" + std::to_string(kFirst) +
                    R"(" img-path="keys" midi-first="60" nb-keys="4" scale-keys-pos-x="0.5"
                    x="0" y="0" w="46" h="100" )" +
                    extra + "/>");
        auto* keyboard = Get<Keyboard>("K");
        EXPECT_NE(keyboard, nullptr);
        mModel.TakeLog();
        return *keyboard;
    }

    KeyboardKey& Key(Keyboard& keyboard, int note) { return *keyboard.GetKey(note); }
    float Value(int note) const
    {
        return mModel.mParams.at(kFirst + static_cast<ParamId>(note - 60)).mValue;
    }
};

TEST_F(KeyboardTest, KeysComeFromTheFolderInNoteOrder)
{
    Keyboard& keyboard = BuildKeyboard();
    ASSERT_EQ(keyboard.GetKeys().size(), 4u);
    // The left edges in the file names halved: 0, 28, 40 and 68.
    const int xs[] = {0, 14, 20, 34};
    int i = 0;
    for (const auto& [note, info] : keyboard.GetKeys())
    {
        SCOPED_TRACE(note);
        EXPECT_EQ(note, 60 + i);
        ASSERT_NE(info.mKey, nullptr);
        EXPECT_EQ(info.mKey->GetComponentName(), "K_" + std::to_string(note));
        EXPECT_EQ(info.mKey->getX(), xs[i]);
        EXPECT_EQ(info.mUpX, xs[i]);
        ++i;
    }
}

TEST_F(KeyboardTest, FolderErrorsNameTheirCause)
{
    // One stray file is enough to spoil the otherwise valid folder, while "other" is well formed
    // but has a single key where two are asked for.
    WriteFolder();
    Write("keys/readme.txt", "");
    Write("other/info.txt", "");
    ASSERT_TRUE(WritePng(mFolder / "other/key_up_60_bounds_0.png", Filled(2, 2, kBlackUp)));
    ExpectBuildErrors({
        {R"(<keyboard title="K" param="200" midi-first="60" nb-keys="4"/>)",
         "Attribute (img-path) required not defined"},
        {R"(<keyboard title="K" param="200" img-path="keys" midi-first="60" nb-keys="4"/>)",
         "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {R"(<keyboard title="K" param="200" img-path="other" midi-first="60" nb-keys="2"/>)",
         "Nb keys in xml (2) is different of nb resources files (1)"},
        {R"(<keyboard title="K" param="200" img-path="nowhere" midi-first="60" nb-keys="2"/>)",
         "Can't find nowhere/info.txt for keyboard K"},
    });
}

TEST_F(KeyboardTest, APressWritesTheVelocityOfItsHeight)
{
    Keyboard& keyboard = BuildKeyboard();
    KeyboardKey& d = Key(keyboard, 62);
    struct Case
    {
        float mY;
        float mValue;
    };
    // The velocity is 127 x y / 100 cut to a whole number and kept within 1 to 127: y 50 gives
    // 63.5, so 63, y 0 still plays at 1, and y 140, below the key, stays at 127.
    for (const Case c : {Case{0.0f, 1.0f / 127.0f}, Case{50.0f, 63.0f / 127.0f}, Case{100.0f, 1.0f},
                         Case{140.0f, 1.0f}})
    {
        SCOPED_TRACE(c.mY);
        d.mouseDown(MouseEventAt(d, {10.0f, c.mY}, kLeftButton));
        EXPECT_FLOAT_EQ(Value(62), c.mValue);
        EXPECT_EQ(keyboard.GetCurrentKey(), 62);
        d.mouseUp(MouseEventAt(d, {10.0f, c.mY}));
        EXPECT_EQ(Value(62), 0.0f);
        EXPECT_EQ(keyboard.GetCurrentKey(), -1);
    }
}

TEST_F(KeyboardTest, InALearnStateAPressAndADragPlayNothing)
{
    for (ParamId i = 0; i < 4; ++i)
        mModel.mParams[kFirst + i].mMidiAssignable = true;
    Keyboard& keyboard = BuildKeyboard();
    // All four keys learn, not just the pressed one, because the drag below ends over D and would
    // otherwise be free to play it.
    for (int note = 60; note <= 63; ++note)
        Key(keyboard, note).FindMidiAssignable(0)->SetLearning(true);
    KeyboardKey& c = Key(keyboard, 60);
    c.mouseDown(MouseEventAt(c, {5.0f, 80.0f}, kRightButton));
    EXPECT_EQ(Value(60), 0.0f);
    // The same position makes the note move from C to D in the drag test, so silence here comes
    // from the learn state and not from missing a key.
    c.mouseDrag(MouseEventAt(c, {25.0f, 90.0f}, kRightButton, {5.0f, 80.0f}));
    for (int note = 60; note <= 63; ++note)
        EXPECT_EQ(Value(note), 0.0f) << note;
    EXPECT_EQ(keyboard.GetCurrentKey(), -1);
    c.mouseUp(MouseEventAt(c, {25.0f, 90.0f}, {}, {5.0f, 80.0f}));
    // Only the offer to MIDI learn reached the parameter side.
    EXPECT_EQ(mModel.TakeLog(), (std::vector<std::string>{"learn 200 1"}));
}

TEST_F(KeyboardTest, DraggingMovesTheNoteReleasingThePreviousKeyFirst)
{
    Keyboard& keyboard = BuildKeyboard();
    KeyboardKey& c = Key(keyboard, 60);
    c.mouseDown(MouseEventAt(c, {5.0f, 80.0f}, kLeftButton));
    // Drops the press's own entries, so the log below holds the drag's alone.
    mModel.TakeLog();
    // Still on C, but higher up: the velocity was fixed by the press, and moving within the held
    // key edits nothing.
    c.mouseDrag(MouseEventAt(c, {8.0f, 70.0f}, kLeftButton, {5.0f, 80.0f}));
    EXPECT_TRUE(mModel.TakeLog().empty());
    c.mouseDrag(MouseEventAt(c, {25.0f, 90.0f}, kLeftButton, {5.0f, 80.0f}));
    // C's gesture is closed before D's opens, so the two notes do not overlap. D takes its
    // velocity from the drag's height: 127 x 90 / 100 = 114.3, cut to 114, and 114 / 127 =
    // 0.897638.
    EXPECT_EQ(mModel.TakeLog(),
              (std::vector<std::string>{"begin 200", "set 200 0 notify", "end 200", "begin 202",
                                        "set 202 0.897638 notify", "end 202"}));
    EXPECT_EQ(keyboard.GetCurrentKey(), 62);
    // Up through the notch of C onto C sharp.
    c.mouseDrag(MouseEventAt(c, {16.0f, 30.0f}, kLeftButton, {5.0f, 80.0f}));
    // All events keep going to C, where the press began, and are in its coordinates. C sits at the
    // keyboard's left edge, so x 16 is also x 16 on the keyboard.
    EXPECT_EQ(keyboard.GetCurrentKey(), 61);
    EXPECT_EQ(Value(62), 0.0f);
    // The release arrives at C but has to end the note now held, C sharp.
    c.mouseUp(MouseEventAt(c, {16.0f, 30.0f}, {}, {5.0f, 80.0f}));
    EXPECT_EQ(Value(61), 0.0f);
}

TEST_F(KeyboardTest, StackingAndTransparentPartsShowTheRightKey)
{
    struct Case
    {
        const char* mExtra;
        std::vector<int> mBackToFront;
    };
    // Lower notes lie in front by default. With transparency on, C sharp moves in front of C, and
    // the pixels checked below have to come out the same in both orders.
    for (const Case& c :
         {Case{"", {63, 62, 61, 60}}, Case{R"(transparency="1")", {63, 62, 60, 61}}})
    {
        SCOPED_TRACE(c.mExtra);
        TearDown();
        SetUp();
        Keyboard& keyboard = BuildKeyboard(c.mExtra);
        std::vector<int> order;
        // JUCE lists children from back to front, so the last key found is the one drawn on top.
        for (juce::Component* child : keyboard.getChildren())
            if (auto* key = dynamic_cast<KeyboardKey*>(child))
                order.push_back(key->GetMidiNote());
        EXPECT_EQ(order, c.mBackToFront);
        const juce::Image image = PaintComponent(keyboard);
        // C sharp shows through C's notch, D covers D sharp's left part.
        EXPECT_TRUE(ColourNear(image.getPixelAt(16, 10), kBlackUp));
        // D covers x 20 to 39 and D sharp x 34 to 45, so x 36 shows D while x 42 lies past D's
        // edge and shows D sharp.
        EXPECT_TRUE(ColourNear(image.getPixelAt(36, 10), kWhiteUp));
        EXPECT_TRUE(ColourNear(image.getPixelAt(42, 10), kBlackUp));
        EXPECT_TRUE(ColourNear(image.getPixelAt(5, 90), kWhiteUp));
        // In the default order C is in front here, so the mouse has to pass through its
        // transparent pixels to reach C sharp.
        EXPECT_EQ(dynamic_cast<KeyboardKey*>(keyboard.getComponentAt(16, 10))->GetMidiNote(), 61);
    }
}

TEST_F(KeyboardTest, NotesPlayedElsewhereShowTheKeyDown)
{
    Keyboard& keyboard = BuildKeyboard();
    // No mouse is involved: a value above zero is what puts the key down, and zero lifts it again.
    mModel.SetFromHost(kFirst + 2, 0.6f);
    EXPECT_TRUE(Key(keyboard, 62).GetToggleState());
    juce::Image image = PaintComponent(keyboard);
    // x 25 is inside D, and y 90 is below the black keys, which end at 60.
    EXPECT_TRUE(ColourNear(image.getPixelAt(25, 90), kWhiteDown));
    mModel.SetFromHost(kFirst + 2, 0.0f);
    image = PaintComponent(keyboard);
    EXPECT_TRUE(ColourNear(image.getPixelAt(25, 90), kWhiteUp));
}

TEST_F(KeyboardTest, ADiscreteParameterIsRefused)
{
    // Giving the parameter named values makes it discrete. One such parameter among the four is
    // enough to fail the build.
    mModel.mParams[kFirst] = FakeParameter("Switch", 0.0f, 0.0f, {"Off", "On"});
    WriteFolder();
    EXPECT_FALSE(Build(Skin(R"(<keyboard title="K" param="200" img-path="keys" midi-first="60"
                                nb-keys="4" x="0" y="0" w="46" h="100"/>)")));
    EXPECT_TRUE(Logged("Do not use a discrete parameter for Keyboard keys"));
}

}  // namespace
