// The eight-position keyboard built from key folders the test writes: the position each key
// shows from its own state and its lower neighbours', one velocity scale across a key's two
// parts, and the sub-folders that are not keys.

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include "jucemeridanelib/widgets/keyboards/EightPositionsKeyboard.h"

#include <filesystem>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::EightPositionsKeyboard;
using Meridane::JuceMeridaneLib::EightPositionsKeyboardKey;
using Meridane::JuceMeridaneLib::ParamId;

constexpr ParamId kFirst = 300;

juce::Colour PositionColour(int position)
{
    return juce::Colour::fromHSV(static_cast<float>(position) / 8.0f, 0.8f, 0.9f, 1.0f);
}

class EightPositionsKeyboardTest : public WidgetBuilderTest
{
protected:
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        for (ParamId i = 0; i < 3; ++i)
            mModel.mParams[kFirst + i] = FakeParameter("Note" + std::to_string(i), 0.0f, 0.0f);
    }

    // C 60 and D 62 in two parts (upper 20 x 60, lower 20 x 40), C sharp 61 a black key of
    // 12 x 60; every position has its own colour.
    void WriteFolders()
    {
        Write("piano/info.txt", "");
        for (int position = 1; position <= 8; ++position)
        {
            const std::string n = std::to_string(position);
            const juce::Colour colour = PositionColour(position - 1);
            for (auto [note, x] : {std::pair{60, 0}, std::pair{62, 20}})
            {
                const std::string folder = "piano/key_" + std::to_string(note) + "/";
                const std::string at = "_x_" + std::to_string(x) + ".png";
                ASSERT_TRUE(
                    WritePng(mFolder / (folder + "upper_pos_" + n + at), Filled(20, 60, colour)));
                ASSERT_TRUE(
                    WritePng(mFolder / (folder + "lower_pos_" + n + at), Filled(20, 40, colour)));
            }
            ASSERT_TRUE(WritePng(mFolder / ("piano/key_61/pos_" + n + "_x_14.png"),
                                 Filled(12, 60, colour)));
        }
    }

    bool BuildKeyboard()
    {
        return Build(Skin(R"(<eight-positions-keyboard title="P" param=")" +
                          std::to_string(kFirst) +
                          R"(" img-path="piano" midi-first="60" nb-keys="3" x="0" y="0" w="40"
                          h="100"/>)"));
    }

    EightPositionsKeyboard& Keyboard() { return *Get<EightPositionsKeyboard>("P"); }
    EightPositionsKeyboardKey& Upper(int note) { return *Keyboard().GetKeys().at(note).mUpper; }
    EightPositionsKeyboardKey& Lower(int note) { return *Keyboard().GetKeys().at(note).mLower; }
};

TEST_F(EightPositionsKeyboardTest, AKeyShowsItsStateAndItsLowerNeighbours)
{
    WriteFolders();
    ASSERT_TRUE(BuildKeyboard()) << LogText();
    EXPECT_EQ(Keyboard().GetKeys().at(61).mLower, nullptr);
    EXPECT_EQ(Lower(60).GetComponentName(), "P_60_Lower");
    EXPECT_EQ(Upper(60).GetComponentName(), "P_60_Upper");
    EXPECT_EQ(Keyboard().GetContentWidth(), 40);
    // (notes held) -> position of D: itself 1, the black key below 2, the white key below 4.
    struct Case
    {
        float mC, mCSharp, mD;
        int mPositionC, mPositionD;
    };
    const Case cases[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 4}, {0, 1, 0, 0, 2},
                          {1, 1, 0, 1, 6}, {1, 1, 1, 1, 7}, {0, 0, 1, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPositionD);
        mModel.SetFromHost(kFirst, c.mC);
        mModel.SetFromHost(kFirst + 1, c.mCSharp);
        mModel.SetFromHost(kFirst + 2, c.mD);
        EXPECT_EQ(Upper(60).GetPosition(), c.mPositionC);
        EXPECT_EQ(Upper(62).GetPosition(), c.mPositionD);
        EXPECT_EQ(Lower(62).GetPosition(), c.mPositionD);
        EXPECT_EQ(Upper(62).GetCurrentImage().getPixelAt(5, 5), PositionColour(c.mPositionD));
    }
}

TEST_F(EightPositionsKeyboardTest, ThePartsOfAKeyShareOneVelocityScale)
{
    WriteFolders();
    ASSERT_TRUE(BuildKeyboard()) << LogText();
    EightPositionsKeyboard& keyboard = Keyboard();
    struct Case
    {
        EightPositionsKeyboardKey* mKey;
        int mY;
        int mVelocity;
    };
    // t = 60 / (60 + 40); the very top of the upper part still plays, at 1.
    const Case cases[] = {{&Upper(60), 0, 1},  {&Upper(60), 30, 38},  {&Upper(60), 60, 76},
                          {&Lower(60), 0, 76}, {&Lower(60), 40, 127}, {&Upper(61), 0, 1},
                          {&Upper(61), 30, 63}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mKey->GetComponentName() + " " + std::to_string(c.mY));
        EXPECT_EQ(keyboard.GetVelocity(c.mKey, c.mY), c.mVelocity);
    }
    // The scale runs down the key as it is drawn: the lower part hangs right under the upper
    // part, so the row below the upper part's last plays on from where that row stopped.
    EXPECT_EQ(Lower(60).getBounds(), juce::Rectangle<int>(0, 60, 20, 40));
    EXPECT_EQ(Upper(60).getBounds(), juce::Rectangle<int>(0, 0, 20, 60));
    EXPECT_EQ(keyboard.GetVelocity(&Upper(60), 59), 74);
    EXPECT_EQ(keyboard.GetVelocity(&Lower(60), 60 - Lower(60).getY()), 76);
    // A press on either part writes velocity / 127 to the shared parameter in one edit
    // gesture, the release 0 in another.
    mModel.TakeLog();
    Upper(60).mouseDown(MouseEventAt(Upper(60), {5.0f, 30.0f}, kLeftButton));
    EXPECT_FLOAT_EQ(mModel.mParams.at(kFirst).mValue, 38.0f / 127.0f);
    EXPECT_EQ(keyboard.GetCurrentKey(), 60);
    const std::vector<std::string> press = mModel.TakeLog();
    EXPECT_TRUE(OneBracketPerParameter(press));
    EXPECT_EQ(CountGestures(press)[static_cast<int>(kFirst)].mSets, 1);
    Upper(60).mouseUp(MouseEventAt(Upper(60), {5.0f, 30.0f}));
    EXPECT_EQ(mModel.mParams.at(kFirst).mValue, 0.0f);
    EXPECT_EQ(keyboard.GetCurrentKey(), -1);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    Lower(60).mouseDown(MouseEventAt(Lower(60), {5.0f, 40.0f}, kLeftButton));
    EXPECT_EQ(mModel.mParams.at(kFirst).mValue, 1.0f);
    Lower(60).mouseUp(MouseEventAt(Lower(60), {5.0f, 40.0f}));
    EXPECT_EQ(mModel.mParams.at(kFirst).mValue, 0.0f);
}

TEST_F(EightPositionsKeyboardTest, InALearnStateAPressAndADragPlayNothing)
{
    for (ParamId i = 0; i < 3; ++i)
        mModel.mParams[kFirst + i].mMidiAssignable = true;
    WriteFolders();
    ASSERT_TRUE(BuildKeyboard()) << LogText();
    EightPositionsKeyboard& keyboard = Keyboard();
    for (int note : {60, 62})
    {
        Upper(note).FindMidiAssignable(0)->SetLearning(true);
        Lower(note).FindMidiAssignable(0)->SetLearning(true);
    }
    Upper(61).FindMidiAssignable(0)->SetLearning(true);
    mModel.TakeLog();
    Upper(60).mouseDown(MouseEventAt(Upper(60), {5.0f, 30.0f}, kLeftButton));
    EXPECT_EQ(mModel.mParams.at(kFirst).mValue, 0.0f);
    Upper(60).mouseDrag(MouseEventAt(Upper(60), {30.0f, 30.0f}, kLeftButton, {5.0f, 30.0f}));
    for (ParamId i = 0; i < 3; ++i)
        EXPECT_EQ(mModel.mParams.at(kFirst + i).mValue, 0.0f) << i;
    EXPECT_EQ(keyboard.GetCurrentKey(), -1);
    Upper(60).mouseUp(MouseEventAt(Upper(60), {30.0f, 30.0f}, {}, {5.0f, 30.0f}));
    EXPECT_EQ(mModel.TakeLog(),
              (std::vector<std::string>{"learn " + std::to_string(kFirst) + " 0"}));
}

TEST_F(EightPositionsKeyboardTest, GlissandoSwitchesOnlyInTheDirectionOfTheDrag)
{
    struct Case
    {
        const char* mName;
        int mFrom, mTo;
        juce::Point<int> mAt;
        int mYInTarget;
        juce::Point<int> mLast;
        bool mSwitches;
    };
    const Case cases[] = {
        {"right onto a higher key", 60, 62, {25, 70}, 70, {15, 70}, true},
        {"left onto a higher key", 60, 62, {25, 70}, 70, {30, 70}, false},
        {"left onto a lower key", 62, 60, {15, 70}, 70, {25, 70}, true},
        {"right onto a lower key", 62, 60, {15, 70}, 70, {10, 70}, false},
        {"black down onto white", 61, 60, {16, 50}, 50, {16, 40}, true},
        {"black up onto white", 61, 60, {16, 30}, 30, {16, 40}, false},
        {"white up onto black", 60, 61, {16, 30}, 30, {16, 40}, true},
        {"white down onto black", 60, 61, {16, 50}, 50, {16, 40}, false},
        {"same key", 60, 60, {30, 90}, 90, {0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EightPositionsKeyboard::IsGlissandoSwitch(c.mFrom, c.mTo, c.mAt, c.mYInTarget,
                                                            c.mLast),
                  c.mSwitches)
            << c.mName;

    // A drag over the keyboard: from C onto D moving right switches, one release and one press.
    WriteFolders();
    ASSERT_TRUE(BuildKeyboard()) << LogText();
    EightPositionsKeyboard& keyboard = Keyboard();
    Upper(60).mouseDown(MouseEventAt(Upper(60), {5.0f, 50.0f}, kLeftButton));
    ASSERT_EQ(keyboard.GetCurrentKey(), 60);
    Upper(60).mouseDrag(MouseEventAt(Upper(60), {28.0f, 80.0f}, kLeftButton, {5.0f, 50.0f}));
    EXPECT_EQ(keyboard.GetCurrentKey(), 62);
    EXPECT_EQ(mModel.mParams.at(kFirst).mValue, 0.0f);
    EXPECT_GT(mModel.mParams.at(kFirst + 2).mValue, 0.0f);
}

TEST_F(EightPositionsKeyboardTest, NeighboursAndTheHitThreshold)
{
    // E and F, both white, and the topmost key G: E updates F, G changes only itself.
    Write("piano/info.txt", "");
    for (int position = 1; position <= 8; ++position)
    {
        const std::string n = std::to_string(position);
        juce::Image picture = Filled(20, 60, PositionColour(position - 1));
        picture.setPixelAt(0, 0, juce::Colours::white.withAlpha(static_cast<juce::uint8>(63)));
        picture.setPixelAt(1, 0, juce::Colours::white.withAlpha(static_cast<juce::uint8>(64)));
        for (auto [note, x] : {std::pair{64, 0}, std::pair{65, 20}, std::pair{66, 40}})
            ASSERT_TRUE(WritePng(mFolder / ("piano/key_" + std::to_string(note) + "/pos_" + n +
                                            "_x_" + std::to_string(x) + ".png"),
                                 picture));
    }
    ASSERT_TRUE(
        Build(Skin(R"(<eight-positions-keyboard title="P" param=")" + std::to_string(kFirst) +
                   R"(" img-path="piano" midi-first="64" nb-keys="3" x="0" y="0" w="60"
                           h="60"/>)")))
        << LogText();
    mModel.SetFromHost(kFirst, 1.0f);
    EXPECT_EQ(Upper(64).GetPosition(), 1);
    EXPECT_EQ(Upper(65).GetPosition(), 4);
    mModel.SetFromHost(kFirst + 1, 1.0f);
    EXPECT_EQ(Upper(65).GetPosition(), 5);
    // F sharp 66 is the topmost key here: nothing above it changes.
    mModel.SetFromHost(kFirst + 2, 1.0f);
    EXPECT_EQ(Upper(66).GetPosition(), 1);
    EXPECT_EQ(Upper(65).GetPosition(), 5);
    EXPECT_EQ(Upper(64).GetPosition(), 1);

    // Alpha 63 passes the mouse on, 64 takes it (the key is drawn at its picture's size).
    EightPositionsKeyboardKey& e = Upper(64);
    ASSERT_EQ(e.getWidth(), 20);
    EXPECT_FALSE(e.hitTest(0, 0));
    EXPECT_TRUE(e.hitTest(1, 0));
    EXPECT_TRUE(e.hitTest(10, 30));
}

TEST_F(EightPositionsKeyboardTest, ASubFolderThatIsNoKeyEndsTheReading)
{
    WriteFolders();
    // Listed after the keys: logged, the keys read before it stay.
    Write("piano/samples/readme.txt", "");
    ASSERT_TRUE(BuildKeyboard()) << LogText();
    EXPECT_TRUE(Logged("Folder found in EightPositionsKeyboard path is not a key : samples"));
    // A picture named otherwise stops with its path.
    TearDown();
    SetUp();
    Write("piano/key_61/notes.txt", "");
    EXPECT_FALSE(BuildKeyboard());
    EXPECT_NE(BuildError().find("EightPositionsKeyboard bitmap name not well formed : "),
              std::string::npos)
        << BuildError();
    EXPECT_NE(BuildError().find("key_61/notes.txt"), std::string::npos);
    // Listed before the keys: nothing is read and the count fails.
    TearDown();
    SetUp();
    std::filesystem::remove(std::string(mFolder / "piano/key_61/notes.txt"));
    Write("piano/art/readme.txt", "");
    EXPECT_FALSE(BuildKeyboard());
    EXPECT_NE(BuildError().find("Nb keys in xml (3) is different of nb resources files (0)"),
              std::string::npos)
        << BuildError();
}

}  // namespace
