/*
 * Ties four skin element names to keyboard widget classes in the builder it is given, so the
 * element name written in a skin decides which class is made. A new keyboard needs its include and
 * its own row here.
 */
#include "jucemeridanelib/widgets/keyboards/KeyboardElements.h"

#include "jucemeridanelib/widgets/ElementRows.h"
#include "jucemeridanelib/widgets/keyboards/EightPositionsKeyboard.h"
#include "jucemeridanelib/widgets/keyboards/Keyboard.h"
#include "jucemeridanelib/widgets/keyboards/Ribbon.h"
#include "jucemeridanelib/widgets/keyboards/SoftKeyboard.h"

namespace Meridane {
namespace JuceMeridaneLib {

void AddKeyboardElements(DeclarativeUI::UIBuilder& builder)
{
    builder.AddComponentElement("keyboard", ComponentRow<Keyboard>());
    builder.AddComponentElement("soft-keyboard", ComponentRow<SoftKeyboard>());
    builder.AddComponentElement("eight-positions-keyboard", ComponentRow<EightPositionsKeyboard>());
    builder.AddComponentElement("ribbon", ComponentRow<Ribbon>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
