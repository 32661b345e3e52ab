/*
 * Registers two skin elements with a builder, the configuration toolbar and the hidden assignment
 * dialog, and finds that dialog again below a root component. Both factories ask the builder for
 * its MIDI assignment manager when the element is built, not at registration, and do without MIDI
 * learn when there is none.
 */
#include "jucemeridanelib/widgets/midilearn/MidiLearnElements.h"

#include "jucemeridanelib/widgets/midilearn/MeridaneToolbarMidiConfig.h"
#include "jucemeridanelib/widgets/midilearn/ParamMidiAssignDialog.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace {

void AddMidiAssignDialog(XmlNode* node, UIBuilder& builder)
{
    SmartComponent* root = builder.GetRootComponent();
    // A builder without MIDI learn (a test's, a tool's) has no dialog to open.
    if (root == nullptr || builder.GetMidiAssignmentManager() == nullptr)
        return;
    // A rebuilt skin replaces the dialog of the build before.
    root->RemoveChildEntry(ParamMidiAssignDialog::kName);
    // The unique_ptr owns the dialog until the last line passes it to the root's entries, so an
    // exception before that frees it.
    std::unique_ptr<ParamMidiAssignDialog> dialog =
        ParamMidiAssignDialog::Create(node, builder.GetMidiAssignmentManager(), builder);
    dialog->setVisible(false);
    root->addChildComponent(dialog.get());
    root->AddChildComponentEntry(dialog.release());
}

}  // namespace

void AddMidiLearnElements(UIBuilder& builder)
{
    // The factory tests the manager first because MeridaneToolbarMidiConfig::Create throws without
    // one.
    builder.AddComponentElement(
        "toolbar_midiconfig",
        UIBuilder::ComponentElement{[](XmlNode* node, const std::string& title,
                                       UIBuilder& b) -> SmartComponent* {
                                        // Without MIDI learn: the buttons alone, in a panel.
                                        if (b.GetMidiAssignmentManager() == nullptr)
                                            return new SmartComponent(title);
                                        return MeridaneToolbarMidiConfig::Create(node, title, b);
                                    },
                                    false});
    builder.AddSharedComponentElement("dialog_midi_assign", AddMidiAssignDialog);
}

// Looks only at the root's direct children, where AddMidiAssignDialog puts the dialog, and returns
// the first one of the right type whatever its name.
ParamMidiAssignDialog* FindMidiAssignDialog(SmartComponent* root)
{
    if (root == nullptr)
        return nullptr;
    for (int i = 0; i < root->GetNbChildren(); ++i)
        if (auto* dialog = dynamic_cast<ParamMidiAssignDialog*>(root->GetChild(i)))
            return dialog;
    return nullptr;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
