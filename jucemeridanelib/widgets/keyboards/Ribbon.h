#pragma once
// A touch strip bound to one parameter, built for "ribbon" (the product's pitch wheel):
//
//   <ribbon title="PitchRibbon" param="VST3_PitchBend" image="__SKIN__/ribbon_cursor.png"
//           x="0" y="0" w="200" h="24"/>
//
// The point a gesture starts at is the centre (value 0.5); sliding moves the value over a
// travel a = width - cursor width to each side, value = (x - c + a) / (2a); releasing always
// returns the parameter to 0.5, whatever mode the editor is in: the ribbon shows no parameter
// help and takes no part in MIDI learn (a bend held by a learn mode would stay off centre). The cursor picture is drawn while the parameter moves and goes
// one second after its last change. The hide timer runs only while the ribbon is showing. A
// change repaints only where the cursor was and is, and nothing while it stays on its pixel.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

class Ribbon : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               private juce::Timer
{
public:
    static constexpr const char* kImage = "image";
    static constexpr int kHideAfterMs = 1000;
    // A timer that fires this close to the hiding time hides the cursor.
    static constexpr int kTimerSlackMs = 5;

    Ribbon(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           ParamId id);
    ~Ribbon() override;

    // The factory of "ribbon". Throws "Attribute (image) required not defined", "Can't find
    // image " + path + " for ribbon " + name, and the binding's errors.
    static DeclarativeUI::SmartComponent* Create(XmlNode* node, const std::string& name,
                                                 DeclarativeUI::UIBuilder& builder);

    bool IsCursorShown() const { return mShown; }
    bool IsHideTimerRunning() const { return isTimerRunning(); }
    // The hide timer's step (what its callback does while the ribbon shows).
    void HideCursor();

    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    // A resize repaints the whole ribbon: the cursor is where it is drawn now.
    void resized() override;

private:
    void timerCallback() override;
    // Width of travel to each side of the centre: the width less the cursor's.
    int Travel();
    void Write(float value);
    // Where the cursor is drawn now; empty while it is hidden.
    juce::Rectangle<int> CursorArea();
    // Repaints where the cursor was drawn and where it is now, when they differ.
    void RepaintCursor();

    bool mShown = false;
    int mGrabX = -1;
    bool mGesture = false;
    // When the parameter last changed (juce::Time::getMillisecondCounter).
    juce::uint32 mLastChangeMs = 0;
    // Where the last repaint asked the cursor to be drawn.
    juce::Rectangle<int> mCursorArea;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
