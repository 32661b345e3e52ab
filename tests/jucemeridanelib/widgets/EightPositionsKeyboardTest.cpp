// The eight-position keyboard built from key folders the test writes: the position each key
// shows from its own state and its lower neighbours', one velocity scale across a key's two
// parts, and the sub-folders that are not keys.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/EightPositionsKeyboard.h"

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
    // A press on either part writes the shared parameter (once per part), the release 0.
    mModel.TakeLog();
    Lower(60).mouseDown(MouseEventAt(Lower(60), {5.0f, 40.0f}, kLeftButton));
    EXPECT_EQ(mModel.mParams.at(kFirst).mValue, 1.0f);
    EXPECT_EQ(keyboard.GetCurrentKey(), 60);
    Lower(60).mouseUp(MouseEventAt(Lower(60), {5.0f, 40.0f}));
    EXPECT_EQ(mModel.mParams.at(kFirst).mValue, 0.0f);
    EXPECT_EQ(keyboard.GetCurrentKey(), -1);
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
