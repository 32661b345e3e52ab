/*
 * Registers the display widgets with a skin builder by pairing an element name with the
 * ComponentRow of the class that serves it. It only adds rows to the builder it is given and keeps
 * no state of its own. CpuMeter and the three effect screens each have a static Create that takes
 * the node, the name and the builder.
 */
#include "jucemeridanelib/widgets/displays/DisplayElements.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/ElementRows.h"
#include "jucemeridanelib/widgets/displays/CpuMeter.h"
#include "jucemeridanelib/widgets/displays/EffectScreens.h"
#include "jucemeridanelib/widgets/displays/GraduationComponent.h"
#include "jucemeridanelib/widgets/displays/MatrixLine.h"
#include "jucemeridanelib/widgets/displays/ParamEQ.h"
#include "jucemeridanelib/widgets/displays/TimeRuler.h"
#include "jucemeridanelib/widgets/displays/VeliskWaveDrawer.h"
#include "jucemeridanelib/widgets/displays/VoiceModulator.h"
#include "jucemeridanelib/widgets/displays/VuMeter.h"
#include "jucemeridanelib/widgets/displays/Waveforms.h"

namespace Meridane {
namespace JuceMeridaneLib {

void AddDisplayElements(DeclarativeUI::UIBuilder& builder)
{
    builder.AddComponentElement("vumeter", ComponentRow<VuMeter>());
    builder.AddComponentElement("cpumeter", ComponentRow<CpuMeter>());
    // This element name is a constant of the widget class itself, while the rows below take theirs
    // from EditorNames::Elements.
    builder.AddComponentElement(VeliskWaveDrawer::kElement, ComponentRow<VeliskWaveDrawer>());
    namespace Elements = EditorNames::Elements;
    builder.AddComponentElement(Elements::kGraduation, ComponentRow<GraduationComponent>());
    builder.AddComponentElement(Elements::kVoiceModulator, ComponentRow<VoiceModulator>());
    builder.AddComponentElement(Elements::kMatrixLine, ComponentRow<MatrixLine>());
    builder.AddComponentElement(Elements::kMatrixHighlight, ComponentRow<MatrixHighlight>());
    builder.AddComponentElement(Elements::kTimeRuler, ComponentRow<TimeRuler>());
    builder.AddComponentElement(Elements::kParamEq, ComponentRow<ParamEQ>());
    builder.AddComponentElement(Elements::kWaveformDisplay, ComponentRow<WaveformDisplay>());
    builder.AddComponentElement(Elements::kWaveformViewer, ComponentRow<WaveformViewer>());
    // The Create methods of the three effect screens pass these same constants to
    // EditorAttributes, so changing one changes both the registered element and the name their
    // attributes are read under.
    builder.AddComponentElement(Elements::kDistortionScreen, ComponentRow<DistortionScreen>());
    builder.AddComponentElement(Elements::kReverbScreen, ComponentRow<ReverbScreen>());
    builder.AddComponentElement(Elements::kGalaxyScreen, ComponentRow<GalaxyScreen>());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
