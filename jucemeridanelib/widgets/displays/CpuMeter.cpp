/*
 * Turns one bound parameter into a row of bars. UpdateViewFromModel reduces the value to a whole
 * level and asks for a repaint; PaintComponent then draws what GetBars computes from that level
 * and the present size, so a resize needs no stored geometry.
 */
#include "jucemeridanelib/widgets/displays/CpuMeter.h"

#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/IParameterController.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

namespace Meridane {
namespace JuceMeridaneLib {

CpuMeter::CpuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   ParamId id)
    : SmartComponent(name), IViewControlled(generator, id, this)
{
}

CpuMeter::~CpuMeter()
{
    DisconnectIncomingConnections();
}

CpuMeter* CpuMeter::Create(XmlNode* node, const std::string& name,
                           DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    auto* meter = new CpuMeter(name, context.mParamControllerGenerator, params.mId);
    ApplyTooltipName(node, context, *meter);
    RecordParameterTooltip(context, params, *meter, *meter);
    return meter;
}

void CpuMeter::UpdateViewFromModel(ParamId id)
{
    // Adding 0.5 before the cast rounds to the nearest step: 0.37 gives 4.2, so level 4 and five
    // bars.
    const int level = static_cast<int>(GetParameterController(id)->GetValue() * 10.0f + 0.5f);
    if (level == mLevel)
        return;
    mLevel = level;
    repaint();
}

std::vector<juce::Rectangle<int>> CpuMeter::GetBars() const
{
    // Bar and gap are both b wide. At 64 x 12, b is 2: bars start at x = 3, 7, 11 and so on, each
    // 2 wide and 6 high. Below 33 pixels of width b is 0 and the bars have no width.
    const int b = (getWidth() - 3) / 30;
    std::vector<juce::Rectangle<int>> bars;
    for (int i = 0; i <= mLevel; ++i)
        bars.emplace_back(b + 1 + 2 * b * i, b + 1, b, getHeight() - 2 * b - 2);
    return bars;
}

void CpuMeter::PaintComponent(juce::Graphics& g)
{
    g.fillAll(GetBackgroundColour());
    g.setColour(GetForegroundColour());
    for (const juce::Rectangle<int>& bar : GetBars())
        g.fillRect(bar);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
