/*
 * Fills one UIBuilder with the elements of the widget families by passing it to each family's own
 * function in turn. The builder is taken by reference and nothing is kept here, so its ownership
 * stays with the caller and a second builder needs a call of its own. A new family is connected by
 * including its header above and adding its call to the list below.
 */
#include "jucemeridanelib/widgets/WidgetElements.h"

#include "jucemeridanelib/widgets/controls/ControlElements.h"
#include "jucemeridanelib/widgets/displays/DisplayElements.h"
#include "jucemeridanelib/widgets/editors/EditorElements.h"
#include "jucemeridanelib/widgets/keyboards/KeyboardElements.h"
#include "jucemeridanelib/widgets/layout/LayoutElements.h"
#include "jucemeridanelib/widgets/midilearn/MidiLearnElements.h"
#include "jucemeridanelib/widgets/pads/PadElements.h"
#include "jucemeridanelib/widgets/patching/PatchElements.h"
#include "jucemeridanelib/widgets/straven/StravenElements.h"
#include "jucemeridanelib/widgets/tooltips/MessageElements.h"
#include "jucemeridanelib/widgets/windows/WindowElements.h"

namespace Meridane {
namespace JuceMeridaneLib {

void AddStandardWidgetElements(DeclarativeUI::UIBuilder& builder)
{
    AddControlElements(builder);
    AddKeyboardElements(builder);
    AddDisplayElements(builder);
    AddWindowElements(builder);
    AddMessageElements(builder);
    AddMidiLearnElements(builder);
    AddLayoutElements(builder);
    AddEditorWidgetElements(builder);
    AddPadElements(builder);
    AddStravenWidgetElements(builder);
    AddPatchWidgetElements(builder);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
