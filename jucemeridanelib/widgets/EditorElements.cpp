/*
 * Ties skin element names to the widget classes that implement them. EditorRow turns a widget
 * class into a table row with a creation function, and AddEditorWidgetElements hands the rows to
 * the builder; no widget is built at that moment. When a row's function is called with an XML
 * node, a title and a builder, it forwards them to the widget's static Create. The lambdas capture
 * nothing, so a row holds no reference to the builder it was added through. The call has to come
 * before the builder meets these names in a skin.
 */
#include "jucemeridanelib/widgets/EditorElements.h"

#include "jucemeridanelib/widgets/ADSREnvelope.h"
#include "jucemeridanelib/widgets/BasicCurveEditor.h"
#include "jucemeridanelib/widgets/BrowsableVelocityEditor.h"
#include "jucemeridanelib/widgets/ComponentFlasher.h"
#include "jucemeridanelib/widgets/CurveEditor.h"
#include "jucemeridanelib/widgets/CurveSmallView.h"
#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/EffectScreens.h"
#include "jucemeridanelib/widgets/EnvelopeEditor.h"
#include "jucemeridanelib/widgets/EnvelopeMixer.h"
#include "jucemeridanelib/widgets/GraduationComponent.h"
#include "jucemeridanelib/widgets/Histogram.h"
#include "jucemeridanelib/widgets/HoverableSlider.h"
#include "jucemeridanelib/widgets/Joystick.h"
#include "jucemeridanelib/widgets/MatrixLine.h"
#include "jucemeridanelib/widgets/ModulationCurve.h"
#include "jucemeridanelib/widgets/MultiPointEnvelopEditor.h"
#include "jucemeridanelib/widgets/NoteCurveEditor.h"
#include "jucemeridanelib/widgets/ParamEQ.h"
#include "jucemeridanelib/widgets/ParamLabel.h"
#include "jucemeridanelib/widgets/RangeSelector.h"
#include "jucemeridanelib/widgets/Spinner.h"
#include "jucemeridanelib/widgets/StepSequencer.h"
#include "jucemeridanelib/widgets/TimeRuler.h"
#include "jucemeridanelib/widgets/VocalFilterComponentXY.h"
#include "jucemeridanelib/widgets/VoiceModulator.h"
#include "jucemeridanelib/widgets/Waveforms.h"
#include "jucemeridanelib/widgets/XYParameterPin.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Widget must have a static Create that takes these three arguments and returns a pointer
// convertible to SmartComponent*; otherwise the row that names it fails to compile. The explicit
// return type does the conversion inside the lambda, so each widget yields the same signature.
// That conversion needs the full class definition, hence the widget headers above.
template <typename Widget>
DeclarativeUI::UIBuilder::ComponentElement EditorRow(bool readsOwnChildren = false)
{
    return {[](XmlNode* node, const std::string& title, DeclarativeUI::UIBuilder& builder)
                -> DeclarativeUI::SmartComponent* { return Widget::Create(node, title, builder); },
            readsOwnChildren};
}

}  // namespace

// The widget classes resolve in JuceMeridaneLib, while the element names are reached through an
// alias for EditorNames::Elements. A using-directive for EditorNames would break this: it also
// contains namespaces called CurveEditor, Histogram and so on, which would make those class names
// ambiguous. Names in Elements without a row here, such as kCableInput, are not added by this
// call.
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
    // The one row that passes true for readsOwnChildren; the other rows take the default, false.
    builder.AddComponentElement(Elements::kHoverableKnob, EditorRow<HoverableSlider>(true));
    builder.AddComponentElement(Elements::kGraduation, EditorRow<GraduationComponent>());
    builder.AddComponentElement(Elements::kParamLabel, EditorRow<ParamLabel>());
    builder.AddComponentElement(Elements::kSpinner, EditorRow<Spinner>());
    builder.AddComponentElement(Elements::kVoiceModulator, EditorRow<VoiceModulator>());
    builder.AddComponentElement(Elements::kMatrixLine, EditorRow<MatrixLine>());
    builder.AddComponentElement(Elements::kTimeRuler, EditorRow<TimeRuler>());
    builder.AddComponentElement(Elements::kParamEq, EditorRow<ParamEQ>());
    builder.AddComponentElement(Elements::kWaveformDisplay, EditorRow<WaveformDisplay>());
    builder.AddComponentElement(Elements::kWaveformViewer, EditorRow<WaveformViewer>());
    builder.AddComponentElement(Elements::kDistortionScreen, EditorRow<DistortionScreen>());
    builder.AddComponentElement(Elements::kReverbScreen, EditorRow<ReverbScreen>());
    builder.AddComponentElement(Elements::kGalaxyScreen, EditorRow<GalaxyScreen>());
    builder.AddComponentElement(Elements::kMatrixHighlight, EditorRow<MatrixHighlight>());
    builder.AddComponentElement(Elements::kBasicCurveEditor, EditorRow<BasicCurveEditor>());
    builder.AddComponentElement(Elements::kVelocityCurveEditor, EditorRow<VelocityCurveEditor>());
    builder.AddComponentElement(Elements::kBrowsableVelocityEditor,
                                EditorRow<BrowsableVelocityEditor>());
    // An action cannot use EditorRow: its creator returns an ISmartComponentListener*, not a
    // SmartComponent*, and it goes to a different builder call. The lambda works with the builder
    // passed in as owner and does not capture the outer one.
    builder.AddActionElement(
        Elements::kComponentFlasherAction,
        {[](XmlNode* node, const std::string& title,
            DeclarativeUI::UIBuilder& owner) -> DeclarativeUI::ISmartComponentListener* {
             return ComponentFlasher::Create(node, title, owner);
         },
         false});
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
