#pragma once
// AddEditorWidgetElements: adds the envelope and note-curve editors' elements to a skin
// builder's element table ("adsrenvelope", "multipointenvelopeditor", "envelopeeditor",
// "envelopemixer", "notecurveeditor", "modulation-curve", "joystick",
// "xyparameterpin", "vocalfilter", "curve-small-view", "curve-editor",
// "histogram", "step-sequencer", "rangeselector").
//
// Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

void AddEditorWidgetElements(DeclarativeUI::UIBuilder& builder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
