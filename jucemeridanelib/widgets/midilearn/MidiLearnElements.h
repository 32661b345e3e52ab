#pragma once
// The MIDI-learn rows of a skin builder's tables: the component element "toolbar_midiconfig"
// (MeridaneToolbarMidiConfig) and the shared component "dialog_midi_assign" (the editor's one
// ParamMidiAssignDialog, added hidden to the builder's root component, which owns it; the
// editor view finds it there by its name ParamMidiAssignDialog::kName). A builder without a MIDI
// assignment manager builds the toolbar's buttons in a plain panel and no dialog.
// AddStandardWidgetElements adds them. Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class SmartComponent;
class UIBuilder;
}  // namespace DeclarativeUI

class ParamMidiAssignDialog;

void AddMidiLearnElements(DeclarativeUI::UIBuilder& builder);

// The editor's MIDI Control Setup dialog below the root, null when the skin has none.
ParamMidiAssignDialog* FindMidiAssignDialog(DeclarativeUI::SmartComponent* root);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
