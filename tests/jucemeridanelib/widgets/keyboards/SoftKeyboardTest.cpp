// The soft keyboard built from its element over the fake model: its key geometry at two widths,
// hit testing where black and white keys overlap, the velocity of a press's height, dimmed
// inactive keys, drags from key to key, keys lit by notes played elsewhere and the keys'
// pictures stretched over them at 1x and 2x.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/keyboards/SoftKeyboard.h"

#include <cmath>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::ParamId;
using Meridane::JuceMeridaneLib::SoftKeyboard;

// Checks the widget mostly at 300 pixels wide, where the 15 white keys of the default 25 are
// exactly 20 pixels each and the black ones 12, so positions are easy to work out by hand. Tests
// take their points from the key spans, send mouse events or host values, and then read the fake
// model's log, the parameter values or the painted pixels. Keys are counted from 0 at note 48, and
// key i is bound to parameter 100 + i. The pictures and parameters have to be in place before
// BuildKeyboard, which ends by emptying the log.
constexpr ParamId kFirst = 100;
const juce::Colour kWhiteOff(0xFFEEEEEE);
const juce::Colour kWhiteOn(0xFF3080F0);
const juce::Colour kBlackOff(0xFF101010);
const juce::Colour kBlackOn(0xFFF08030);

class SoftKeyboardTest : public WidgetBuilderTest
{
protected:
    // The picture sizes matter as much as their colours: the black keys take their proportions
    // from them, 12 / 20 of a white key's width and 60 / 100 of its height.
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        for (ParamId i = 0; i < 25; ++i)
            mModel.mParams[kFirst + i] = FakeParameter("Key" + std::to_string(i), 0.0f, 0.0f);
        // White pictures 20 x 100, black 12 x 60.
        for (auto [name, w, h, colour] : {std::tuple{"white.png", 20, 100, kWhiteOff},
                                          std::tuple{"white_on.png", 20, 100, kWhiteOn},
                                          std::tuple{"black.png", 12, 60, kBlackOff},
                                          std::tuple{"black_on.png", 12, 60, kBlackOn}})
            ASSERT_TRUE(WritePng(mFolder / name, Filled(w, h, colour)));
    }

    // The defaults give two octaves and a top C, notes 48 to 72. The height is fixed at 100, so a
    // y in the tests reads as a percentage of the key.
    SoftKeyboard& BuildKeyboard(int w, int keys = 25, int first = 48, const std::string& extra = "")
    {
        BuildOrFail(R"(<soft-keyboard title="K" param=")" + std::to_string(kFirst) +
                    R"(" nb-keys=")" + std::to_string(keys) + R"(" first-midi-note=")" +
                    std::to_string(first) +
                    R"(" white-released="white.png" white-pressed="white_on.png"
                    black-released="black.png" black-pressed="black_on.png" white-margin="0"
                    x="0" y="0" w=")" +
                    std::to_string(w) + R"(" h="100" )" + extra + "/>");
        auto* keyboard = Get<SoftKeyboard>("K");
        EXPECT_NE(keyboard, nullptr);
        mModel.TakeLog();
        return *keyboard;
    }

    // Takes a key index and not a note: key 7 is note 55 and parameter 107.
    float Value(int key) const
    {
        return mModel.mParams.at(kFirst + static_cast<ParamId>(key)).mValue;
    }
};

TEST_F(SoftKeyboardTest, KeyGeometryFollowsTheWidth)
{
    // 25 keys from C 48: 15 white, 10 black; the black keys sit -0.6, -0.4 and -0.5 of their
    // width left of the white key above them.
    for (int width : {300, 390})
    {
        // At 300 a white key is 20 wide and a black one 12. At 390 they are 26 and 15, as 12 x 26
        // / 20 = 15.6 loses its fraction, so the second width shows the rounding.
        SCOPED_TRACE(width);
        TearDown();
        SetUp();
        SoftKeyboard& keyboard = BuildKeyboard(width);
        EXPECT_EQ(keyboard.GetWhiteKeyCount(), 15);
        EXPECT_EQ(keyboard.GetBlackKeyCount(), 10);
        const float u = static_cast<float>(width) / 15.0f;
        const int bw = static_cast<int>(12.0f * u / 20.0f);
        EXPECT_EQ(keyboard.GetBlackKeyHeight(), 60);
        const auto& spans = keyboard.GetKeySpans();
        int white = 0;
        for (int i = 0; i < 25; ++i)
        {
            const int note = 48 + i;
            if (SoftKeyboard::IsBlackNote(note))
                continue;
            // Edges are cut from the running product and not added up key by key, so rounding does
            // not build up towards the right.
            const int left = static_cast<int>(static_cast<float>(white) * u);
            EXPECT_EQ(spans[static_cast<std::size_t>(i)].mStart, left) << note;
            EXPECT_EQ(spans[static_cast<std::size_t>(i)].mEnd,
                      std::min(width, static_cast<int>(static_cast<float>(white + 1) * u)));
            const int pitchClass = note % 12;
            // C and F get 0 because no black key lies directly below them. That also keeps the i -
            // 1 below in range, as key 0 is a C.
            const float f = pitchClass == 2 || pitchClass == 7    ? -0.6f
                            : pitchClass == 4 || pitchClass == 11 ? -0.4f
                            : pitchClass == 9                     ? -0.5f
                                                                  : 0.0f;
            if (f != 0.0f)
            {
                const auto& black = spans[static_cast<std::size_t>(i - 1)];
                // The offset is cut to a whole number before it is added: for C sharp at 300 wide,
                // -0.6 x 12 = -7.2 becomes -7 and the key starts at 20 - 7 = 13. Cutting the sum,
                // 12.8, would give 12.
                EXPECT_EQ(black.mStart, static_cast<int>(f * static_cast<float>(bw)) + left)
                    << note;
                EXPECT_EQ(black.mEnd - black.mStart, bw);
            }
            ++white;
        }
    }
}

TEST_F(SoftKeyboardTest, ABlackKeyWinsInsideItsAreaAndTheWhiteKeyBelowIt)
{
    SoftKeyboard& keyboard = BuildKeyboard(300);
    const auto& cSharp = keyboard.GetKeySpans()[1];
    // Over C's area (left of D), in the black key's upper part: C sharp; below it: C.
    const int overC = cSharp.mStart + 1;
    // C sharp covers x 13 to 24 and C ends at 20, so x 14 lies over both. Without this overlap the
    // next two checks would prove nothing.
    ASSERT_LT(overC, keyboard.GetKeySpans()[0].mEnd);
    EXPECT_EQ(keyboard.GetKeyAt(overC, 10), 1);
    EXPECT_EQ(keyboard.GetKeyAt(overC, 80), 0);
    // Over D's area: C sharp up, D down.
    const int overD = cSharp.mEnd - 1;
    EXPECT_EQ(keyboard.GetKeyAt(overD, 10), 1);
    EXPECT_EQ(keyboard.GetKeyAt(overD, 80), 2);
    // Outside the keyboard there is no key, which is told by -1. The row at y 100 still counts as
    // inside, as the press test plays there.
    EXPECT_EQ(keyboard.GetKeyAt(-1, 10), -1);
    EXPECT_EQ(keyboard.GetKeyAt(10, 101), -1);

    // A press there plays the black key.
    Click(keyboard, {static_cast<float>(overC), 10.0f});
    // The entries of a press are the offer to MIDI learn, begin, set and end, so the set is at
    // index 2. The velocity after the id is left open.
    EXPECT_EQ(mModel.TakeLog()[2].rfind("set 101 ", 0), 0u);
}

TEST_F(SoftKeyboardTest, APressWritesTheVelocityOfItsHeightAndReleasesOnUp)
{
    SoftKeyboard& keyboard = BuildKeyboard(300);
    struct Case
    {
        float mY;
        int mVelocity;
    };
    // x 5 is on C, left of C sharp's edge at 13, so the height changes the velocity and not the
    // key.
    for (const Case c : {Case{0.0f, 1}, Case{50.0f, 64}, Case{99.0f, 125}, Case{100.0f, 127}})
    {
        SCOPED_TRACE(c.mY);
        keyboard.mouseDown(MouseEventAt(keyboard, {5.0f, c.mY}, kLeftButton));
        // Checks the table against the formula, with no part played by the widget: y 99 gives 99 x
        // 1.26 + 1 = 125.74, cut to 125.
        EXPECT_EQ(static_cast<int>(std::trunc(c.mY * 126.0f / 100.0f + 1.0f)), c.mVelocity);
        EXPECT_FLOAT_EQ(Value(0), static_cast<float>(c.mVelocity) / 127.0f);
        EXPECT_TRUE(keyboard.IsPressed(0));
        keyboard.mouseUp(MouseEventAt(keyboard, {5.0f, c.mY}));
        EXPECT_EQ(Value(0), 0.0f);
        EXPECT_FALSE(keyboard.IsPressed(0));
    }
    // Each press (offered to MIDI learn first) and release is its own gesture.
    mModel.TakeLog();
    // At y 0 the velocity is 1, logged as 1 / 127 = 0.00787402.
    keyboard.mouseDown(MouseEventAt(keyboard, {5.0f, 0.0f}, kLeftButton));
    EXPECT_EQ(mModel.TakeLog(), (std::vector<std::string>{"learn 100 0", "begin 100",
                                                          "set 100 0.00787402 notify", "end 100"}));
}

TEST_F(SoftKeyboardTest, DraggingMovesTheNoteReleasingTheHeldKeyFirst)
{
    SoftKeyboard& keyboard = BuildKeyboard(300);
    const auto& spans = keyboard.GetKeySpans();
    const float x5 = static_cast<float>(spans[5].mStart + 3);  // F
    // F sharp covers x 73 to 84 and G starts at 80, so 8 pixels in, at x 88, is clear of the black
    // key at any height.
    const float x7 = static_cast<float>(spans[7].mStart + 8);  // G, right of F sharp
    keyboard.mouseDown(MouseEventAt(keyboard, {x5, 90.0f}, kLeftButton));
    mModel.TakeLog();
    // The height changes from 90 to 50 but the key does not, so the note keeps the velocity it was
    // pressed with.
    keyboard.mouseDrag(MouseEventAt(keyboard, {x5 + 1.0f, 50.0f}, kLeftButton, {x5, 90.0f}));
    EXPECT_TRUE(mModel.TakeLog().empty());
    keyboard.mouseDrag(MouseEventAt(keyboard, {x7, 80.0f}, kLeftButton, {x5, 90.0f}));
    const auto log = mModel.TakeLog();
    // Two gestures of three entries: begin, set and end for F, then the same for G. The sets are
    // at 1 and 4, with the release first.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[1], "set 105 0 notify");
    EXPECT_EQ(log[4].rfind("set 107 ", 0), 0u);
    // The new key gets the velocity of the height the drag reached it at: 80 x 1.26 + 1 = 101.8,
    // cut to 101.
    EXPECT_FLOAT_EQ(Value(7), static_cast<float>(static_cast<int>(80.0f * 1.26f + 1.0f)) / 127.0f);
    // Off the keyboard: released, nothing pressed.
    keyboard.mouseDrag(MouseEventAt(keyboard, {x7, 140.0f}, kLeftButton, {x5, 90.0f}));
    EXPECT_EQ(Value(7), 0.0f);
    // Leaving the keyboard also forgets the held key, so there is nothing left to release.
    EXPECT_EQ(keyboard.GetHeldKey(), -1);
}

TEST_F(SoftKeyboardTest, KeysBelowTheFirstActiveNoteAreDimmedAndDoNothing)
{
    SoftKeyboard& keyboard = BuildKeyboard(300, 25, 48, R"(first-active-midi-note="60")");
    const auto& spans = keyboard.GetKeySpans();
    // Keys 0 and 11 are notes 48 and 59, both ends of the inactive range. The empty log shows that
    // such a press is not even offered to MIDI learn.
    Click(keyboard, {static_cast<float>(spans[0].mStart + 2), 90.0f});
    Click(keyboard, {static_cast<float>(spans[11].mStart + 2), 90.0f});
    EXPECT_TRUE(mModel.TakeLog().empty());
    // Key 12 is note 60, the first active note itself, so the limit is inclusive.
    Click(keyboard, {static_cast<float>(spans[12].mStart + 4), 90.0f});
    EXPECT_FALSE(mModel.TakeLog().empty());

    // The white keys of 48..59 are drawn at half brightness, those from 60 in full.
    const juce::Image image = PaintComponent(keyboard);
    // y 90 is below the black keys, so the pixel belongs to the white key alone.
    const juce::Colour dim = image.getPixelAt(spans[0].mStart + 2, 90);
    EXPECT_TRUE(ColourNear(dim, kWhiteOff.interpolatedWith(juce::Colours::black, 0.5f), 3))
        << dim.toString();
    EXPECT_TRUE(ColourNear(image.getPixelAt(spans[12].mStart + 4, 90), kWhiteOff));

    // A first active note below the first note dims nothing.
    TearDown();
    // The first keyboard belongs to the set-up just torn down, so its reference and spans must not
    // be used from here on.
    SetUp();
    SoftKeyboard& all = BuildKeyboard(300, 25, 48, R"(first-active-midi-note="40")");
    EXPECT_TRUE(all.IsKeyActive(0));
}

TEST_F(SoftKeyboardTest, NotesSetElsewhereLightTheirKeys)
{
    SoftKeyboard& keyboard = BuildKeyboard(300);
    const auto& spans = keyboard.GetKeySpans();
    // Half a value lights the key as fully as 1 does: the colour tells pressed or not, and not how
    // hard.
    mModel.SetFromHost(kFirst + 1, 0.5f);  // C sharp
    mModel.SetFromHost(kFirst + 4, 1.0f);  // E
    const juce::Image image = PaintComponent(keyboard);
    WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/soft-keyboard.png", image);
    EXPECT_TRUE(ColourNear(image.getPixelAt(spans[1].mStart + 2, 20), kBlackOn));
    EXPECT_TRUE(ColourNear(image.getPixelAt(spans[4].mStart + 8, 90), kWhiteOn));
    // The neighbours D and D sharp are read as well, so that a key lighting more than its own area
    // would be noticed.
    EXPECT_TRUE(ColourNear(image.getPixelAt(spans[2].mStart + 8, 90), kWhiteOff));
    EXPECT_TRUE(ColourNear(image.getPixelAt(spans[3].mStart + 2, 20), kBlackOff));
    mModel.SetFromHost(kFirst + 4, 0.0f);
    EXPECT_FALSE(keyboard.IsPressed(4));
}

// The keys are drawn from pictures stretched once per size: the pixels must be those of each
// picture stretched over its key at every paint (within two levels: the two ways round their
// edges apart), at 1x and 2x, and again after a resize.
TEST_F(SoftKeyboardTest, KeysShowTheirPicturesStretchedOverThemAtEveryScale)
{
    // The gradient and the red frame make every part of a picture different. A flat fill would
    // look the same however it was stretched or shifted.
    auto shaded = [](int w, int h, juce::Colour from, juce::Colour to) {
        juce::Image image(juce::Image::ARGB, w, h, true);
        juce::Graphics g(image);
        g.setGradientFill(juce::ColourGradient(from, 0.0f, 0.0f, to, static_cast<float>(w),
                                               static_cast<float>(h), false));
        g.fillAll();
        g.setColour(juce::Colours::red);
        g.drawRect(0, 0, w, h, 2);
        return image;
    };
    const juce::Image white = shaded(20, 100, kWhiteOff, juce::Colours::grey);
    const juce::Image black = shaded(12, 60, kBlackOff, juce::Colours::navy);
    // Overwrites the flat pictures from SetUp and has to come before the build that loads them.
    // The pressed pictures stay flat.
    ASSERT_TRUE(WritePng(mFolder / "white.png", white));
    ASSERT_TRUE(WritePng(mFolder / "black.png", black));
    SoftKeyboard& keyboard = BuildKeyboard(290);
    mModel.SetFromHost(kFirst + 4, 1.0f);
    // Neither width divides evenly by 15 white keys (290 / 15 = 19.33), so the spans are rounded
    // and the pictures are really stretched.
    for (const int width : {290, 331})
        for (const float scale : {1.0f, 2.0f})
        {
            SCOPED_TRACE(std::to_string(width) + " at " + std::to_string(scale));
            // The same keyboard is resized, not rebuilt, so pictures kept from the earlier width
            // would show up as differing pixels.
            keyboard.setSize(width, keyboard.getHeight());
            const juce::Image painted = PaintComponent(keyboard, scale);
            juce::Image expected = Canvas(painted.getWidth(), painted.getHeight());
            {
                juce::Graphics g(expected);
                // The scale goes into the transform, so the spans can be used in the keyboard's
                // own units at 2x as well.
                g.addTransform(juce::AffineTransform::scale(scale));
                const auto& spans = keyboard.GetKeySpans();
                // White keys first and black ones second, as the black keys have to cover the
                // edges of their neighbours.
                for (const bool blackKeys : {false, true})
                    for (std::size_t i = 0; i < spans.size(); ++i)
                    {
                        if (SoftKeyboard::IsBlackNote(48 + static_cast<int>(i)) != blackKeys)
                            continue;
                        // Key 4, E, was set to 1 above and takes the pressed colour.
                        const juce::Image& picture =
                            blackKeys ? black : (i == 4 ? Filled(20, 100, kWhiteOn) : white);
                        g.drawImage(picture, spans[i].mStart, 0, spans[i].mEnd - spans[i].mStart,
                                    blackKeys ? keyboard.GetBlackKeyHeight() : 100, 0, 0,
                                    picture.getWidth(), picture.getHeight());
                    }
            }
            // Counting first gives one failure with the number of wrong pixels instead of one for
            // each.
            int differing = 0;
            for (int y = 0; y < painted.getHeight(); ++y)
                for (int x = 0; x < painted.getWidth(); ++x)
                    if (!ColourNear(painted.getPixelAt(x, y), expected.getPixelAt(x, y)))
                        ++differing;
            EXPECT_EQ(differing, 0);
        }
}

TEST_F(SoftKeyboardTest, DescriptionErrors)
{
    // The second description names no pictures either, yet its bad key count is what gets
    // reported. In the third, one missing picture is enough to stop the build.
    ExpectBuildErrors({
        {R"(<soft-keyboard title="K" param="100" first-midi-note="48" white-margin="0"/>)",
         "Attribute (nb-keys) required not defined"},
        {R"(<soft-keyboard title="K" param="100" nb-keys="x" first-midi-note="48"/>)",
         "invalid stoi argument"},
        {R"(<soft-keyboard title="K" param="100" nb-keys="2" first-midi-note="48"
             white-released="none.png" white-pressed="white_on.png" black-released="black.png"
             black-pressed="black_on.png" white-margin="0"/>)",
         "Can't find image none.png for soft-keyboard K"},
    });
}

}  // namespace
