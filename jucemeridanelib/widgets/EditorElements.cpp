#include "jucemeridanelib/widgets/EditorElements.h"

#include "jucemeridanelib/widgets/ADSREnvelope.h"
#include "jucemeridanelib/widgets/CurveEditor.h"
#include "jucemeridanelib/widgets/CurveSmallView.h"
#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/EnvelopeEditor.h"
#include "jucemeridanelib/widgets/EnvelopeMixer.h"
#include "jucemeridanelib/widgets/Histogram.h"
#include "jucemeridanelib/widgets/Joystick.h"
#include "jucemeridanelib/widgets/ModulationCurve.h"
#include "jucemeridanelib/widgets/MultiPointEnvelopEditor.h"
#include "jucemeridanelib/widgets/NoteCurveEditor.h"
#include "jucemeridanelib/widgets/RangeSelector.h"
#include "jucemeridanelib/widgets/StepSequencer.h"
#include "jucemeridanelib/widgets/VocalFilterComponentXY.h"
#include "jucemeridanelib/widgets/XYParameterPin.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

template <typename Widget>
DeclarativeUI::UIBuilder::ComponentElement EditorRow()
{
    return {[](XmlNode* node, const std::string& title, DeclarativeUI::UIBuilder& builder)
                -> DeclarativeUI::SmartComponent* { return Widget::Create(node, title, builder); },
            false};
}

}  // namespace

void AddEditorWidgetElements(DeclarativeUI::UIBuilder& builder)
{
    namespace Elements = EditorNames::Elements;
    builder.AddComponentElement(Elements::kAdsrEnvelope, EditorRow<ADSREnvelope>());
    builder.AddComponentElement(Elements::kMultiPointEnvelopEditor,
                                EditorRow<MultiPointEnvelopEditor>());
    builder.AddComponentElement(Elements::kEnvelopeEditor, EditorRow<EnvelopeEditor>());
    builder.AddComponentElement(Elements::kEnvelopeMixer, EditorRow<EnvelopeMixer>());
    builder.AddComponentElement(Elements::kNoteCurveEditor, EditorRow<NoteCurveEditor>());
    builder.AddComponentElement(Elements::kModulationCurve, EditorRow<ModulationCurve>());
    builder.AddComponentElement(Elements::kCurveSmallView, EditorRow<CurveSmallView>());
    builder.AddComponentElement(Elements::kCurveEditor, EditorRow<CurveEditor>());
    builder.AddComponentElement(Elements::kHistogram, EditorRow<Histogram>());
    builder.AddComponentElement(Elements::kStepSequencer, EditorRow<StepSequencer>());
    builder.AddComponentElement(Elements::kRangeSelector, EditorRow<RangeSelector>());
    builder.AddComponentElement(Elements::kJoystick, EditorRow<Joystick>());
    builder.AddComponentElement(Elements::kXyParameterPin, EditorRow<XYParameterPin>());
    builder.AddComponentElement(Elements::kVocalFilter, EditorRow<VocalFilterComponentXY>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
