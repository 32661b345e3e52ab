#pragma once
// PresetSavePopup ("preset-save-popup"): the "save as" panel. Open fills it from a preset's
// description; the user edits name, author, pack, type, comment and characteristics; OK checks
// them (CheckSaveFields) and shows the first refusal in the popup's message dialog, the popup
// staying open; a preset that exists already is overwritten only after the user confirms; the
// finished description goes to the SavePopupListener (the preset toolbar), which saves.
//
// Children: "Save Preset Name Editor", "Save Author Name Editor", "Save Comment Name Editor"
// (TextBox), "Save Pack Selector", "Save Type Selector" (BrowserCombobox), "Save Viewer
// Characteristics" (EditableSmartFilledComponent), "missing save as information dialog"
// (OkCancelDialog), "Save Buttons Cancel", "Save Buttons Ok" (Button). A missing one stops the
// build with "Missing mandatory button in PresetSavePopup".
//
// Message thread only.

#include "jucemeridanelib/Preset/PresetDataId.h"
#include "jucemeridanelib/PresetWidgets/PresetLoaders.h"
#include "jucemeridanelib/widgets/windows/ATopLevelComponent.h"

#include "basictools/xml/XmlTools.h"

#include <optional>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}
class BrowserCombobox;
class Button;
class EditableSmartFilledComponent;
class IPresetManager;
class OkCancelDialog;
class TextBox;

// Why a description cannot be saved: the message's field (or the text typed), title and text.
struct SaveRefusal
{
    std::string field;
    std::string title;
    std::string text;
};

// The first rule the description breaks: a name, author, pack and type are required, "New
// Multi" is reserved, a pack spelled "factory" in any case is reserved outside sound-design
// mode, and name, author, pack and type must be usable as preset file names (IsSafePresetName).
std::optional<SaveRefusal> CheckSaveFields(const PresetDataId& id, bool soundDesignMode);

class PresetSavePopup : public ATopLevelComponent, public IPresetSavePopup
{
public:
    static constexpr const char* kElement = "preset-save-popup";
    static constexpr const char* kAllowedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
    static constexpr const char* kOverwriteTitle = "Overwrite existing file ?";

    PresetSavePopup(const std::string& name, IPresetManager& manager);
    ~PresetSavePopup() override;
    static PresetSavePopup* Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;

    bool IsMandatoryButtonsDefined() const;
    void Open(const PresetDataId& id, SavePopupListener* listener);
    // The multi loader's save of one voice, prepared as Open does.
    void OpenFor(const PresetDataId& id, SavePopupListener* listener) override;
    PresetDataId BuildPresetDataId() const;
    // OK: checks, the overwrite question, then the listener. False when nothing was handed on.
    bool Confirm();
    // The message dialog with the title and field + text, modally; its result.
    int ShowMessage(const std::string& field, const std::string& title, const std::string& text);
    const std::string& GetLastMessage() const { return mLastMessage; }

    TextBox* GetNameEditor() const { return mNameEditor; }
    TextBox* GetAuthorEditor() const { return mAuthorEditor; }
    BrowserCombobox* GetPackSelector() const { return mPackSelector; }
    BrowserCombobox* GetTypeSelector() const { return mTypeSelector; }

private:
    IPresetManager& mManager;
    SavePopupListener* mListener = nullptr;
    TextBox* mNameEditor = nullptr;
    TextBox* mAuthorEditor = nullptr;
    BrowserCombobox* mPackSelector = nullptr;
    BrowserCombobox* mTypeSelector = nullptr;
    TextBox* mCommentEditor = nullptr;
    EditableSmartFilledComponent* mCharacteristics = nullptr;
    OkCancelDialog* mMessageDialog = nullptr;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    PresetDataId mEditedId;
    std::string mLastMessage;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
