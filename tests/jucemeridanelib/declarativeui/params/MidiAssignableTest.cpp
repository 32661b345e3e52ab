// The MIDI-learn face of a bound parameter: which modes reach which parameters, the overlay a
// widget paints in each, and the label of the assigned controller.

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/params/MidiAssignable.h"

#include "jucemeridanelib/Midi/MidiTestSupport.h"
#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

namespace {

// Puts a MidiAssignable into its modes and checks the two things a user would see: the overlay it
// asks for while painting, and the label it adds to its owner. The capabilities are set on the
// fake parameter under this id first, then a controller is created for it, and Init joins MIDI
// manager, owner and controller. Modes are switched after that. An assigned controller number is
// stored in the MIDI manager and then announced through SetAssignedCC, which is given just the
// parameter id.
constexpr ParamId kCutoff = 7;

// What a widget of 20 x 20 pixels paints: the overlay filled over its middle after the
// painter's call (when it asks for one), on a transparent image.
struct Painted
{
    bool mOverlay = false;
    // Sampled at (10, 10), inside the filled square, which covers 5 to 14 both ways.
    juce::Colour mMiddle;
    // Sampled at (1, 10), left of the filled square, so colour found here was drawn by
    // PaintMidiAssignState itself, as the outline is.
    juce::Colour mEdge;
};

// PaintMidiAssignState leaves the overlay colour set on the graphics context and returns whether
// to use it; the filling is up to the caller. The fill must therefore follow the call on the same
// context.
Painted Paint(MidiAssignable& assignable)
{
    // The last argument clears the image, so a pixel nobody painted has alpha 0.
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    Painted painted;
    {
        // The inner scope destroys the context before the pixels are read, so drawing that a
        // backend holds back has reached the image.
        juce::Graphics g(image);
        painted.mOverlay = assignable.PaintMidiAssignState(g);
        if (painted.mOverlay)
            g.fillRect(5, 5, 10, 10);
    }
    painted.mMiddle = image.getPixelAt(10, 10);
    painted.mEdge = image.getPixelAt(1, 10);
    return painted;
}

// Same colour at alpha 0.5 (one step of rounding allowed).
bool IsOverlayOf(juce::Colour painted, juce::uint32 argb)
{
    const juce::Colour expected(argb);
    // Pixels are stored with the colour multiplied by alpha, so at half alpha a channel read back
    // can be slightly off. The alpha of argb itself is not compared; 128 is expected whatever it
    // holds.
    return std::abs(painted.getRed() - expected.getRed()) <= 2 &&
           std::abs(painted.getGreen() - expected.getGreen()) <= 2 &&
           std::abs(painted.getBlue() - expected.getBlue()) <= 2 &&
           std::abs(static_cast<int>(painted.getAlpha()) - 128) <= 1;
}

class MidiAssignableTest : public ::testing::Test
{
protected:
    // Same size as the image in Paint, so an outline along the owner's edge falls inside the
    // picture.
    MidiAssignableTest() { mOwner.setBounds(0, 0, 20, 20); }

    // A MidiAssignable of a parameter with these capabilities, initialised on the owner.
    std::unique_ptr<MidiAssignable> Make(bool learnable, bool mappable, bool automatable)
    {
        // Repeated calls reuse the same entry, so all three capabilities are written each time and
        // none is left over from an earlier case.
        TarnixTest::FakeParameter& param = mModel.mParams[kCutoff];
        param.mName = "Cutoff";
        param.mMidiAssignable = learnable;
        param.mMappable = mappable;
        param.mAutomatable = automatable;
        // This destroys the controller of an earlier Make, so an assignable from that call must
        // not be used afterwards. The loop over the cases keeps its assignable inside one
        // iteration.
        mController.reset(mModel.CreateParameterController(kCutoff, &mOwner, nullptr));
        auto assignable = std::make_unique<MidiAssignable>();
        assignable->Init(&mMidi, &mOwner, mController.get());
        return assignable;
    }

    // Declared before mController because members are destroyed in reverse order: the controller
    // has to detach while the model still exists.
    TarnixTest::FakeParameterModel mModel;
    std::unique_ptr<IParameterController> mController;
    TarnixTest::TestMidiManager mMidi;
    SmartComponent mOwner{"Knob"};
};

}  // namespace

TEST_F(MidiAssignableTest, OverlayOfEachModeAndCapability)
{
    using Setup = std::function<void(MidiAssignable&)>;
    struct Case
    {
        const char* what;
        bool learnable, mappable, automatable;
        // Runs after Init, so each case changes modes on an assignable that already has its
        // controller.
        Setup modes;
        bool overlay;
        juce::uint32 colour;  // when overlay
        bool outline;
    };
    const Case cases[] = {
        {"no capability ignores every mode", false, false, false,
         [](MidiAssignable& m) {
             // All three modes are on at once, to show that the missing capabilities alone keep
             // the overlay away.
             m.SetLearning(true);
             m.SetInternalFlagA(true);
             m.SetInternalFlagB(true);
         },
         false, 0, false},
        {"learn, no controller", true, false, false, [](MidiAssignable& m) { m.SetLearning(true); },
         true, MidiAssignable::kLearnColour, false},
        {"map mode, mappable", false, true, false,
         [](MidiAssignable& m) { m.SetInternalFlagA(true); }, true, MidiAssignable::kMappableColour,
         false},
        {"map mode, mappable and selected", false, true, false,
         [](MidiAssignable& m) {
             // Selection changes the colour and also adds the outline, which the unselected case
             // above lacks.
             m.SetInternalFlagA(true);
             m.SetSelectedForLearn(true);
         },
         true, MidiAssignable::kSelectedColour, true},
        {"macro mode, automatable: pending", false, false, true,
         [](MidiAssignable& m) { m.SetInternalFlagB(true); }, true, MidiAssignable::kPendingColour,
         false},
        {"macro mode, automatable: the map target", false, false, true,
         [](MidiAssignable& m) {
             // Matching the target turns the pending colour into the selected one but draws no
             // outline, unlike a selection in map mode.
             m.SetInternalFlagB(true);
             m.SetMatchesInternalTarget(true);
         },
         true, MidiAssignable::kSelectedColour, false},
        {"map mode, automatable, nothing pending: outline only", true, false, true,
         [](MidiAssignable& m) {
             // The parameter is learnable too, but learn mode is off, so that adds no overlay.
             // PaintMidiAssignState returns false here and still draws the outline.
             m.SetInternalFlagA(true);
             m.SetSelectedForLearn(true);
         },
         false, 0, true},
    };
    for (const Case& c : cases)
    {
        auto assignable = Make(c.learnable, c.mappable, c.automatable);
        c.modes(*assignable);
        const Painted painted = Paint(*assignable);
        EXPECT_EQ(c.overlay, painted.mOverlay) << c.what;
        if (c.overlay)
        {
            // Checked only when an overlay is expected, since otherwise nothing was filled and the
            // middle has no colour to compare.
            EXPECT_TRUE(IsOverlayOf(painted.mMiddle, c.colour))
                << c.what << ": " << painted.mMiddle.toDisplayString(true);
        }
        EXPECT_EQ(c.outline, painted.mEdge.getAlpha() > 0) << c.what;
    }
}

TEST_F(MidiAssignableTest, TheControllerLabelFollowsLearnModeAndTheAssignment)
{
    auto assignable = Make(true, false, false);
    SmartComponent* label = assignable->GetLabel();
    // ASSERT ends the test here on null, because the lines below dereference the label.
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("MidiCCLabel", label->GetComponentName());
    EXPECT_EQ(&mOwner, label->getParentComponent());
    EXPECT_FALSE(label->isVisible());
    // The label is a strip 15 high along the bottom: 20 - 15 puts it at y = 5. After the owner
    // grows to 40 x 60 it sits at 45 and is 40 wide, with no call on the assignable.
    EXPECT_EQ(juce::Rectangle<int>(0, 5, 20, 15), label->getBounds());
    mOwner.setSize(40, 60);
    EXPECT_EQ(juce::Rectangle<int>(0, 45, 40, 15), label->getBounds());

    assignable->SetLearning(true);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ("", label->GetText());
    // The look and feel's colours: the plate only under a controller's number.
    const juce::Colour plate(0xE00E1013u);
    Meridane::CSingleton<Meridane::JuceMeridaneLib::AColour>::GetInstance()->SetColour(
        MidiAssignable::kLabelBackgroundColour, plate);
    EXPECT_EQ(label->GetTextColour(), juce::Colours::black);
    EXPECT_EQ(label->GetBackgroundColour().getAlpha(), 0);
    // The assignment must be in the manager before SetAssignedCC, which looks it up by the
    // parameter id.
    mMidi.SetMIDICCAssigned(static_cast<int>(kCutoff), 74, 0);
    assignable->SetAssignedCC(kCutoff);
    // Channels count from 0 in the manager and from 1 on the label, so 74 on channel 0 reads
    // 74[1].
    EXPECT_EQ("74[1]", label->GetText());
    EXPECT_EQ(label->GetBackgroundColour(), plate);
    EXPECT_EQ(74, assignable->GetAssignedCC());
    // Once a controller is assigned, learn mode paints the selected colour in place of the learn
    // colour.
    EXPECT_TRUE(IsOverlayOf(Paint(*assignable).mMiddle, MidiAssignable::kSelectedColour));
    // -1 stands for no assignment, and the plate disappears again.
    mMidi.SetMIDICCAssigned(static_cast<int>(kCutoff), -1, -1);
    assignable->SetAssignedCC(kCutoff);
    EXPECT_EQ(label->GetBackgroundColour().getAlpha(), 0);
    // 129 lies above the MIDI controller numbers 0 to 127 and is still shown as given; channel 15
    // reads 16.
    mMidi.SetMIDICCAssigned(static_cast<int>(kCutoff), 129, 15);
    assignable->SetAssignedCC(kCutoff);
    EXPECT_EQ("129[16]", label->GetText());

    // Off: hidden, text kept; a disabled widget paints no overlay.
    assignable->SetLearning(false);
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ("129[16]", label->GetText());
    assignable->SetLearning(true);
    // Learn mode is on and a controller is assigned, so the disabled owner is the one thing left
    // to suppress the overlay.
    mOwner.setEnabled(false);
    EXPECT_FALSE(Paint(*assignable).mOverlay);

    // The label goes with its MidiAssignable.
    assignable.reset();
    EXPECT_EQ(0, mOwner.getNumChildComponents());
}

TEST_F(MidiAssignableTest, InitNeedsAnOwnerAndStaysInertWithoutController)
{
    MidiAssignable assignable;
    try
    {
        assignable.Init(&mMidi, nullptr, nullptr);
        FAIL() << "no exception";
    }
    catch (const Meridane::CException& e)
    {
        EXPECT_EQ("Cannot have a parent null", ExceptionMessage(e));
    }
    // The same object can be initialised after the failed attempt. Without a controller it has no
    // capability, so the modes set below have no effect and no label is made.
    assignable.Init(&mMidi, &mOwner, nullptr);
    assignable.SetLearning(true);
    assignable.SetInternalFlagA(true);
    EXPECT_FALSE(assignable.IsMidiAssignable());
    EXPECT_FALSE(Paint(assignable).mOverlay);
    EXPECT_EQ(nullptr, assignable.GetLabel());

    // Without a MIDI assignment manager (a builder without MIDI learn) nothing is painted.
    auto learnable = Make(true, false, false);
    // A second Init replaces the manager with null. The capability comes from the controller, so
    // IsMidiAssignable still answers true while painting gives nothing.
    learnable->Init(nullptr, &mOwner, mController.get());
    learnable->SetLearning(true);
    EXPECT_TRUE(learnable->IsMidiAssignable());
    EXPECT_FALSE(Paint(*learnable).mOverlay);
}
