#pragma once
// Joystick: two parameters (x first, y second) edited by dragging anywhere on a picture of a
// stick taken from an image strip read as a square grid of frames (element "joystick";
// "image", "image-nb", "mapping", "mapping-min", "mapping-max", "mapping-precision",
// "rotate"). The frame shown follows the two values; "rotate" turns the pad's axes by 45
// degrees.
//
// The frame count comes from the image's file name (the digits after its last "_", as in
// "joy_49.png"), else from "image-nb". A drag moves both values relatively from their values at
// the press, one full range per 250 pixels (4000 with Ctrl or the right button), upward raising
// y; the press opens one edit bracket on each parameter until the release. A double-click on
// parameters that may be reset puts each at half its default (with Ctrl: writes the current
// values again). Nothing is written while MIDI learn holds the first parameter.
//
// Message thread only.
#include "jucemeridanelib/widgets/EditGesture.h"

#include "basictools/mapping/Mapping.h"
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
struct UIBuilderContext;
}  // namespace DeclarativeUI

struct JoystickAttributes
{
    std::string mImagePath;
    int mFrameCount = 0;
    MappingTools::Mapping mXMapping;
    MappingTools::Mapping mYMapping;
    int mPrecision = -1;
    bool mMappingGiven = false;
    bool mRotate = false;
};

class Joystick : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr float kSensitivity = 250.0f;
    static constexpr float kFineSensitivity = 4000.0f;
    // The stored angle of the turned axes (not quite pi / 4).
    static constexpr float kAngle = 0.785379f;

    Joystick(const std::string& name, const JoystickAttributes& attributes,
             DeclarativeUI::IParameterControllerGenerator* generator,
             const std::vector<ParamId>& ids);
    ~Joystick() override;
    static Joystick* Create(XmlNode* node, const std::string& name,
                            DeclarativeUI::UIBuilder& builder);
    static JoystickAttributes GetJoystickAttribute(const XmlNode* node,
                                                   const DeclarativeUI::UIBuilderContext& context);
    // The frame count a strip's path names: the digits after the last "_" of the name without
    // its extension (the whole name without "_"); 0 when there are none.
    static int FrameCountFromPath(const std::string& path);

    // The 1-based frame shown for the values (x, y).
    int GetFrameIndex(float x, float y) const;
    // A position in the widget's axes (0..1, y downward) turned into the parameters' axes.
    virtual void PositionToValues(float& x, float& y) const;
    // Writes x to the first parameter and y to the second, with notification (a drag writes
    // its values so, inside its edit gesture).
    void SetValues(float x, float y);
    int GetCurrentFrame() const { return mImageIndex; }
    int GetFrameHeight();
    int GetRepaintCount() const { return mRepaints; }

    void UpdateViewFromModel(ParamId id) override;
    std::string GetParamValue(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;
    void SetSizeFromImage(const std::string& imageName) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

private:
    bool IsLearning();

    std::vector<ParamId> mParamIds;
    int mImageCount = 0;
    float mStartX = 0.5f;
    float mStartY = 0.5f;
    int mImageIndex = 1;
    bool mRotate = false;
    MappingTools::Mapping mXMapping;
    MappingTools::Mapping mYMapping;
    int mRepaints = 0;
    EditGesture mGesture{*this};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
