#pragma once
// Adds the UI action nodes to a skin builder's action table: "signal_dispatcher",
// "mouse_dispatcher", "data_dispatcher", "discrete_param_converter",
// "linkedcompparamdispatcher", "param_copier" and "groupvoicemanager", and the shared component
// "preferences". Message thread, before the build.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddActionNodeElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
