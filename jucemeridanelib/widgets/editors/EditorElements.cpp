/*
 * Registers the envelope and curve editor widgets with a builder, each as an element name paired
 * with a row made from the widget's class. It keeps no state of its own: the whole effect is on
 * the builder passed in.
 */
#include "jucemeridanelib/widgets/editors/EditorElements.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/ElementRows.h"
#include "jucemeridanelib/widgets/editors/ADSREnvelope.h"
#include "jucemeridanelib/widgets/editors/BasicCurveEditor.h"
#include "jucemeridanelib/widgets/editors/BrowsableVelocityEditor.h"
#include "jucemeridanelib/widgets/editors/CurveEditor.h"
#include "jucemeridanelib/widgets/editors/CurveSmallView.h"
#include "jucemeridanelib/widgets/editors/EnvelopeEditor.h"
#include "jucemeridanelib/widgets/editors/EnvelopeMixer.h"
#include "jucemeridanelib/widgets/editors/ModulationCurve.h"
#include "jucemeridanelib/widgets/editors/MultiPointEnvelopEditor.h"
#include "jucemeridanelib/widgets/editors/NoteCurveEditor.h"

namespace Meridane {
namespace JuceMeridaneLib {

// A new editor needs its header above, a name in EditorNames::Elements and a row here. Nothing
// ties a name to its class except the row, so a mismatched pair still compiles.
void AddEditorWidgetElements(DeclarativeUI::UIBuilder& builder)
{
    namespace Elements = EditorNames::Elements;
    builder.AddComponentElement(Elements::kAdsrEnvelope, ComponentRow<ADSREnvelope>());
    builder.AddComponentElement(Elements::kMultiPointEnvelopEditor,
                                ComponentRow<MultiPointEnvelopEditor>());
    // Only this row and the ModulationCurve row pass true to ComponentRow, so keep the argument
    // when rows are moved or copied.
    builder.AddComponentElement(Elements::kEnvelopeEditor, ComponentRow<EnvelopeEditor>(true));
    builder.AddComponentElement(Elements::kEnvelopeMixer, ComponentRow<EnvelopeMixer>());
    builder.AddComponentElement(Elements::kNoteCurveEditor, ComponentRow<NoteCurveEditor>());
    builder.AddComponentElement(Elements::kModulationCurve, ComponentRow<ModulationCurve>(true));
    builder.AddComponentElement(Elements::kCurveSmallView, ComponentRow<CurveSmallView>());
    builder.AddComponentElement(Elements::kCurveEditor, ComponentRow<CurveEditor>());
    builder.AddComponentElement(Elements::kBasicCurveEditor, ComponentRow<BasicCurveEditor>());
    // No header above bears this class's name: its declaration arrives through one of the other
    // includes, so an include that seems unused may be needed here.
    builder.AddComponentElement(Elements::kVelocityCurveEditor,
                                ComponentRow<VelocityCurveEditor>());
    builder.AddComponentElement(Elements::kBrowsableVelocityEditor,
                                ComponentRow<BrowsableVelocityEditor>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
