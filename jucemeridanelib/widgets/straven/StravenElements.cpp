/*
 * Fills a skin builder's element table with the widgets of one page, pairing each element name
 * with a row made for the class behind it. It keeps no state of its own; everything goes into the
 * builder passed in.
 */
#include "jucemeridanelib/widgets/straven/StravenElements.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/straven/AdditiveWaveform.h"
#include "jucemeridanelib/widgets/straven/KeyboardRange.h"
#include "jucemeridanelib/widgets/straven/PartialSelector.h"
#include "jucemeridanelib/widgets/straven/ThreeDWaveDisplay.h"
#include "jucemeridanelib/widgets/straven/TimeSliceLine.h"

#include "jucemeridanelib/widgets/ElementRows.h"

namespace Meridane {
namespace JuceMeridaneLib {

void AddStravenWidgetElements(DeclarativeUI::UIBuilder& builder)
{
    namespace Elements = EditorNames::Elements;
    // The name and the template argument belong together, as the pair decides which class stands
    // behind an element: kKbdRuler stands for KeyboardRuler. A further widget needs its own pair
    // here and its header above.
    builder.AddComponentElement(Elements::kTimeSliceLine, ComponentRow<TimeSliceLine>());
    builder.AddComponentElement(Elements::kTimeSliceSelector, ComponentRow<TimeSliceSelector>());
    builder.AddComponentElement(Elements::kPartialSelector, ComponentRow<PartialSelector>());
    builder.AddComponentElement(Elements::kKbdRangeSelector, ComponentRow<KeyboardRangeSelector>());
    builder.AddComponentElement(Elements::kKbdRuler, ComponentRow<KeyboardRuler>());
    builder.AddComponentElement(Elements::kAdditiveWaveformDisplay,
                                ComponentRow<AdditiveWaveformDisplay>());
    builder.AddComponentElement(Elements::k3dWaveDisplay, ComponentRow<ThreeDWaveDisplay>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
