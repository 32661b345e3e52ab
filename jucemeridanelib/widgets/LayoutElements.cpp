#include "jucemeridanelib/widgets/LayoutElements.h"

#include "jucemeridanelib/widgets/AboutPanel.h"
#include "jucemeridanelib/widgets/AnimatedLayout.h"
#include "jucemeridanelib/widgets/Animation.h"
#include "jucemeridanelib/widgets/ClickAndDragSelector.h"
#include "jucemeridanelib/widgets/CpuMeter.h"
#include "jucemeridanelib/widgets/FileNavigator.h"
#include "jucemeridanelib/widgets/Layout.h"
#include "jucemeridanelib/widgets/MultipleStepComponentAnimator.h"
#include "jucemeridanelib/widgets/ZoomableComponent.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

using DeclarativeUI::ISmartComponentListener;
using DeclarativeUI::UIBuilder;

template <typename Action>
UIBuilder::ActionElement ActionRow(bool isLayout)
{
    return {[](XmlNode* node, const std::string& title, UIBuilder& builder) {
                return static_cast<ISmartComponentListener*>(Action::Create(node, title, builder));
            },
            isLayout};
}

template <typename Widget>
UIBuilder::ComponentElement ComponentRow()
{
    return {[](XmlNode* node, const std::string& title, UIBuilder& builder)
                -> DeclarativeUI::SmartComponent* { return Widget::Create(node, title, builder); },
            false};
}

}  // namespace

void AddLayoutElements(UIBuilder& builder)
{
    builder.AddActionElement("layout", ActionRow<Layout>(true));
    builder.AddActionElement("animated-layout", ActionRow<AnimatedLayout>(true));
    builder.AddActionElement("component-animator", ActionRow<ComponentAnimator>(false));
    builder.AddActionElement("ms-component-animator",
                             ActionRow<MultipleStepComponentAnimator>(false));
    builder.AddActionElement("animation", ActionRow<Animation>(false));
    builder.AddActionElement("click_and_drag_selector", ActionRow<ClickAndDragSelector>(false));
    builder.AddComponentElement("cpumeter", ComponentRow<CpuMeter>());
    builder.AddComponentElement("aboutpanel", ComponentRow<AboutPanel>());
    builder.AddComponentElement("file_navigator", ComponentRow<FileNavigator>());
    builder.AddComponentElement("zoomablecomponent", ComponentRow<ZoomableComponent>());
    builder.AddComponentElement("resizablecornercomponent",
                                ComponentRow<ResizableCornerComponent>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
