/*
 * Fills a skin builder's tables with factories for the layout, motion and utility widgets.
 * AddLayoutElements runs first and stores one row per element name; the builder can later call a
 * row's function with the XML node, the title and itself. Two templates turn a class's static
 * Create into such a row, and the colour window goes through a separate function that hands its
 * object to the builder.
 */
#include "jucemeridanelib/widgets/LayoutElements.h"

#include "jucemeridanelib/widgets/AboutPanel.h"
#include "jucemeridanelib/widgets/AnimatedLayout.h"
#include "jucemeridanelib/widgets/Animation.h"
#include "jucemeridanelib/widgets/ClickAndDragSelector.h"
#include "jucemeridanelib/widgets/ColorSelector.h"
#include "jucemeridanelib/widgets/CpuMeter.h"
#include "jucemeridanelib/widgets/FileNavigator.h"
#include "jucemeridanelib/widgets/Layout.h"
#include "jucemeridanelib/widgets/MultipleStepComponentAnimator.h"
#include "jucemeridanelib/widgets/ZoomableComponent.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

using DeclarativeUI::ISmartComponentListener;
using DeclarativeUI::UIBuilder;

// The flag is passed on unchanged as the row's second field; true marks an action that arranges
// the children of its node.
template <typename Action>
UIBuilder::ActionElement ActionRow(bool isLayout)
{
    // The lambda captures nothing, as the class to build is fixed by the template argument.
    return {[](XmlNode* node, const std::string& title, UIBuilder& builder) {
                // The cast gives the lambda the interface pointer as its return type, and the
                // compiler adjusts the address if the interface is not the first base of Action.
                return static_cast<ISmartComponentListener*>(Action::Create(node, title, builder));
            },
            isLayout};
}

// The fixed false leaves the children of these elements to the builder.
template <typename Widget>
UIBuilder::ComponentElement ComponentRow()
{
    return {[](XmlNode* node, const std::string& title, UIBuilder& builder)
                -> DeclarativeUI::SmartComponent* { return Widget::Create(node, title, builder); },
            false};
}

// "color_selector": the editor's one colour window (a second element replaces the first), with
// the single colour "MyColor", opaque red, on the desktop and shown.
void AddColorSelector(XmlNode*, UIBuilder& builder)
{
    // The builder lets go of its earlier selector before the next one is constructed, not after.
    builder.SetColorSelector(nullptr);
    auto selector = std::make_unique<ColorSelector>(nullptr);
    selector->SetColors({{juce::Colour(0xFFFF0000u), "MyColor"}});
    selector->addToDesktop();
    selector->Show();
    // The move leaves the local pointer empty, so the colours, desktop and show calls must come
    // before it.
    builder.SetColorSelector(std::move(selector));
}

}  // namespace

void AddLayoutElements(UIBuilder& builder)
{
    // Only the two layout rows pass true; the animators, the animation and the drag selector leave
    // the children of their node alone.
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
    // A shared element's function returns no component, so AddColorSelector has to deliver its
    // result through the builder's setter.
    builder.AddSharedComponentElement("color_selector", AddColorSelector);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
