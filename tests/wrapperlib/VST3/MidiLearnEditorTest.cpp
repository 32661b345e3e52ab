// MIDI learn on the product's skin built over the real edit controller: the overlay and the
// controller label of the cutoff knob painted in an image as the modes change and a controller
// is learnt, value gestures ignored by every bound widget while a mode is on, and the MIDI
// Control Setup dialog placed beside its target.

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/widgets/controls/Slider.h"
#include "jucemeridanelib/widgets/midilearn/MidiLearnElements.h"
#include "jucemeridanelib/widgets/midilearn/ParamMidiAssignDialog.h"
#include "wrapperlib/LogCapture.h"
#include "wrapperlib/VST3/EditorBindingTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::MidiAssignable;
using Meridane::JuceMeridaneLib::ParamId;
using Meridane::JuceMeridaneLib::ParamMidiAssignDialog;
using Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled;
using Meridane::WrapperLib::ParamValue;

namespace {

constexpr ParamId kCutOff = 26;

// A mouse event at `at` of the component, pressed at `down`.
juce::MouseEvent MouseEventAt(juce::Component& component, juce::Point<float> at,
                              juce::ModifierKeys modifiers, juce::Point<float> down)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, modifiers, 0.0f,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, now, down,
                            now, 1, false);
}

class MidiLearnEditorTest : public EditorBindingTest
{
protected:
    MidiLearnEditorTest()
    {
        auto& resources = *Meridane::CSingleton<Meridane::Resources>::GetInstance();
        resources.AddNewResourcesPath(std::string(TARNIX_BINARY_DIR) + "/resources/");
        Meridane::CSingleton<Meridane::JuceMeridaneLib::MeridaneImageManager>::GetInstance()
            ->SetImageSizeName("1x");
        EXPECT_TRUE(mBuilder->BuildUI(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3_gui.xml",
                                      "", true));
        mRoot->setSize(1280, 936);
        for (const auto& [name, component] : mBuilder->GetComponents())
            if (auto* slider = dynamic_cast<Meridane::JuceMeridaneLib::Slider*>(component))
                if (slider->GetParamIdFromIdx(0) == kCutOff)
                    mKnob = slider;
    }

    void SetInternal(Meridane::WrapperLib::ParamID inId, float inValue)
    {
        ParamValue value;
        value.SetFloat(inValue);
        mController->SetParamFromX(2, inId, value);
        // The editor's next frame shows it.
        mController->FlushWidgetChanges();
    }
    void LearnCutoff(int inCC, int inChannel)
    {
        mController->SetLastSelectedParameterId(static_cast<int32_t>(kCutOff), false, mKnob);
        const int32_t first = mController->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
        mController->setParamNormalized(static_cast<Meridane::WrapperLib::ParamID>(
                                            first + inChannel * 130 + inCC),
                                        0.5);
        mController->FlushWidgetChanges();
    }
    MidiAssignable& Learn() { return *mKnob->FindMidiAssignable(kCutOff); }
    std::string Label() { return Learn().GetLabel()->GetText(); }

    // The knob's pixel at its centre: the overlay, if any, over the picture painted without.
    juce::Colour Centre()
    {
        return PaintComponent(*mKnob).getPixelAt(mKnob->getWidth() / 2, mKnob->getHeight() / 2);
    }
    static void ExpectOverlay(juce::Colour inPainted, juce::Colour inPlain, juce::uint32 inArgb)
    {
        const juce::Colour expected =
            inPlain.overlaidWith(juce::Colour(inArgb).withAlpha(MidiAssignable::kOverlayAlpha));
        EXPECT_NEAR(inPainted.getRed(), expected.getRed(), 3) << inPainted.toString();
        EXPECT_NEAR(inPainted.getGreen(), expected.getGreen(), 3) << inPainted.toString();
        EXPECT_NEAR(inPainted.getBlue(), expected.getBlue(), 3) << inPainted.toString();
    }

    ScopedLogConfig mLogConfig{"gui notice\nmidi notice\n"};
    Meridane::JuceMeridaneLib::Slider* mKnob = nullptr;
};

TEST_F(MidiLearnEditorTest, TheKnobShowsTheModesAndItsLearntController)
{
    ASSERT_NE(mKnob, nullptr);
    const juce::Colour plain = Centre();
    ASSERT_EQ(plain.getAlpha(), 255) << "pick an opaque pixel of the knob";

    // Learn on: blue-violet, an empty label along the bottom edge.
    SetInternal(0x80000001u, 1.0f);
    ExpectOverlay(Centre(), plain, MidiAssignable::kLearnColour);
    ASSERT_NE(Learn().GetLabel(), nullptr);
    EXPECT_TRUE(Learn().GetLabel()->isVisible());
    EXPECT_EQ(Label(), "");

    // CC 74 on MIDI channel 1 learnt through the controller: red, "74[1]", the outline of the
    // selected parameter in black at its edge.
    LearnCutoff(74, 0);
    EXPECT_EQ(Label(), "74[1]");
    const juce::Image selected = PaintComponent(*mKnob);
    ExpectOverlay(selected.getPixelAt(mKnob->getWidth() / 2, mKnob->getHeight() / 2), plain,
                  MidiAssignable::kSelectedColour);
    // The black outline, under the half-transparent overlay where the knob's shape reaches it.
    const juce::Colour edge = selected.getPixelAt(1, mKnob->getHeight() / 2);
    EXPECT_EQ(edge.getGreen(), 0) << edge.toString();
    EXPECT_EQ(edge.getBlue(), 0) << edge.toString();
    EXPECT_LE(edge.getRed(), 0x80) << edge.toString();

    // Learn off: no overlay, the label hidden with its text kept.
    SetInternal(0x80000001u, 0.0f);
    EXPECT_EQ(Centre(), plain);
    EXPECT_FALSE(Learn().GetLabel()->isVisible());
    EXPECT_EQ(Label(), "74[1]");

    // Map mode (as the mapping parameters set it): green, red for the selected parameter.
    ASSERT_TRUE(Learn().IsMappable() || Learn().IsAutomatable());
    Learn().SetSelectedForLearn(false);
    Learn().SetInternalFlagA(true);
    if (Learn().IsMappable())
    {
        ExpectOverlay(Centre(), plain, MidiAssignable::kMappableColour);
        Learn().SetSelectedForLearn(true);
        ExpectOverlay(Centre(), plain, MidiAssignable::kSelectedColour);
        Learn().SetSelectedForLearn(false);
    }
    Learn().SetInternalFlagA(false);

    // Macro assignment without a pending selection: nothing painted over the knob.
    Learn().SetInternalFlagB(true);
    Learn().SetLearnPending(false);
    EXPECT_EQ(Centre(), plain);
    Learn().SetInternalFlagB(false);

    // A resized knob keeps its label along its bottom edge.
    mKnob->setSize(mKnob->getWidth() + 20, mKnob->getHeight() + 10);
    EXPECT_EQ(Learn().GetLabel()->getBounds(),
              juce::Rectangle<int>(0, mKnob->getHeight() - MidiAssignable::kLabelHeight,
                                   mKnob->getWidth(), MidiAssignable::kLabelHeight));
}

TEST_F(MidiLearnEditorTest, EveryBoundWidgetIgnoresValueGesturesWhileLearning)
{
    ScriptedMenuRunner menus;
    std::map<std::string, std::pair<IViewControlled*, juce::Component*>> widgets;
    for (const auto& [name, component] : mBuilder->GetComponents())
        if (auto* binding = dynamic_cast<IViewControlled*>(component))
            if ((binding->GetParamIdFromIdx(0) & 0x80000000u) == 0 &&
                binding->FindMidiAssignable(binding->GetParamIdFromIdx(0))->IsLearnable())
                widgets[name] = {binding, component};
    ASSERT_GT(widgets.size(), 50u);
    auto gesture = [](juce::Component& widget) {
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        const juce::Point<float> centre(static_cast<float>(widget.getWidth()) / 2.0f,
                                        static_cast<float>(widget.getHeight()) / 2.0f);
        const juce::Point<float> moved = centre.translated(0.0f, -30.0f);
        widget.mouseDown(MouseEventAt(widget, centre, left, centre));
        widget.mouseDrag(MouseEventAt(widget, moved, left, centre));
        widget.mouseUp(MouseEventAt(widget, moved, {}, centre));
    };

    mController->setParamNormalized(kCutOff, 0.5);
    SetInternal(0x80000001u, 1.0f);
    for (auto& [name, widget] : widgets)
    {
        const ParamId id = widget.first->GetParamIdFromIdx(0);
        const float before = mController->GetParamFloatValue(static_cast<int32_t>(id));
        gesture(*widget.second);
        EXPECT_EQ(mController->GetParamFloatValue(static_cast<int32_t>(id)), before) << name;
    }
    SetInternal(0x80000001u, 0.0f);
    const float before = mController->GetParamFloatValue(static_cast<int32_t>(kCutOff));
    gesture(*mKnob);
    EXPECT_NE(mController->GetParamFloatValue(static_cast<int32_t>(kCutOff)), before);
}

TEST_F(MidiLearnEditorTest, TheDialogSitsBesideItsTargetWithItsPointerAtTheRightCorner)
{
    ParamMidiAssignDialog* dialog = Meridane::JuceMeridaneLib::FindMidiAssignDialog(mRoot.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    juce::Component target;
    mRoot->addAndMakeVisible(target);
    struct Case
    {
        juce::Rectangle<int> mTarget;
        int mX, mY;
        bool mLeft, mAbove, mLogged;
    };
    // 1280 x 936: room left beyond 330, right beyond 330, neither (x 0); the same with 140.
    for (const Case& c : {
             Case{{400, 300, 40, 40}, 70, 160, true, true, false},
             Case{{100, 300, 40, 40}, 160, 160, false, true, false},
             Case{{100, 100, 40, 40}, 160, 160, false, false, false},
             Case{{400, 100, 40, 40}, 70, 160, true, false, false},
             Case{{300, 300, 700, 40}, 0, 160, true, true, true},
             Case{{400, 130, 40, 700}, 70, 0, true, true, true},
         })
    {
        SCOPED_TRACE(c.mTarget.toString().toStdString());
        LogCapture log;
        target.setBounds(c.mTarget);
        dialog->PlaceNextToComponent(&target);
        EXPECT_EQ(dialog->getPosition(), juce::Point<int>(c.mX, c.mY));
        EXPECT_EQ(dialog->IsPlacedLeft(), c.mLeft);
        EXPECT_EQ(dialog->IsPlacedAbove(), c.mAbove);
        EXPECT_EQ(log.Contains("ParamMidiAssignDialog::PlaceNextToComponent"), c.mLogged);
        // The pointer reaches the dialog's own corner on the target's side.
        const juce::Path body = ParamMidiAssignDialog::BubblePath(c.mLeft, c.mAbove, false);
        const float px = c.mLeft ? 309.5f : 0.5f;
        const float py = c.mAbove ? 119.5f : 0.5f;
        EXPECT_TRUE(body.contains(px, py, 1.0f));
        EXPECT_FALSE(body.contains(c.mLeft ? 0.5f : 309.5f, py, 1.0f));
    }
    mRoot->removeChildComponent(&target);
}

}  // namespace
