#pragma once
// AddDisplayElements: the meters' and displays' rows in a skin builder's element table:
// "vumeter", "cpumeter", the wave drawer, the graduation, the voice modulator, the matrix line
// and highlight, the time ruler, the equaliser, the waveform display and viewer, and the
// distortion, reverb and galaxy screens.
//
// AddStandardWidgetElements (WidgetElements.h) calls it. Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

void AddDisplayElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
