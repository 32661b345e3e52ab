#pragma once
// XYParameterPin: a small handle (element "xyparameterpin") whose position inside its parent
// shows and sets two parameters (x first, y second; y = 1 at the top). A drag moves the pin by
// the mouse's offset, held inside the limits that are set (pixels of its top-left corner, -1
// for none) and writes both values inside one edit bracket on each parameter. The velocity
// curve editors place their pins through SetValues and limit them horizontally. The builder
// never saves the pin's bounds. Nothing is written while MIDI learn holds a parameter. The
// pointer entering and leaving it reach its listeners (the help line names the pin).
//
// Message thread only.
#include "jucemeridanelib/widgets/EditGesture.h"

#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class XYParameterPin : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    XYParameterPin(const std::string& name, const std::vector<ParamId>& ids,
                   DeclarativeUI::IParameterControllerGenerator* generator);
    ~XYParameterPin() override;
    static XYParameterPin* Create(XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder);

    void UpdateViewFromModel(ParamId id) override;
    void ResizeChildren() override;
    void parentSizeChanged() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool GetShouldSaveBounds() override { return false; }

    // Both values written without notification, then the pin placed.
    void SetValues(float x, float y);
    // The values of a top-left position in the parent, clamped to 0..1; the current values
    // without a parent.
    juce::Point<float> PixelsToValues(int left, int top);
    // The top-left position of values; (0, 0) without a parent.
    juce::Point<int> ValuesToPixels(float x, float y);
    // Limits of the top-left corner: kept when 0 <= pixels <= the parent's width (height),
    // else -1 (none).
    void SetMinX(int pixels);
    void SetMaxX(int pixels);
    void SetMinY(int pixels);
    void SetMaxY(int pixels);
    int GetMinX() const { return mMinX; }
    int GetMaxX() const { return mMaxX; }
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    const std::vector<ParamId>& GetParamIds() const { return mParamIds; }

private:
    DeclarativeUI::SmartComponent* Parent();
    int LimitWithinParent(int pixels, bool horizontal);

    std::vector<ParamId> mParamIds;
    float mX = 0.0f;
    float mY = 0.0f;
    int mDragStartX = 0;
    int mDragStartY = 0;
    int mMinX = -1;
    int mMaxX = -1;
    int mMinY = -1;
    int mMaxY = -1;
    EditGesture mGesture{*this};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
