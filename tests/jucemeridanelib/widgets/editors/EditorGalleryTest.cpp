// The editor widget gallery (gallery/EditorGallery.xml) built through the skin builder over
// test parameters: every editor is made, a person drags one point of each with the mouse, each
// value gesture is one edit bracket per parameter, and the gallery is painted at scales 1 and 2
// into build/screenshots/.

#include "jucemeridanelib/widgets/controls/ParamLabel.h"
#include "jucemeridanelib/widgets/controls/Spinner.h"
#include "jucemeridanelib/widgets/displays/EffectScreens.h"
#include "jucemeridanelib/widgets/displays/GraduationComponent.h"
#include "jucemeridanelib/widgets/displays/MatrixLine.h"
#include "jucemeridanelib/widgets/displays/ParamEQ.h"
#include "jucemeridanelib/widgets/displays/TimeRuler.h"
#include "jucemeridanelib/widgets/displays/VoiceModulator.h"
#include "jucemeridanelib/widgets/displays/Waveforms.h"
#include "jucemeridanelib/widgets/editors/ADSREnvelope.h"
#include "jucemeridanelib/widgets/editors/BasicCurveEditor.h"
#include "jucemeridanelib/widgets/editors/BrowsableVelocityEditor.h"
#include "jucemeridanelib/widgets/editors/CurveEditor.h"
#include "jucemeridanelib/widgets/editors/CurveSmallView.h"
#include "jucemeridanelib/widgets/editors/EnvelopeEditor.h"
#include "jucemeridanelib/widgets/editors/EnvelopeMixer.h"
#include "jucemeridanelib/widgets/editors/ModulationCurve.h"
#include "jucemeridanelib/widgets/editors/MultiPointEnvelopEditor.h"
#include "jucemeridanelib/widgets/editors/NoteCurveEditor.h"
#include "jucemeridanelib/widgets/pads/Histogram.h"
#include "jucemeridanelib/widgets/pads/Joystick.h"
#include "jucemeridanelib/widgets/pads/RangeSelector.h"
#include "jucemeridanelib/widgets/pads/StepSequencer.h"
#include "jucemeridanelib/widgets/pads/VocalFilterComponentXY.h"
#include "jucemeridanelib/widgets/pads/XYParameterPin.h"

#include "jucemeridanelib/widgets/tooltips/MessageManager.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"
#include "jucemeridanelib/widgets/support/LearnModeSupport.h"
#include "jucemeridanelib/widgets/support/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;

// Packs x and then y as four-byte floats, least significant byte first. The shifts work on the
// value, so the result is the same on any host: 1.0f has the bits 0x3F800000 and becomes 00 00 80
// 3F.
std::vector<char> PointBytes(float x, float y)
{
    std::vector<char> bytes(8);
    const float values[2] = {x, y};
    for (int k = 0; k < 2; ++k)
    {
        std::uint32_t bits = 0;
        // Copying the bytes reads the float's bit pattern without breaking the aliasing rules, as
        // a pointer cast would.
        std::memcpy(&bits, &values[k], 4);
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(4 * k + i)] = static_cast<char>(bits >> (8 * i));
    }
    return bytes;
}

// Supplies what the gallery skin is built over: parameters, pictures and the skin text. Each test
// calls AddParameters, WritePointImages and WriteJoystickStrip before Build, so that the
// parameters and files are there when the widgets are made.
class EditorGalleryTest : public WidgetBuilderTest
{
protected:
    // Fills the model in blocks of ids that do not overlap. Names repeat within a block, and
    // "Phase" is used for both 8 and 3051, so the id is what tells parameters apart. A new
    // parameter needs an id outside the blocks used here.
    void AddParameters()
    {
        const float adsr[] = {0.4f, 0.9f, 0.5f, 0.6f, 0.7f, 0.2f, 0.1f};
        for (int i = 0; i < 7; ++i)
            mModel.AddContinuous(static_cast<ParamId>(i + 1), "Adsr" + std::to_string(i), adsr[i]);
        mModel.AddDiscrete(8, "Phase", 6, 3);
        mModel.AddContinuous(9, "Position", 0.4f);
        // Four points with x rising from 0 to 1, each stored as one eight-byte data parameter, ids
        // 20 to 23.
        const float xs[] = {0.0f, 0.3f, 0.6f, 1.0f};
        const float ys[] = {0.2f, 0.9f, 0.6f, 0.1f};
        for (int i = 0; i < 4; ++i)
            mModel.AddData(static_cast<ParamId>(20 + i), "Mpe", PointBytes(xs[i], ys[i]));
        // One value fewer than the points above, as four points have three gaps between them.
        const float tensions[] = {-4.0f, 0.0f, 6.0f};
        for (int i = 0; i < 3; ++i)
            mModel.AddContinuous(static_cast<ParamId>(24 + i), "Tension", tensions[i]);
        mModel.AddContinuous(31, "Last", 1.0f);
        mModel.AddContinuous(40, "Run", 1.0f);
        const float env[] = {0.1f, 0.3f, 1.0f, 0.4f, 0.7f, 0.3f, 0.7f, 0.6f, 0.0f, 0.5f, 0.0f};
        for (int i = 0; i < 11; ++i)
            mModel.AddContinuous(static_cast<ParamId>(101 + i), "Env", env[i]);
        // Ten values for fourteen parameters: the condition in the loop keeps the index inside the
        // array and gives ids 211 to 214 the value 0.
        const float mix[] = {0.1f, 0.1f, 0.2f, 0.7f, 0.5f, 0.5f, 0.8f, 0.3f, 0.9f, 0.9f};
        for (int i = 0; i < 14; ++i)
            mModel.AddContinuous(static_cast<ParamId>(201 + i), "Mix", i < 10 ? mix[i] : 0.0f);
        // Entry n has the id 1000 + n; the first test sets 1060 to light one note.
        for (int i = 0; i < 128; ++i)
            mModel.AddContinuous(static_cast<ParamId>(1000 + i), "Note");
        // Both start without data. The first test expects 2001 to hold 512 bytes after its clicks.
        mModel.AddData(2000, "NoteGui");
        mModel.AddData(2001, "NoteCurve");
        const float mod[] = {0.1f, 0.2f, 0.9f, 0.8f};
        for (int i = 0; i < 4; ++i)
            mModel.AddContinuous(static_cast<ParamId>(301 + i), "Mod", mod[i]);
        const float xy[] = {0.3f, 0.7f, 0.6f, 0.4f, 0.2f, 0.8f};
        for (int i = 0; i < 6; ++i)
            mModel.AddContinuous(static_cast<ParamId>(401 + i), "XY", xy[i]);
        // A sine of amplitude 0.8 in steps of 0.1 radians; 128 samples cover about two periods and
        // stay within -0.8 and 0.8.
        std::vector<float> curve(128);
        for (std::size_t i = 0; i < curve.size(); ++i)
            curve[i] = 0.8f * std::sin(static_cast<float>(i) * 0.1f);
        // 128 floats, of which the copy below fills the first four; the rest stay 0.
        std::vector<float> trails(32 * 4, 0.0f);
        const float voice[] = {90.0f, 86.0f, 83.0f, 80.0f};
        std::copy(std::begin(voice), std::end(voice), trails.begin());
        // Copies the floats as they lie in memory, so the byte order is the host's, unlike
        // PointBytes, which fixes it.
        auto bytes = [](const std::vector<float>& values) {
            std::vector<char> data(values.size() * sizeof(float));
            std::memcpy(data.data(), values.data(), data.size());
            return data;
        };
        mModel.AddData(410, "Curve", bytes(curve));
        mModel.AddData(411, "Remanence", bytes(trails));
        mModel.AddDiscrete(412, "Quantization", 8, 0);
        for (int i = 0; i < 16; ++i)
            mModel.AddContinuous(static_cast<ParamId>(420 + i), "Harmonic");
        // Eight values for 26 parameters. Index 8 (id 508) gets 0.3, index 25 (id 525) gets 0.8
        // and the others past the array get 0.
        const float steps[] = {0.9f, 0.3f, 0.6f, 0.5f, 0.1f, 0.8f, 0.7f, 0.4f};
        for (int i = 0; i < 26; ++i)
            mModel.AddContinuous(static_cast<ParamId>(500 + i), "Step",
                                 i < 8 ? steps[i] : (i == 8 ? 0.3f : (i == 25 ? 0.8f : 0.0f)));
        // Read in pairs these are (0, 0), (0.3, 0.15), (0.6, 0.55) and (1, 1), rising in both
        // coordinates.
        const float velocityCurve[] = {0.0f, 0.0f, 0.3f, 0.15f, 0.6f, 0.55f, 1.0f, 1.0f};
        for (int i = 0; i < 8; ++i)
            mModel.AddContinuous(static_cast<ParamId>(601 + i), "VelocityPin", velocityCurve[i]);
        for (int i = 0; i < 128; ++i)
            mModel.AddContinuous(static_cast<ParamId>(4000 + i), "Velocity");
        mModel.AddContinuous(530, "RangeStart", 0.25f);
        mModel.AddContinuous(531, "RangeStop", 0.6f);
        // The two rows hold values above 1, unlike the other continuous parameters here. The first
        // test toggles a cell of row 1 and expects 5.0 to become 1.0.
        mModel.AddContinuous(3000, "Row1", 5.0f);
        mModel.AddContinuous(3001, "Row2", 12.0f);
        const float displays[] = {0.6f, 0.7f, 0.6f, 0.3f, 0.6f, 0.8f, 0.6f};
        for (int i = 0; i < 7; ++i)
            mModel.AddContinuous(static_cast<ParamId>(3010 + i), "Display", displays[i]);
        mModel.AddContinuous(3020, "Coarse", 0.75f);
        mModel.AddContinuous(3021, "Voices", 0.0f);
        // Index 4 is id 3034 and starts at 0.3, the value that the equaliser drag in the first
        // test has to exceed.
        const float eq[] = {0.2f, 0.7f, 1.0f, 0.35f, 0.3f, 0.4f, 1.0f,
                            0.6f, 0.8f, 0.6f, 1.0f,  0.8f, 0.4f, 0.0f};
        for (int i = 0; i < 14; ++i)
            mModel.AddContinuous(static_cast<ParamId>(3030 + i), "Eq", eq[i]);
        mModel.AddContinuous(3050, "WaveForm", 0.5f);
        mModel.AddContinuous(3051, "Phase", 0.0f);
        WritePng(mFolder / "gallery/cellOn.png", Filled(28, 28, juce::Colour(0xFFE04040)));
        WritePng(mFolder / "gallery/cellOff.png", Filled(28, 28, juce::Colour(0xFF30363E)));
    }
    // The joystick's strip: 25 frames of a dot moving over a 5 x 5 grid.
    void WriteJoystickStrip()
    {
        // The frames are stacked downwards, so frame f starts at y = 40 * f. The column is f % 5
        // and the row f / 5: frame 7 is column 2, row 1, with its dot at x = 4 + 14 = 18 and y =
        // 280 + 4 + 7 = 291.
        juce::Image strip = Canvas(40, 40 * 25);
        {
            // The inner block ends the Graphics object before the image is written, so the drawing
            // is complete by then.
            juce::Graphics g(strip);
            for (int frame = 0; frame < 25; ++frame)
            {
                g.setColour(juce::Colour(0xFF2A2F37u));
                g.fillEllipse(2.0f, static_cast<float>(40 * frame) + 2.0f, 36.0f, 36.0f);
                g.setColour(juce::Colour(0xFF4FC3F7u));
                g.fillEllipse(static_cast<float>(4 + 7 * (frame % 5)),
                              static_cast<float>(40 * frame + 4 + 7 * (frame / 5)), 12.0f, 12.0f);
            }
        }
        // A fatal assertion leaves only this function, which must therefore return void; the
        // calling test goes on to its next line.
        ASSERT_TRUE(WritePng(mFolder / "gallery/joy_25.png", strip));
    }
    // The mixer's point pictures, drawn here: a ring, filled while dragged.
    void WritePointImages()
    {
        // Writes ten files, mix0Off.png to mix4On.png. The hue is k / 5 and stops at 0.8, because
        // a hue of 1.0 would be the same red as 0.
        for (int k = 0; k < 5; ++k)
            for (int on = 0; on < 2; ++on)
            {
                juce::Image image = Canvas(20, 20);
                {
                    juce::Graphics g(image);
                    g.setColour(
                        juce::Colour::fromHSV(static_cast<float>(k) / 5.0f, 0.6f, 1.0f, 1.0f));
                    g.drawEllipse(3.0f, 3.0f, 14.0f, 14.0f, 2.0f);
                    // The disc shares the ring's centre (10, 10): 6 + 8 / 2 and 3 + 14 / 2. Its
                    // radius of 4 leaves a gap inside the ring.
                    if (on == 1)
                        g.fillEllipse(6.0f, 6.0f, 8.0f, 8.0f);
                }
                ASSERT_TRUE(WritePng(mFolder / ("gallery/mix" + std::to_string(k) +
                                                (on == 1 ? "On" : "Off") + ".png"),
                                     image));
            }
    }
    // Reads the skin from the source tree, so changes to the XML take effect without a rebuild. If
    // the file cannot be opened the result is an empty string.
    std::string GallerySkin() const
    {
        std::ifstream in(std::string(TARNIX_SOURCE_DIR) +
                         "/tests/jucemeridanelib/widgets/gallery/EditorGallery.xml");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Goes through the gallery in a fixed order: build, fetch each widget by title, drag or click it,
// then paint the result. The gestures share one model and one log, so an edit left in the log by
// one step would be counted in the next step's bracket check.
TEST_F(EditorGalleryTest, EveryEditorBuildsTakesAGestureAndPaints)
{
    AddParameters();
    WritePointImages();
    WriteJoystickStrip();
    ASSERT_TRUE(Build(GallerySkin())) << LogText();
    auto* adsr = Get<ADSREnvelope>("GalleryAdsr");
    auto* mpe = Get<MultiPointEnvelopEditor>("GalleryMpe");
    auto* env = Get<EnvelopeEditor>("GalleryEnv");
    auto* mix = Get<EnvelopeMixer>("GalleryMix");
    auto* notes = Get<NoteCurveEditor>("GalleryNotes");
    auto* mod = Get<ModulationCurve>("GalleryMod");
    // Fatal, because the pointers are used straight away and Get may have found no widget of that
    // title and type.
    ASSERT_TRUE(adsr && mpe && env && mix && notes && mod);
    adsr->CallSlot<void(int, int)>("adsrenvelope_status", 0, 3);
    ASSERT_EQ(adsr->GetStatus(), 3);

    // One gesture on each editor, as a person makes it.
    mModel.TakeLog();
    // The coordinates are those of the envelope point, not of the editor: the pointer moves by
    // (18, -12).
    Drag(adsr->GetPoint(3), {32.0f, 32.0f}, {{50.0f, 20.0f}});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    Drag(mpe->GetSegment(0), {11.0f, 17.0f}, {{11.0f, 40.0f}});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    // The press position is worked out from the model, so it lands on the point wherever the
    // parameter values put it.
    const juce::Point<int> envPoint = env->ModelToPixel(env->GetPoint(3));
    Drag(*env, envPoint.toFloat(), {envPoint.toFloat() + juce::Point<float>(20.0f, 15.0f)});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    const juce::Point<int> mixPoint = mix->ModelToPixel(mix->GetPoint(3));
    Drag(*mix, mixPoint.toFloat(), {mixPoint.toFloat() + juce::Point<float>(15.0f, -10.0f)});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    Click(*notes, {127.0f, 50.0f});
    Click(*notes, {320.0f, 160.0f});
    EXPECT_EQ(notes->GetNbPoints(), 4);
    // 512 bytes are 128 four-byte floats, one for each of the 128 "Note" parameters.
    EXPECT_EQ(mModel.mParams[2001].mData.size(), 512u);
    // The two clicks wrote to the log as well; they are dropped before the next bracket check.
    mModel.TakeLog();
    const juce::Point<int> control = mod->ModelToPixel(mod->GetPoint(2));
    Drag(*mod, control.toFloat(), {control.toFloat() + juce::Point<float>(30.0f, 40.0f)});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    auto* joystick = Get<Joystick>("GalleryJoystick");
    auto* vocal = Get<VocalFilterComponentXY>("GalleryVocal");
    auto* vowel = Get<XYParameterPin>("GalleryVowel");
    auto* curve = Get<CurveEditor>("GalleryCurve");
    ASSERT_TRUE(joystick && vocal && vowel && curve && Get<CurveSmallView>("GalleryCurveView"));
    Drag(*joystick, {50.0f, 50.0f}, {{70.0f, 30.0f}});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    auto* steps = Get<StepSequencer>("GallerySteps");
    ASSERT_NE(steps, nullptr);
    Drag(*steps, {100.0f, 20.0f}, {{150.0f, 40.0f}});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    auto* range = Get<RangeSelector>("GalleryRange");
    ASSERT_NE(range, nullptr);
    // Starts on the handle of parameter 531, whose position follows from its value of 0.6.
    Drag(*range, {range->ValueToPosition(531), 20.0f}, {{250.0f, 20.0f}});
    // Pixel 250 becomes 250 / 299, about 0.836: the position is divided by 299, so the value 1.0
    // lies at pixel 299.
    EXPECT_NEAR(mModel.mParams[531].mValue, 250.0f / 299.0f, 1e-4f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    mRoot->setVisible(true);
    Drag(*vocal, {100.0f, 75.0f}, {{60.0f, 50.0f}});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    // A pin is dragged in its own coordinates, so a target such as y = -10 simply lies above it.
    Drag(*vowel, {8.0f, 8.0f}, {{30.0f, -10.0f}});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    curve->CallSlot<void(int)>("SetActive", CurveEditor::kExponential);
    Drag(*curve, {220.0f, 75.0f}, {{300.0f, 20.0f}, {380.0f, 10.0f}});
    // The history is checked here instead of the log: after a drag with two moves it holds two
    // entries.
    EXPECT_EQ(curve->GetUndoHistory().size(), 2u);
    auto* histogram = Get<Histogram>("GalleryHistogram");
    ASSERT_NE(histogram, nullptr);
    // The slot sets the harmonics before the drag. Its edits are dropped from the log, so the
    // check below covers the mouse gesture only.
    histogram->CallSlot<void()>("SawtoothHarmonics");
    mModel.TakeLog();
    Drag(*histogram, {250.0f, 100.0f}, {{270.0f, 60.0f}, {300.0f, 30.0f}});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));

    auto* velocity = Get<VelocityCurveEditor>("GalleryVelocity Editor");
    ASSERT_TRUE(velocity != nullptr && Get<BrowsableVelocityEditor>("GalleryVelocity"));
    Drag(*Get<XYParameterPin>("GalleryVelocityPin2"), {4.0f, 4.0f}, {{10.0f, -6.0f}});
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    // Id 4064 is entry 64 of the 128 "Velocity" parameters, changed from the host side so that the
    // painted picture includes it.
    mModel.SetFromHost(4064, 0.5f);

    // The small displays: a matrix cell toggled in one bracket, the coarse readout.
    auto* row = Get<MatrixLine>("GalleryMatrixRow1");
    ASSERT_TRUE(row && Get<DistortionScreen>("GalleryDistortion") &&
                Get<ReverbScreen>("GalleryReverb") && Get<GalaxyScreen>("GalleryGalaxy") &&
                Get<TimeRuler>("GalleryRuler") && Get<GraduationComponent>("GalleryScale") &&
                Get<Spinner>("GallerySpinner") && Get<VoiceModulator>("GalleryVoices") &&
                Get<ParamEQ>("GalleryEq") && Get<WaveformDisplay>("GalleryShape") &&
                Get<WaveformViewer>("GalleryFiles"));
    mModel.TakeLog();
    Click(*row, {75.0f, 14.0f});
    // The row started at 5.0; toggling the cell at x = 75 takes it down by 4 to exactly 1.0.
    EXPECT_EQ(mModel.mParams[3000].mValue, 1.0f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    // The label's text is made from parameter 3020, which AddParameters set to 0.75.
    EXPECT_EQ(Get<ParamLabel>("GalleryCoarse")->GetText(), "6 st");
    // The equaliser's band 2 pin dragged up: frequency and gain in one bracket each.
    auto* eq = Get<ParamEQ>("GalleryEq");
    mModel.TakeLog();
    // Both positions are worked out before the drag starts, so the target is 10 pixels right of
    // and 15 above where the pin stood, even though the pin moves meanwhile.
    Drag(*eq, eq->PinPosition(2), {eq->PinPosition(2).translated(10.0f, -15.0f)});
    EXPECT_GT(mModel.mParams[3034].mValue, 0.3f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    // Follows from parameter 3050, which is 0.5.
    EXPECT_EQ(Get<WaveformDisplay>("GalleryShape")->GetWaveform(), 2);
    // The file viewer over three generated files, the second chosen.
    const juce::File waves(juce::String(mFolder / "gallery/waves"));
    ASSERT_TRUE(waves.createDirectory());
    // The second argument runs 0.2, 0.4, 0.6, and the last one is true for the middle file only,
    // so the three files differ.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WriteTestWave(waves.getChildFile("wave" + juce::String(i) + ".wav"),
                                  0.2 + 0.2 * i, i == 1));
    auto* files = Get<WaveformViewer>("GalleryFiles");
    files->CallSlot<void(const std::string&)>("FileChanged", waves.getFullPathName().toStdString());
    // The wait has to come before the count: the files need not be loaded yet when the slot
    // returns.
    PumpUntilLoaded(*files);
    // Fatal, as the next step takes the waveform at index 1.
    ASSERT_EQ(files->GetNbWaveforms(), 3);
    files->GetWaveform(1).mouseDoubleClick(MouseEventAt(files->GetWaveform(1), {2.0f, 2.0f}));
    EXPECT_EQ(files->GetSelected(), 1);
    mModel.SetFromHost(3013, 0.2f);
    mModel.SetFromHost(3014, 0.9f);

    // A live picture: the cursor running, a note lit, a segment highlighted.
    for (int tick = 0; tick < 30; ++tick)
        mpe->timerCallback();
    // Entry 60 of the "Note" block. These last changes are made just before painting so that they
    // show in the pictures.
    mModel.SetFromHost(1060, 1.0f);
    mix->CallSlot<void()>("segment-2-hl");
    mpe->mouseMove(MouseEventAt(*mpe, {100.0f, 60.0f}));
    for (float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(*mRoot, scale);
        // The scale is turned into an integer for the name, giving editor_gallery_1x.png and
        // editor_gallery_2x.png.
        const std::string path = std::string(TARNIX_BINARY_DIR) + "/screenshots/editor_gallery_" +
                                 std::to_string(static_cast<int>(scale)) + "x.png";
        EXPECT_TRUE(WritePng(path, image)) << path;
        // The editors painted over the dark background.
        EXPECT_GT(CountPixels(image, image.getBounds(),
                              [](juce::Colour c) { return c.getBrightness() > 0.6f; }),
                  1000)
            << scale;
    }
}

// Parameter help: every parameter-bound widget of the gallery, and the standard controls beside
// them, hovered with a message manager in the skin. The widgets that take part in parameter help
// show their parameter's name and value in the help line; the others leave it empty.
TEST_F(EditorGalleryTest, HoveringAParameterWidgetFillsTheHelpLine)
{
    // Element -> whether its widget shows parameter help.
    const std::map<std::string, bool> kHelp = {
        {"adsrenvelope", false},
        {"multipointenvelopeditor", false},
        {"envelopeeditor", true},
        {"envelopemixer", true},
        {"notecurveeditor", false},
        {"modulation-curve", true},
        {"curve-editor", true},
        {"curve-small-view", true},
        {"histogram", true},
        {"step-sequencer", true},
        {"rangeselector", false},
        {"joystick", true},
        {"vocalfilter", true},
        // A pin names its own parameter while the pointer is over it, as its pad does.
        {"xyparameterpin", true},
        {"velocitycurveeditor", false},
        {"matrixline", true},
        {"distortion-screen", true},
        {"reverb-screen", true},
        {"galaxy-screen", true},
        {"param-label", true},
        {"voicemodulator", false},
        {"param-eq", true},
        {"waveformdisplay", false},
        {"buttoncontrolled", true},
        {"circularbutton", true},
        {"combobox", true},
        {"paramtext", false},
        {"cpumeter", true},
        {"statusbar", true},
    };
    AddParameters();
    WritePointImages();
    WriteJoystickStrip();
    // Adds the standard controls to the gallery, below its own widgets, so that their rows of the
    // table are tried too. They reuse the parameters 8 and 3020 from AddParameters.
    const std::string controls =
        R"(<buttoncontrolled title="HelpButton" param="3020" x="10" y="880" w="40" h="20"
                             bg-color="FF202020"/>
           <circularbutton title="HelpCircular" param="8" x="60" y="880" w="40" h="20"
                           bg-color="FF202020"/>
           <combobox title="HelpCombo" param="8" x="110" y="880" w="60" h="20"/>
           <paramtext title="HelpText" param="3020" x="180" y="880" w="60" h="20"/>
           <cpumeter title="HelpCpu" param="3020" x="250" y="880" w="93" h="20"/>
           <statusbar title="HelpStatus" param="3020" x="350" y="880" w="200" h="12"/>)";
    std::string skin = GallerySkin();
    // Searching from the end finds the last closing tag, so the controls become the last children
    // of the component list.
    skin.insert(skin.rfind("</components>"), controls);
    // The position is looked up after the first insertion, so the shifted text does no harm. The
    // message manager goes in front of the component list, in a section of its own.
    skin.insert(skin.find("<components"),
                R"(<sharedcomponents><messagemanager x="10" y="900" w="400" h="30"
                       font="texgyreadventor-regular.otf" fontsize="15" text-color="FFE0E0E0"
                       bg-color="FF202020"/></sharedcomponents>)");
    ASSERT_TRUE(Build(skin)) << LogText();
    auto* manager =
        dynamic_cast<MessageManager*>(Component(DeclarativeUI::UIBuilder::kMessageManagerName));
    // The cast gives null both when the manager was not built and when that name belongs to
    // another type; the loop below needs it.
    ASSERT_NE(manager, nullptr);

    std::map<std::string, std::string> elementOf;
    // Matches only elements whose first attribute is the title: <combobox title="HelpCombo" gives
    // HelpCombo -> combobox. The raw string has its own delimiter because the pattern itself
    // contains a bracket followed by a quote, which would end a plain one.
    const std::regex element(R"re(<([A-Za-z0-9_-]+)\s+title="([^"]+)")re");
    // The default-constructed iterator declared alongside marks the end of the matches.
    for (std::sregex_iterator it(skin.begin(), skin.end(), element), end; it != end; ++it)
        elementOf[(*it)[2]] = (*it)[1];
    // Collects the elements that were really tried; the loop at the end compares it with the
    // table.
    std::set<std::string> seen;
    for (const auto& [title, component] : mBuilder->GetComponents())
    {
        // Passes over components without parameter binding, and over those whose title is not in
        // the skin text, such as parts that a widget makes for itself.
        if (dynamic_cast<DeclarativeUI::IViewControlled*>(component) == nullptr ||
            elementOf.count(title) == 0)
            continue;
        const std::string& type = elementOf[title];
        SCOPED_TRACE(type + " " + title);
        const auto expected = kHelp.find(type);
        // A new parameter widget in the gallery must get a row in kHelp or the test stops here.
        // Being fatal, it also protects the use of the iterator below.
        ASSERT_NE(expected, kHelp.end()) << "a parameter widget missing from the table";
        seen.insert(type);
        const juce::Point<float> inside(2.0f, 2.0f);
        component->mouseEnter(MouseEventAt(*component, inside));
        DeclarativeUI::SmartComponent& line = manager->GetNotification();
        // Checks both ways: a widget marked false must leave the line hidden.
        EXPECT_EQ(line.isVisible(), expected->second);
        if (expected->second)
        {
            EXPECT_FALSE(line.GetText().empty());
        }
        // The exit lies outside the widget. The line must be hidden again after it, which also
        // gives the next widget a clean start.
        component->mouseExit(MouseEventAt(*component, {-50.0f, -50.0f}));
        EXPECT_FALSE(line.isVisible());
    }
    // The reverse check: a row whose element never turned up would otherwise pass without being
    // tested, whether it is marked true or false.
    for (const auto& [type, help] : kHelp)
        EXPECT_EQ(seen.count(type), 1u) << type << " was not built by the gallery";
}

// The envelope editor, the envelope mixer, the modulation curve, the equaliser and the three
// effect screens tell their listeners of a click when the button goes down, not when it comes
// up.
TEST_F(EditorGalleryTest, EditorsAndScreensReportClicksOnThePress)
{
    AddParameters();
    WritePointImages();
    WriteJoystickStrip();
    ASSERT_TRUE(Build(GallerySkin())) << LogText();
    for (const char* title : {"GalleryEnv", "GalleryMix", "GalleryMod", "GalleryEq",
                              "GalleryDistortion", "GalleryReverb", "GalleryGalaxy"})
    {
        SCOPED_TRACE(title);
        DeclarativeUI::SmartComponent* widget = Component(title);
        ASSERT_NE(widget, nullptr);
        // A fresh journal for each widget, declared before the listener that writes to it so that
        // it outlives that listener.
        std::vector<std::string> journal;
        RecordingListener listener("L", journal);
        widget->AddListener(&listener);
        // The middle of the widget, worked out from its size, so the test does not depend on the
        // gallery's layout.
        const juce::Point<float> at(static_cast<float>(widget->getWidth()) * 0.5f,
                                    static_cast<float>(widget->getHeight()) * 0.5f);
        widget->mouseDown(MouseEventAt(*widget, at, kLeftButton));
        // Counts anew at each call. Only the click lines of this title count, so other events in
        // the journal do not disturb the result.
        const auto clicks = [&] {
            return std::count(journal.begin(), journal.end(), "clicked:" + std::string(title));
        };
        EXPECT_EQ(clicks(), 1) << ::testing::PrintToString(journal);
        // The release carries no button and the same position as the press. The count has to stay
        // at 1, which rules out a second report on the way up.
        widget->mouseUp(MouseEventAt(*widget, at, {}, at));
        EXPECT_EQ(clicks(), 1) << ::testing::PrintToString(journal);
        // The listener ends with this round of the loop, while the widget lives on.
        widget->RemoveListener(&listener);
    }
}

// MIDI learn over every learnable widget of the gallery and the standard controls beside it
// (LearnModeSupport.h): gestures change no parameter while learning. The table lists every
// element whose widget takes part in MIDI learn.
TEST_F(EditorGalleryTest, EveryLearnableWidgetIgnoresValueGesturesWhileLearning)
{
    // Element names, not titles. The vumeter added further down is bound to a parameter but is not
    // listed, so the set is also tried against a widget that takes no part.
    const std::set<std::string> kLearnable = {
        "adsrenvelope",
        "multipointenvelopeditor",
        "envelopeeditor",
        "envelopemixer",
        "notecurveeditor",
        "modulation-curve",
        "curve-editor",
        "curve-small-view",
        "histogram",
        "step-sequencer",
        "rangeselector",
        "joystick",
        "vocalfilter",
        "xyparameterpin",
        "matrixline",
        "knob",
        "fader",
        "double_knob",
        "double_fader",
        "hoverable_knob",
        "buttoncontrolled",
        "circularbutton",
        "combobox",
    };
    AddParameters();
    WritePointImages();
    // The hoverable knob added below uses this strip for both of its pictures, with the same 25
    // frames.
    WriteJoystickStrip();
    // Defaults away from the values: a reset would show.
    mModel.AddContinuous(3060, "Knob", 0.9f).mDefault = 0.25f;
    mModel.AddContinuous(3061, "Second", 0.9f).mDefault = 0.5f;
    // Must come after the last parameter is added, since it reaches only those already in the
    // model.
    for (auto& [id, parameter] : mModel.mParams)
        parameter.mMidiAssignable = true;
    // Shared by the four knobs and faders that draw a vertical bar. The leading space keeps it
    // apart from the attribute before it.
    const std::string colours = R"( bg-color="FF202020" fg-color="FFE08020")";
    const std::string controls =
        R"(<knob title="LearnKnob" param="3060" x="10" y="880" w="30" h="30" style="kVerticalBar")" +
        colours + R"(/>
           <fader title="LearnFader" param="3060" x="50" y="880" w="20" h="40" style="kVerticalBar")" +
        colours + R"(/>
           <double_knob title="LearnDoubleKnob" x="80" y="880" w="30" h="30" style="kVerticalBar")" +
        colours + R"(><multiple_params param="3060"/><multiple_params param="3061"/></double_knob>
           <double_fader title="LearnDoubleFader" x="120" y="880" w="20" h="40" style="kVerticalBar")" +
        colours + R"(><multiple_params param="3060"/><multiple_params param="3061"/></double_fader>
           <hoverable_knob title="LearnHoverable" param="3060" x="150" y="880" w="40" h="40"
                           image="gallery/joy_25.png" hover-image="gallery/joy_25.png"
                           image-nb="25"/>
           <buttoncontrolled title="LearnButton" param="3020" x="190" y="880" w="40" h="20"
                             bg-color="FF202020"/>
           <circularbutton title="LearnCircular" param="8" x="240" y="880" w="40" h="20"
                           bg-color="FF202020"/>
           <combobox title="LearnCombo" param="8" x="290" y="880" w="60" h="20"/>
           <vumeter title="LearnMeter" param="3060" x="360" y="880" w="10" h="40"/>)";
    std::string skin = GallerySkin();
    skin.insert(skin.rfind("</components>"), controls);
    ASSERT_TRUE(Build(skin)) << LogText();
    // The components are keyed by title while kLearnable holds element names; the skin text
    // contains both and so can tie one to the other.
    TryWidgetsWhileLearning(mBuilder->GetComponents(), mModel, skin, kLearnable);
}

}  // namespace
}  // namespace TarnixTest
