#pragma once
// AddEditorWidgetElements: adds the envelope and curve editors' elements to a skin builder's
// element table ("adsrenvelope", "multipointenvelopeditor", "envelopeeditor", "envelopemixer",
// "notecurveeditor", "modulation-curve", "curve-small-view", "curve-editor", the basic,
// velocity and browsable velocity curve editors).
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
