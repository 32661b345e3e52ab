/*
 * Fills the builder's element table by pairing each element name of the description with a row
 * made for the class that implements it. Actions and components go into the table through separate
 * calls, so a class has to be added with the one that fits its kind. ComponentAnimator and
 * ResizableCornerComponent have no header of their own name here; they arrive through the other
 * includes.
 */
#include "jucemeridanelib/widgets/layout/LayoutElements.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/ElementRows.h"
#include "jucemeridanelib/widgets/layout/AnimatedLayout.h"
#include "jucemeridanelib/widgets/layout/Animation.h"
#include "jucemeridanelib/widgets/layout/ClickAndDragSelector.h"
#include "jucemeridanelib/widgets/layout/ComponentFlasher.h"
#include "jucemeridanelib/widgets/layout/Layout.h"
#include "jucemeridanelib/widgets/layout/MultipleStepComponentAnimator.h"
#include "jucemeridanelib/widgets/layout/ZoomableComponent.h"

namespace Meridane {
namespace JuceMeridaneLib {

// The strings are what descriptions write as element names, so changing one breaks the
// descriptions that use it.
void AddLayoutElements(DeclarativeUI::UIBuilder& builder)
{
    builder.AddActionElement("layout", ActionRow<Layout>(true));
    builder.AddActionElement("animated-layout", ActionRow<AnimatedLayout>(true));
    builder.AddActionElement("component-animator", ActionRow<ComponentAnimator>());
    builder.AddActionElement("ms-component-animator", ActionRow<MultipleStepComponentAnimator>());
    builder.AddActionElement("animation", ActionRow<Animation>());
    builder.AddActionElement("click_and_drag_selector", ActionRow<ClickAndDragSelector>());
    builder.AddActionElement(EditorNames::Elements::kComponentFlasherAction,
                             ActionRow<ComponentFlasher>());
    builder.AddComponentElement("zoomablecomponent", ComponentRow<ZoomableComponent>());
    builder.AddComponentElement("resizablecornercomponent",
                                ComponentRow<ResizableCornerComponent>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
