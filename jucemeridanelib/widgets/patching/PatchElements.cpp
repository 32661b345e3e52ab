/*
 * Ties the element names of the patch panel and the slot containers to their widget classes. Each
 * call adds one row to the table of the builder passed in, and nothing is kept here, so every
 * builder that should know these elements needs its own call.
 */
#include "jucemeridanelib/widgets/patching/PatchElements.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/patching/CableManager.h"
#include "jucemeridanelib/widgets/patching/CableSockets.h"
#include "jucemeridanelib/widgets/patching/EffectPedals.h"
#include "jucemeridanelib/widgets/patching/InstrumentViewer.h"
#include "jucemeridanelib/widgets/patching/ModuleManager.h"
#include "jucemeridanelib/widgets/patching/Stomps.h"

#include "jucemeridanelib/widgets/ElementRows.h"

namespace Meridane {
namespace JuceMeridaneLib {

void AddPatchWidgetElements(DeclarativeUI::UIBuilder& builder)
{
    namespace Elements = EditorNames::Elements;
    // The template argument is the only link between a name and its class, so two swapped rows
    // would still compile and only show up as the wrong widget in a skin.
    builder.AddComponentElement(Elements::kCableManager, ComponentRow<CableManager>());
    builder.AddComponentElement(Elements::kCableInput, ComponentRow<CableInput>());
    builder.AddComponentElement(Elements::kCableOutput, ComponentRow<CableOutput>());
    builder.AddComponentElement(Elements::kEffectPedals, ComponentRow<EffectPedals>());
    builder.AddComponentElement(Elements::kStomps, ComponentRow<Stomps>());
    builder.AddComponentElement(Elements::kStompCable, ComponentRow<StompCable>());
    builder.AddComponentElement(Elements::kModuleManager, ComponentRow<ModuleManager>());
    builder.AddComponentElement(Elements::kInstrumentViewer, ComponentRow<InstrumentViewer>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
