#pragma once
// A parameter-bound widget for tests of the binding: a vertical fader that journals what the
// parameter side tells it. A press offers the gesture to MIDI learn first (a right press asks to
// forget the assignment) and, outside a learn state, begins an edit; a drag sets the active
// parameters from the height (top 1, bottom 0); a release ends the edit. Its value text may be
// set by the test (mValueText).
//
// A refresh repaints it, as a widget showing its value does.
//
// Its element "test-fader" reads the parameter attributes as every widget does:
//   builder.AddComponentElement("test-fader", BoundWidget::Element());

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TarnixTest {

class BoundWidget : public Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent,
                    public Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled
{
public:
    using ParamId = Meridane::JuceMeridaneLib::ParamId;
    using Generator = Meridane::JuceMeridaneLib::DeclarativeUI::IParameterControllerGenerator;

    BoundWidget(const std::string& name, Generator* generator, std::vector<ParamId> ids)
        : SmartComponent(name), IViewControlled(generator, ids, this)
    {
    }
    BoundWidget(const std::string& name, Generator* generator, ParamId id)
        : SmartComponent(name), IViewControlled(generator, id, this)
    {
    }
    ~BoundWidget() override { DisconnectIncomingConnections(); }

    void UpdateViewFromModel(ParamId id) override
    {
        mRefreshes.push_back(id);
        repaint();
    }
    // The widget's own value text when set (as sliders give theirs), else the binding's.
    std::string GetParamValue(ParamId id) override
    {
        return mValueText.empty() ? IViewControlled::GetParamValue(id) : mValueText;
    }
    void OnParamAttached(ParamId id, float value) override { mAttached.emplace_back(id, value); }

    void mouseDown(const juce::MouseEvent& event) override
    {
        GetParameterController(0)->SelectForMidiLearn(event.mods.isRightButtonDown());
        if (FindMidiAssignable(0)->IsMidiAssignable())
            return;
        GetParameterController(0)->BeginEdit();
        mEditing = true;
    }
    void mouseDrag(const juce::MouseEvent& event) override
    {
        if (!mEditing || getHeight() <= 0)
            return;
        const float value = 1.0f - static_cast<float>(event.y) / static_cast<float>(getHeight());
        SetActiveParamsValue(juce::jlimit(0.0f, 1.0f, value), false);
    }
    void mouseUp(const juce::MouseEvent&) override
    {
        if (mEditing)
            GetParameterController(0)->EndEdit();
        mEditing = false;
    }

    // The "test-fader" element: bound to the parameter shown first, then the attributes that
    // need the binding, then MIDI learn with the builder's manager.
    static Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder::ComponentElement Element()
    {
        using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
        return {[](Meridane::XmlNode* node, const std::string& title, UIBuilder& builder) {
                    const UIBuilderContext& context = builder.GetContext();
                    const ParametersAttributes params =
                        GetParametersAttributes(node, title, context);
                    auto widget =
                        std::make_unique<BoundWidget>(title, context.mParamControllerGenerator,
                                                      params.mId);
                    ApplyParameterAttributes(node, title, context, params, *widget);
                    widget->InitMidiAssignables(builder.GetMidiAssignmentManager(), widget.get());
                    return widget.release();
                },
                false};
    }

    std::string mValueText;
    std::vector<ParamId> mRefreshes;
    std::vector<std::pair<ParamId, float>> mAttached;
    bool mEditing = false;
};

}  // namespace TarnixTest
