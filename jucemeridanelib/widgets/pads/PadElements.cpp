/*
 * Registers the pad widgets with a builder, pairing each element name with the class that
 * ComponentRow is instantiated for. Nothing is created here; the builder just receives the rows.
 */
#include "jucemeridanelib/widgets/pads/PadElements.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/ElementRows.h"
#include "jucemeridanelib/widgets/pads/Histogram.h"
#include "jucemeridanelib/widgets/pads/Joystick.h"
#include "jucemeridanelib/widgets/pads/RangeSelector.h"
#include "jucemeridanelib/widgets/pads/StepSequencer.h"
#include "jucemeridanelib/widgets/pads/VocalFilterComponentXY.h"
#include "jucemeridanelib/widgets/pads/XYParameterPin.h"

namespace Meridane {
namespace JuceMeridaneLib {

// A further pad needs its header included above, a name in EditorNames::Elements and a row here.
// ComponentRow takes the class as a template argument, so the full class definition has to be
// visible.
void AddPadElements(DeclarativeUI::UIBuilder& builder)
{
    namespace Elements = EditorNames::Elements;
    builder.AddComponentElement(Elements::kHistogram, ComponentRow<Histogram>());
    builder.AddComponentElement(Elements::kStepSequencer, ComponentRow<StepSequencer>());
    builder.AddComponentElement(Elements::kRangeSelector, ComponentRow<RangeSelector>());
    builder.AddComponentElement(Elements::kJoystick, ComponentRow<Joystick>());
    builder.AddComponentElement(Elements::kXyParameterPin, ComponentRow<XYParameterPin>());
    builder.AddComponentElement(Elements::kVocalFilter, ComponentRow<VocalFilterComponentXY>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
