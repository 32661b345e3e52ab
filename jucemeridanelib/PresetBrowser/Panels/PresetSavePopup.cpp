/*
 * Runs the "save as" panel from filling its fields to handing the finished description to a
 * listener. UpdateAfterChildrenLoading must have found the child widgets first; Open then copies a
 * preset's description into them and remembers the original in mEditedId. A click on OK runs
 * Confirm, which rebuilds the description from the widgets, passes it through CheckSaveFields and
 * asks about overwriting before it calls the listener. Refusals and the overwrite question share
 * one modal dialog, and the last text raised is kept in mLastMessage.
 */
#include "jucemeridanelib/PresetBrowser/Panels/PresetSavePopup.h"

#include "jucemeridanelib/PresetBrowser/Panels/PanelSupport.h"

#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Panels/BrowserCombobox.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/dialogs/OkCancelDialog.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/TextBox.h"

#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Longest texts the user can type, in characters. The selector length also limits the entries of
// the characteristics list.
constexpr int kNameLength = 21;
constexpr int kSelectorLength = 16;
constexpr int kCommentLength = 250;
constexpr const char* kMissing = "Missing information";
// Appended directly to the field name by ShowMessage, so it starts with the apostrophe: "Bank"
// gives "Bank's name is mandatory."
constexpr const char* kMandatory = "'s name is mandatory.";

// Lower-cases a copy for comparing and sorting. The lambda takes unsigned char because
// std::tolower is undefined for negative values, which plain char can hold for non-ASCII bytes.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// Tests run in a fixed order and stop at the first hit, so the user sees one problem at a time.
// With both author and bank empty, only the author is reported. The empty checks come before the
// file name check, so a blank field gets the "mandatory" message.
std::optional<SaveRefusal> CheckSaveFields(const PresetDataId& id, bool soundDesignMode)
{
    if (id.name.empty())
        return SaveRefusal{"Preset", kMissing, kMandatory};
    if (id.name == kNewMulti)
        return SaveRefusal{"Preset Name", "Reserved Name",
                           std::string(" '") + kNewMulti + "' is a reserved name."};
    if (id.soundDesigner.empty())
        return SaveRefusal{"Author", kMissing, kMandatory};
    if (id.pack.empty())
        return SaveRefusal{"Bank", kMissing, kMandatory};
    if (id.type.empty())
        return SaveRefusal{"Type", kMissing, kMandatory};
    // The typed text itself serves as the field, so "FACTORY" gives "FACTORY is a reserved bank
    // name".
    if (!soundDesignMode && Lower(id.pack) == "factory")
        return SaveRefusal{id.pack, "Reserved bank name", " is a reserved bank name"};
    // Holds pointers into id to avoid copying the strings; they are used only inside this call,
    // while id is alive.
    const std::pair<const char*, const std::string*> names[] = {{"Preset", &id.name},
                                                                {"Author", &id.soundDesigner},
                                                                {"Bank", &id.pack},
                                                                {"Type", &id.type}};
    for (const auto& [field, text] : names)
        if (!IsSafePresetName(*text))
            return SaveRefusal{field, "Invalid name",
                               "'s name cannot be used for a preset file: use letters, digits "
                               "and ._-(){}[]&' only."};
    return std::nullopt;
}

PresetSavePopup::PresetSavePopup(const std::string& name, IPresetManager& manager)
    : ATopLevelComponent(name, true, false), mManager(manager)
{
}

PresetSavePopup::~PresetSavePopup()
{
    // Both pointers are null until UpdateAfterChildrenLoading has found the buttons, so a popup
    // destroyed earlier has nothing to unregister.
    for (Button* button : {mCancelButton, mOkButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

PresetSavePopup* PresetSavePopup::Create(XmlNode* node, const std::string& name,
                                         DeclarativeUI::UIBuilder& builder)
{
    // The popup keeps this manager as a reference, so the manager has to outlive it.
    IPresetManager* manager = &RequirePresetManager(builder);
    auto* popup = new PresetSavePopup(name, *manager);
    const XmlAttribute* darkening = node->first_attribute("darkening-parent");
    // Darkening is on by default: only the exact value "0" turns it off, and a value such as
    // "false" leaves it on.
    popup->SetDarkening(darkening == nullptr || AttributeValue(*darkening) != "0");
    return popup;
}

// Guard used before the child pointers are dereferenced. Each failing call also writes an error
// with the popup's name to the log.
bool PresetSavePopup::IsMandatoryButtonsDefined() const
{
    if (mNameEditor != nullptr && mAuthorEditor != nullptr && mPackSelector != nullptr &&
        mTypeSelector != nullptr && mCommentEditor != nullptr && mCharacteristics != nullptr &&
        mMessageDialog != nullptr && mCancelButton != nullptr && mOkButton != nullptr)
        return true;
    CSingleton<CLog>::GetInstance()->Log(kLogInternal, CLog::kError,
                                         "Missing mandatory button in PresetSavePopup. ",
                                         GetName());
    return false;
}

// Looks the children up by name, and dynamic_cast turns a child of the wrong type into null, so it
// counts as missing. The check throws before the first pointer is used, and the listeners are
// added last, once all the fields are set up.
void PresetSavePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    const auto find = [this](const char* name) { return FindChildComponent(name, true, 0); };
    mNameEditor = dynamic_cast<TextBox*>(find("Save Preset Name Editor"));
    mAuthorEditor = dynamic_cast<TextBox*>(find("Save Author Name Editor"));
    mPackSelector = dynamic_cast<BrowserCombobox*>(find("Save Pack Selector"));
    mTypeSelector = dynamic_cast<BrowserCombobox*>(find("Save Type Selector"));
    mCommentEditor = dynamic_cast<TextBox*>(find("Save Comment Name Editor"));
    mCharacteristics =
        dynamic_cast<EditableSmartFilledComponent*>(find("Save Viewer Characteristics"));
    mMessageDialog = dynamic_cast<OkCancelDialog*>(find("missing save as information dialog"));
    mCancelButton = dynamic_cast<Button*>(find("Save Buttons Cancel"));
    mOkButton = dynamic_cast<Button*>(find("Save Buttons Ok"));
    if (!IsMandatoryButtonsDefined())
        throw std::runtime_error("Missing mandatory button in PresetSavePopup");
    // The fields are there to be typed into, whatever the skin says.
    for (TextBox* editor : {mNameEditor, mAuthorEditor, mCommentEditor})
        editor->SetEditable(true);
    for (TextBox* editor : {mNameEditor, mAuthorEditor})
        editor->GetEditor().setInputRestrictions(kNameLength, kAllowedCharacters);
    for (BrowserCombobox* selector : {mPackSelector, mTypeSelector})
        selector->SetInputRestrictions(kSelectorLength, kAllowedCharacters);
    mCommentEditor->GetEditor().setInputRestrictions(kCommentLength, kAllowedCharacters);
    mCharacteristics->SetItemInputRestrictions(kSelectorLength, kAllowedCharacters);
    mCancelButton->AddListener(this);
    mOkButton->AddListener(this);
}

void PresetSavePopup::OpenFor(const PresetDataId& id, SavePopupListener* listener)
{
    Open(id, listener);
}

// Keeps the whole description in mEditedId, so fields without a widget survive until
// BuildPresetDataId. The widgets are refilled on each call, so text from an earlier opening does
// not carry over.
void PresetSavePopup::Open(const PresetDataId& id, SavePopupListener* listener)
{
    mListener = listener;
    mEditedId = id;
    // A new multi with instrument 1 starts with a blank name instead of the reserved one. With
    // another instrument value the reserved name stays in the editor, and CheckSaveFields refuses
    // it until it is changed.
    if (id.name == kNewMulti && id.instrument == 1)
        mEditedId.name.clear();
    if (!IsMandatoryButtonsDefined())
        return;
    auto& controller = mManager.GetPresetBrowserController();
    mAuthorEditor->ApplyText(mEditedId.soundDesigner);
    const std::vector<std::string> packs = controller.GetQueries().GetPackNames(
        mManager.IsSoundDesignMode() ? kOriginAll : kOriginUser);
    // A pack that is not in the list for the current mode is replaced by "User" in the selector;
    // mEditedId keeps the original pack.
    const bool known = std::find(packs.begin(), packs.end(), id.pack) != packs.end();
    mPackSelector->SetText(known ? id.pack : "User");
    mTypeSelector->SetText(id.type);
    mCommentEditor->ApplyText(id.comment);
    mNameEditor->ApplyText(mEditedId.name);
    std::vector<std::string> characteristics = controller.GetQueries().GetCharacteristicNames();
    // Sorted without regard to case: "acid" comes before "Bass", where a plain comparison would
    // put the capital first.
    std::sort(characteristics.begin(), characteristics.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    mCharacteristics->SetItems(characteristics, true, true);
    mCharacteristics->SetSelection(id.characteristics);
    mLastMessage.clear();
    if (mNameEditor->isShowing())
        mNameEditor->SetFocus(true);
}

// Starts from mEditedId and overwrites what the panel can change, so the other fields pass through
// as Open received them. Each call stamps the current time.
PresetDataId PresetSavePopup::BuildPresetDataId() const
{
    PresetDataId id = mEditedId;
    if (!IsMandatoryButtonsDefined())
        return id;
    id.name = mNameEditor->GetText();
    id.soundDesigner = mAuthorEditor->GetText();
    id.pack = mPackSelector->GetText();
    id.type = mTypeSelector->GetText();
    id.comment = mCommentEditor->GetText();
    id.characteristics.clear();
    // The list's own kAddEntryLabel row can be among the selected names; it is dropped so that it
    // is not stored as a characteristic.
    for (const std::string& name : mCharacteristics->GetSelectedNames())
        if (name != kAddEntryLabel)
            id.characteristics.push_back(name);
    id.saveTime = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    // Set from the current mode, not from the preset opened: a factory preset saved outside sound
    // design mode becomes a non-factory one.
    id.factory = mManager.IsSoundDesignMode();
    if (id.factory)
        CSingleton<CLog>::GetInstance()->Log(kLogPreset, CLog::kInfo,
                                             "Sound Design Mode : save into Factory");
    return id;
}

int PresetSavePopup::ShowMessage(const std::string& field, const std::string& title,
                                 const std::string& text)
{
    // Recorded before the dialog test, so GetLastMessage works even when there is no dialog.
    mLastMessage = field + text;
    if (mMessageDialog == nullptr)
        return 0;
    mMessageDialog->SetWindowTitle(title);
    // The dialog is shared with the overwrite question, which fills the description; it is emptied
    // here so the old text does not show under a refusal.
    mMessageDialog->SetDescription("", 0);
    mMessageDialog->SetTitle(mLastMessage, true);
    return mMessageDialog->ShowModal();
}

// The description is built once, so the values checked, looked up in the database and handed to
// the listener are the same, whatever happens to the widgets meanwhile.
bool PresetSavePopup::Confirm()
{
    if (!IsMandatoryButtonsDefined())
        return false;
    const PresetDataId typed = BuildPresetDataId();
    if (const auto refusal = CheckSaveFields(typed, mManager.IsSoundDesignMode()))
    {
        ShowMessage(refusal->field, refusal->title, refusal->text);
        return false;
    }
    // Called only after the checks pass, so a refusal leaves the fields open for correction. It
    // comes before the overwrite question, so declining that does not lead back to the fields.
    CloseComponent("");
    if (mManager.PresetExistsInDatabase(typed))
    {
        mMessageDialog->SetWindowTitle(kOverwriteTitle);
        // ShowMessage puts its text in the title; it is cleared here because this question goes in
        // the description.
        mMessageDialog->SetTitle("", true);
        mMessageDialog->SetDescription(
            "The preset you chose already exists.\nAre you sure you want to overwrite it ?\nThis "
            "operation can not be reverted.",
            60);
        mLastMessage = kOverwriteTitle;
        // A result of 0 means the user declined; the listener is then not called.
        if (mMessageDialog->ShowModal() == 0)
        {
            CSingleton<CLog>::GetInstance()->Log(
                kLogPreset, CLog::kInfo,
                "save action canceled by the user to not overwrite another preset ",
                typed.ToString());
            return false;
        }
    }
    if (mListener != nullptr)
        mListener->PopupSaveOk(typed);
    return true;
}

void PresetSavePopup::onSmartComponentClicked(SmartComponent* component,
                                              const juce::MouseEvent& event)
{
    // The null test matters because the button pointers are null before the children are loaded,
    // and a null component would otherwise match the cancel button.
    if (component != nullptr && component == mCancelButton)
        CloseComponent("");
    else if (component != nullptr && component == mOkButton)
        Confirm();
    else
        ATopLevelComponent::onSmartComponentClicked(component, event);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
