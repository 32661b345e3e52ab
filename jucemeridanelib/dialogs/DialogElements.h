#pragma once
// The element rows of the dialogs, added to a skin builder's element table before it builds:
// "dialog" (MeridaneDialog, centred around the builder's root when it runs) and
// "okcanceldialog" (OkCancelDialog). The plug-in's builder calls AddDialogElements once on
// every builder it creates, beside AddStandardWidgetElements. Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddDialogElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
