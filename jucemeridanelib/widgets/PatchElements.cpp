/*
 * Registers the widgets for cables, sockets, pedals, stomps, modules and instruments with a skin
 * builder, giving each element name a row that calls the matching class's static Create.
 */
#include "jucemeridanelib/widgets/PatchElements.h"

#include "jucemeridanelib/widgets/CableManager.h"
#include "jucemeridanelib/widgets/CableSockets.h"
#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/EffectPedals.h"
#include "jucemeridanelib/widgets/InstrumentViewer.h"
#include "jucemeridanelib/widgets/ModuleManager.h"
#include "jucemeridanelib/widgets/Stomps.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Widget must have a static Create taking node, title and builder, with a result that converts to
// SmartComponent*; a class without it fails to compile at its row below.
template <typename Widget>
DeclarativeUI::UIBuilder::ComponentElement PatchRow()
{
    // The trailing false leaves the children of these elements to the builder.
    return {[](XmlNode* node, const std::string& title, DeclarativeUI::UIBuilder& builder)
                -> DeclarativeUI::SmartComponent* { return Widget::Create(node, title, builder); },
            false};
}

}  // namespace

void AddPatchWidgetElements(DeclarativeUI::UIBuilder& builder)
{
    namespace Elements = EditorNames::Elements;
    // The names come from shared constants, so a skin's spelling of an element changes there and
    // not here.
    builder.AddComponentElement(Elements::kCableManager, PatchRow<CableManager>());
    builder.AddComponentElement(Elements::kCableInput, PatchRow<CableInput>());
    builder.AddComponentElement(Elements::kCableOutput, PatchRow<CableOutput>());
    builder.AddComponentElement(Elements::kEffectPedals, PatchRow<EffectPedals>());
    builder.AddComponentElement(Elements::kStomps, PatchRow<Stomps>());
    builder.AddComponentElement(Elements::kStompCable, PatchRow<StompCable>());
    builder.AddComponentElement(Elements::kModuleManager, PatchRow<ModuleManager>());
    builder.AddComponentElement(Elements::kInstrumentViewer, PatchRow<InstrumentViewer>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
