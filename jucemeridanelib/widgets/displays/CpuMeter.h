#pragma once
// "cpumeter": a bar graph of one bound parameter (the processor's load, 0..1) in eleven steps:
// level = value x 10 + 0.5 (truncated), level + 1 bars in "fg-color" over the background
// colour. Repaints only when the level changes. Message thread only.
//
//   <cpumeter title="Cpu" x="8" y="8" w="64" h="12" param="CPU" fg-color="FF7FD0FF"/>

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

class CpuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    CpuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             ParamId id);
    ~CpuMeter() override;

    static CpuMeter* Create(XmlNode* node, const std::string& name,
                            DeclarativeUI::UIBuilder& builder);

    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;
    int GetLevel() const { return mLevel; }
    // The bars drawn at the present level and size.
    std::vector<juce::Rectangle<int>> GetBars() const;

private:
    int mLevel = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
