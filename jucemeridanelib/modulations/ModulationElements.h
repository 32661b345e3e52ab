#pragma once
// Adds the modulation matrix's elements to a skin builder: the shared component
// "multimodulations" (MultiModulationsCache, named "MultiModulations") and the component
// "modulations-dest-panel" (ModulationsDestPanel). Message thread, before the build.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddModulationElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
