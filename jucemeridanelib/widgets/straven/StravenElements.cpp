#include "jucemeridanelib/widgets/straven/StravenElements.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/straven/AdditiveWaveform.h"
#include "jucemeridanelib/widgets/straven/KeyboardRange.h"
#include "jucemeridanelib/widgets/straven/PartialSelector.h"
#include "jucemeridanelib/widgets/straven/ThreeDWaveDisplay.h"
#include "jucemeridanelib/widgets/straven/TimeSliceLine.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

template <typename Widget>
DeclarativeUI::UIBuilder::ComponentElement StravenRow()
{
    return {[](XmlNode* node, const std::string& title, DeclarativeUI::UIBuilder& builder)
                -> DeclarativeUI::SmartComponent* { return Widget::Create(node, title, builder); },
            false};
}

}  // namespace

void AddStravenWidgetElements(DeclarativeUI::UIBuilder& builder)
{
    namespace Elements = EditorNames::Elements;
    builder.AddComponentElement(Elements::kTimeSliceLine, StravenRow<TimeSliceLine>());
    builder.AddComponentElement(Elements::kTimeSliceSelector, StravenRow<TimeSliceSelector>());
    builder.AddComponentElement(Elements::kPartialSelector, StravenRow<PartialSelector>());
    builder.AddComponentElement(Elements::kKbdRangeSelector, StravenRow<KeyboardRangeSelector>());
    builder.AddComponentElement(Elements::kKbdRuler, StravenRow<KeyboardRuler>());
    builder.AddComponentElement(Elements::kAdditiveWaveformDisplay,
                                StravenRow<AdditiveWaveformDisplay>());
    builder.AddComponentElement(Elements::k3dWaveDisplay, StravenRow<ThreeDWaveDisplay>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
