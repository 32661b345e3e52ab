#pragma once
// The knob and fader of the declarative UI, built for the elements "knob" and "fader" (and, as
// the base of DoubleSlider, "double_knob" and "double_fader"):
//
//   <knob title="Cutoff" param="CUT_OFF" image="__SIZE__/knob_l_flt_128.png" x="8" y="40"/>
//   <fader title="Level" param="LEVEL_OSC1" style="kVerticalFaderAndBar"
//          image="__SIZE__/fader_cap.png" bg-color="FF2C3139" fg-color="FF4FC3F7"
//          inner-width="0.17" fader-cursor-size="12" w="24" h="144"/>
//
// A slider is bound to one parameter (IViewControlled) and shows the parameter's normalised
// value as its position: a frame of an image strip (a rotary knob, frame
// min(int(frames x position), frames - 1) + 1), a cursor image moved along a track, a bar, the
// value as text, or a glyph. A knob without frames shows a bar of full width from the "origin"
// to the value, in the foreground colour, or with "bg-gradient" fading from the foreground
// colour at the value's edge to nothing at the origin. A horizontal bar of colour runs from the
// origin to the value too, but its picture ("image", kHorizontalBar) from the left edge to the
// value. The position is the value, or 1 - value for a reversed slider.
//
// Value model. The displayed value is the mapping's (the parameter's, or the element's own
// "mapping" with its bounds) value of the position; SetNormalizedValue, the only road to the
// parameter, snaps a discrete parameter to its items (i / (n - 1)) and a continuous one to the
// mapping's precision, keeping the part below it that an earlier fine-tune left (the fine
// remainder), or to the fine precision while a fine drag runs. Value texts are written and read
// with the "." decimal point whatever the process's locale.
//
// Mouse. A press begins the host's edit gesture (after offering itself to MIDI learn: in a learn
// state the press stops there, so neither its signals nor its listeners see it, and the gesture
// changes nothing nor starts the glide back) and makes faders and bars jump to the click outside their cursor;
// a drag moves the position by the distance from the press over the sensitivity (250 pixels for
// the whole range; 4000 with Ctrl or the right button for fine-tuning; the size with
// "follow-mouse"; twice the height for a discrete vertical fader), wrapping round on circular
// knobs; the release ends the gesture and starts the glide back to the default
// ("automatic-reset-ms"). A double click resets to the default (with Ctrl: drops the fine
// remainder), or, for the text style with "type-value", opens the value editor.
//
// The value editor (style kDraggableText) takes a typed value on Return: it is clamped to the
// parameter's range (a discrete index to its items) and written as one gesture; a text that is
// not a finite number is ignored, with a log line.
//
// Signals: "ValueScaledChanged" (double parameter id, double displayed value) and the binding's
// "ParameterValueChangedWithParamId", both after each SetNormalizedValue.
//
// Repaints. A change of the parameter repaints only when the shown frame changes; a knob whose
// frame is all its value shows (ValueFrame) repaints only the pixels in which the two frames
// differ, with a pixel around them for the resampling, so that a moving knob leaves its
// neighbours (a graduation under its rim, a section's background) unpainted.
//
// Message thread only.

#include "jucemeridanelib/widgets/controls/TimerReset.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/mapping/Mapping.h"
#include "basictools/xml/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
struct UIBuilderContext;
}  // namespace DeclarativeUI

// The look and handling of a slider; the names are those of the "style" attribute.
enum SliderStyle
{
    kRotaryKnob = 0,
    kVerticalFader = 1,
    kVerticalBar = 2,
    kVerticalFaderAndBar = 3,
    kHorizontalFader = 4,
    kHorizontalBar = 5,
    kHorizontalFaderAndBar = 6,
    kDraggableText = 7,
    kDraggableIcon = 8,
};

// What GetSliderAttribute reads of an element (or its predefined style).
struct SliderAttributes
{
    std::string mImage;
    int mImageCount = 0;
    SliderStyle mStyle = kRotaryKnob;
    MappingTools::Mapping mMapping;
    int mPrecision = -1;
    int mFinePrecision = -1;
    int mResetMs = -1;
    int mFaderCursorSize = 0;
    bool mReverse = false;
    bool mMappingGiven = false;
    int mDiscreteValueOffset = 0;
    float mOrigin = 0.0f;
    bool mFineTune = true;
    bool mFollowMouse = false;
    bool mCircular = false;
    bool mShowGhost = false;
    float mInnerWidth = 1.0f;
    int mShiftPx = 0;
};

class Slider : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               public juce::TextEditor::Listener,
               public TimerReset::Owner
{
public:
    // Drag distances for the whole range, in pixels.
    static constexpr float kDefaultSensitivity = 250.0f;
    static constexpr float kFineSensitivity = 4000.0f;
    // Lowest alpha (of 255) of the image under a point that hits.
    static constexpr int kHitAlpha = 64;
    // The value editor.
    static constexpr int kEditorMaxCharacters = 6;
    static constexpr const char* kEditorCharacters = "-0.123456789";
    static constexpr juce::uint32 kEditorTextColour = 0xFFFF0000u;
    static constexpr const char* kImageName = "image";

    Slider(const std::string& name, const SliderAttributes& attributes,
           DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId);
    Slider(const std::string& name, const SliderAttributes& attributes,
           DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<ParamId>& paramIds);
    ~Slider() override;

    // The factory of "knob" and "fader". Throws the attribute errors, "Can't find image " /
    // "Can't find image strip " + path + " for slider " + name, and the binding's errors.
    static Slider* Create(XmlNode* node, const std::string& name,
                          DeclarativeUI::UIBuilder& builder);
    // Reads the slider attributes of an element or its predefined style (errors as CException:
    // the missing "image-nb" of a knob, a mapping bound without the other, an unknown curve).
    static SliderAttributes GetSliderAttribute(const XmlNode* node,
                                               const DeclarativeUI::UIBuilderContext& context);
    // The path without the extension of its last component.
    static std::string RemoveExtension(const std::string& path);
    // Registers the attributes' picture: one image below 2 frames, else a strip. Throws "Can't
    // find image " / "Can't find image strip " + path + " for " + kind + " " + name, located at
    // jucemeridanelib/widgets/<className>.
    void LoadPicture(const SliderAttributes& attributes, const std::string& kind,
                     const char* className);

    // ---- Value model -------------------------------------------------------------------------
    // Writes the parameter from a knob position (see the header).
    virtual void SetNormalizedValue(float position);
    // Pixels of mouse travel for the whole range; sets or clears the fine mode.
    virtual float GetDragSensitivity(const juce::MouseEvent& event);
    // The position of the parameter's value (reversed for a reversed slider).
    float GetKnobPosition();
    // 1 - value when reversed, else the value: position <-> value both ways.
    float ApplyReverse(float value) const { return mReverse ? 1.0f - value : value; }

    const MappingTools::Mapping& GetMapping() const { return mMapping; }
    SliderStyle GetStyle() const { return mStyle; }
    int GetImageCount() const { return mImageCount; }
    int GetFrameIndex() const { return mFrameIndex; }
    int GetGhostFrameIndex() const { return mGhostFrameIndex; }
    float GetGhostValue() const { return mGhostValue; }
    int GetDiscreteCount() const { return mDiscreteCount; }
    float GetFineRemainder() const { return mFineRemainder; }
    bool IsFineModeActive() const { return mFineModeActive; }
    TimerReset& GetResetTimer() { return mResetTimer; }
    // A click-and-drag selector drives the slider: drags change nothing, clicks jump anywhere.
    void SetDragLocked(bool locked) { mDragLocked = locked; }
    void SetJumpOnlyOutsideCursor(bool only) { mJumpOnlyOutsideCursor = only; }
    // A fader moves to the pointer (only outside the cursor when so set), as a press does,
    // without beginning an edit.
    void JumpToPointer(const juce::MouseEvent& event);

    // ---- Value editor (kDraggableText) -------------------------------------------------------
    void ShowValueEditor(bool show);
    juce::TextEditor* GetValueEditor() const { return mValueEditor.get(); }
    void SetFocusedColours(juce::Colour background, juce::Colour border);
    void SetTypeValue(bool on) { mTypeValue = on; }
    // Reads a typed text into the parameter, clamped to its range; false (logged, nothing
    // written) when the text is not a finite number.
    bool ApplyTypedValue(const std::string& text);

    // ---- IViewControlled ---------------------------------------------------------------------
    void UpdateViewFromModel(ParamId id) override;
    void OnParamAttached(ParamId id, float value) override;
    // The value text: the displayed value at the mapping's precision (the fine one when the
    // value has a fine remainder), or a discrete index plus "discrete-value-offset".
    std::string GetParamValue(ParamId id) override;

    // ---- SmartComponent and JUCE -------------------------------------------------------------
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void inputAttemptWhenModal() override;
    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;
    void ResizeChildren() override;
    void SetSizeFromImage(const std::string& imageName) override;
    StateProperties GetStateProperties() override;
    bool SetStateProperties(const StateProperties& state) override;

    // ---- TextEditor::Listener ----------------------------------------------------------------
    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

protected:
    // ---- TimerReset::Owner -------------------------------------------------------------------
    float GetResetStartPosition() override { return GetKnobPosition(); }
    float GetResetTargetPosition() override;
    void SetResetPosition(float position) override;

    bool IsHorizontal() const;
    bool IsVertical() const;
    // The frame of the strip (or the single image) of the name: draws it, its learn overlay,
    // ghost, hover, foreground and disabled tints; without frames a bar.
    void DrawImageStrip(juce::Graphics& g, const std::string& imageName);
    // The cursor image at a position, with its overlays; without a single image the strip.
    void DrawFaderCursor(juce::Graphics& g, float position);
    void PaintBar(juce::Graphics& g, float position);
    void PaintText(juce::Graphics& g);
    void PaintIcon(juce::Graphics& g, float position);
    // The colour of a ghost bar: the foreground at half alpha, darkened or lightened a little.
    juce::Colour GhostColour() const;
    // Frame `index` of the strip of the name, or its single image.
    juce::Image FrameImage(const std::string& imageName, int index);
    // Draws the picture stretched over `area`. A picture drawn pixel for pixel (its own size, at
    // a whole position, no scaling in the context) goes to the renderer only within the clip: a
    // change repaints a few of its pixels, and the whole picture cut down to them cost the
    // renderer an edge table of all of it at each frame.
    static void DrawPicture(juce::Graphics& g, const juce::Image& image,
                            juce::Rectangle<float> area, bool fillAlpha);
    // The frame index (from 1) of a position.
    int FrameOf(float position) const;
    // Where a frame of the strip of the name is drawn when that frame is all the value shows.
    struct ValueFramePlacement
    {
        std::string mImageName;
        juce::Rectangle<float> mArea;
    };
    // The knob's strip over its bounds; empty (no name) for the other styles, whose whole
    // component is repainted at a change. A subclass that paints more than the frame, or
    // elsewhere, says so here.
    virtual ValueFramePlacement ValueFrame();
    // What a change of the shown frame from `from` to `to` repaints: the pixels in which the two
    // frames differ (nothing when they are alike), or the whole component.
    void RepaintFrameChange(int from, int to);
    // Steps 3 on of the construction: discrete count, mapping, position, signals, overrides.
    void ApplyAttributes(const SliderAttributes& attributes);
    void CreateValueEditor();

    int mImageCount = 0;
    int mDiscreteCount = -1;
    SliderStyle mStyle = kRotaryKnob;
    bool mReverse = false;
    bool mCircular = false;
    int mFaderCursorSize = 0;
    MappingTools::Mapping mMapping;
    float mFineRemainder = 0.0f;
    bool mFineModeActive = false;
    bool mFineTune = true;
    bool mFollowMouse = false;
    TimerReset mResetTimer;
    bool mDragLocked = false;
    bool mJumpOnlyOutsideCursor = true;
    int mDiscreteValueOffset = 0;
    float mOrigin = 0.0f;
    int mFrameIndex = 1;
    float mDragStartPosition = 0.0f;
    // Between a press's BeginEdit and its release's EndEdit.
    bool mPressGestureOpen = false;
    DeclarativeUI::SignalVoidDoubleDouble mValueScaledChanged;
    std::unique_ptr<juce::TextEditor> mValueEditor;
    juce::Colour mFocusedBackgroundColour{kNoColour};
    juce::Colour mFocusedBorderColour{kNoColour};
    bool mTypeValue = false;
    // "bg-gradient": a value bar fades from the value's edge to the origin.
    bool mBarGradient = false;
    bool mShowGhost = false;
    float mGhostValue = -1.0f;
    int mGhostFrameIndex = 1;
    float mInnerWidth = 1.0f;
    int mShiftPx = 0;
    int mReferenceHeight = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
