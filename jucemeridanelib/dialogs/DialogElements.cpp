/*
 * Maps two element names of a UI description to the factories of the dialogs, so a builder can
 * create them as components of its tree.
 */
#include "jucemeridanelib/dialogs/DialogElements.h"

#include "jucemeridanelib/dialogs/OkCancelDialog.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

void AddDialogElements(UIBuilder& builder)
{
    using Element = UIBuilder::ComponentElement;
    // The root is asked for inside the lambda, so the dialog is centred around the root the
    // builder has when the element is created, not when the row is added.
    builder.AddComponentElement("dialog",
                                Element{[](XmlNode* node, const std::string& title,
                                           UIBuilder& b) -> SmartComponent* {
                                            return MeridaneDialog::Create(node, title,
                                                                          b.GetRootComponent());
                                        },
                                        false});
    // Takes no centring component: the OkCancelDialog constructor passes null, so its window goes
    // around the active window.
    builder.AddComponentElement("okcanceldialog",
                                Element{[](XmlNode* node, const std::string& title,
                                           UIBuilder&) -> SmartComponent* {
                                            return OkCancelDialog::Create(node, title);
                                        },
                                        false});
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
