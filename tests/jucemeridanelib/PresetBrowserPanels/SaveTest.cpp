// Saving from the preset toolbar: which saves open the save popup, the popup's checks of the
// typed fields (each refusal shown in its message, the popup left open), the overwrite question,
// and a write that fails after the popup closed (the error dialog, the browser unchanged).

#include "jucemeridanelib/PresetBrowserPanels/support/PanelTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Panels/ErrorMessageDialog.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/dialogs/OkCancelDialog.h"
#include "jucemeridanelib/dialogs/support/DialogTestSupport.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/TextBox.h"

#include <gtest/gtest.h>

namespace {

using namespace TarnixTest;
namespace Lib = Meridane::JuceMeridaneLib;

// A preset manager that records the presets it writes, or fails them on request.
class SavingManager : public Lib::IPresetManager
{
public:
    // Stands in for the write of a save. A refused write returns before anything is recorded or
    // made current, so mSaved and the current preset stay exactly as they were; the failure test
    // relies on both.
    bool ApplyStateToSlot(const Lib::PresetData& preset, int slot) override
    {
        if (mFailWrites)
            return false;
        // One entry per successful write, the name and the slot joined by "@": "Lush Copy" saved
        // to slot 0 is recorded as "Lush Copy@0".
        mSaved.push_back(preset.id.name + "@" + std::to_string(slot));
        SetCurrentPreset(preset);
        return true;
    }
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool mFailWrites = false;
    bool mSoundDesign = false;
    std::vector<std::string> mSaved;
};

// Collects the names the popup hands over once a save is confirmed. Names add up over several
// openings of the popup, so an empty list means that no opening so far was confirmed.
class Listener : public Lib::SavePopupListener
{
public:
    void PopupSaveOk(const Lib::PresetDataId& id) override { mConfirmed.push_back(id.name); }
    std::vector<std::string> mConfirmed;
};

class SaveTest : public BrowserPanelTest
{
protected:
    // The order matters: the library is generated before the controller is created over its
    // folder, and the widgets are looked up by title only once BuildOrFail has built the skin that
    // holds them.
    void SetUp() override
    {
        BrowserPanelTest::SetUp();
        GenerateLibrary(mLibraryRoot, 12);
        mPresets.SetPresetFolder(mLibraryRoot);
        mPresets.CreatePresetBrowserController(mLibraryRoot + "/db.db3", {"Tarnix"}, "Tarnix",
                                               ControllerOptions(&mNow, true, false));
        mManager = &mPresets;
        BuildOrFail(BrowserPanelSkin() + kToolbarSkin, BrowserConstants());
        mToolbar = Get<Lib::BrowserToolbarPreset>("Toolbar");
        mPopup = Get<Lib::PresetSavePopup>("PresetSavePopup");
        // Errors are collected as "title: text" instead of being shown, so a test can match the
        // title and the message in one string.
        mToolbar->SetErrorPresenter([this](const std::string& title, const std::string& text) {
            mErrors.push_back(title + ": " + text);
        });
    }
    // A user preset of this product, as the manager holds it.
    static Lib::PresetDataId UserPreset(const std::string& name)
    {
        // The arguments are name, pack, factory flag, type and author, so every preset made here
        // is a user one in pack "Mine" with no mandatory field empty.
        return MakeId(name, "Mine", false, "Pad", "Ada");
    }
    // Only the id is filled in and nothing is loaded or written: the tests that use this depend on
    // the current preset's identity, not on its sound.
    void MakeCurrent(const Lib::PresetDataId& id)
    {
        Lib::PresetData preset;
        preset.id = id;
        mPresets.SetCurrentPreset(preset);
    }

    ScriptedMenuRunner mRunner;
    SavingManager mPresets;
    Lib::BrowserToolbarPreset* mToolbar = nullptr;
    Lib::PresetSavePopup* mPopup = nullptr;
    std::vector<std::string> mErrors;
};

TEST_F(SaveTest, SaveOpensThePopupWhereTheSoundCannotBeSavedInPlace)
{
    // The first flag is the manager's mode for the case, the second whether Save must ask. The
    // factory preset appears twice with only the mode changed, which shows that the mode alone
    // decides there.
    struct Case
    {
        const char* what;
        Lib::PresetDataId id;
        bool soundDesign;
        bool popup;
    };
    // UserPreset gives a type to every id, so the case without one has to clear it afterwards.
    Lib::PresetDataId noType = UserPreset("Lush");
    noType.type.clear();
    const Case cases[] = {
        {"user preset", UserPreset("Lush"), false, false},
        {"factory preset", MakeId("Deep", "Pack 2", true, "Bass", "Bo"), false, true},
        {"factory preset, sound design", MakeId("Deep", "Pack 2", true, "Bass", "Bo"), true, false},
        {"new multi", UserPreset(Lib::kNewMulti), false, true},
        {"no pack", MakeId("Lush", "", false, "Pad", "Ada"), false, true},
        {"no type", noType, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with the popup closed and no recorded writes; otherwise a popup left
        // open by the case before would pass for one opened by this Save.
        mPopup->CloseComponent("");
        mPresets.mSaved.clear();
        mPresets.mSoundDesign = c.soundDesign;
        MakeCurrent(c.id);
        mToolbar->Save(false, 0);
        EXPECT_EQ(c.popup, mPopup->isVisible());
        // The two outcomes exclude each other: either the popup opens and nothing is written yet,
        // or exactly one preset is written and no popup shows.
        EXPECT_EQ(c.popup ? 0u : 1u, mPresets.mSaved.size());
    }
    // Save As always asks; a factory preset outside sound design proposes the "User" bank.
    mPresets.mSoundDesign = false;
    MakeCurrent(MakeId("Deep", "Pack 2", true, "Bass", "Bo"));
    mPopup->CloseComponent("");
    mToolbar->CallSlot<void()>("SaveAs");
    EXPECT_TRUE(mPopup->isVisible());
    // The proposed bank replaces the factory preset's own "Pack 2", while its name "Deep" is kept.
    EXPECT_EQ("User", mPopup->GetPackSelector()->GetText());
    EXPECT_EQ("Deep", mPopup->GetNameEditor()->GetText());
}

TEST_F(SaveTest, ThePopupRefusesEachMissingOrUnsafeFieldWithItsMessageAndStaysOpen)
{
    struct Case
    {
        const char* name;
        const char* author;
        const char* pack;
        const char* type;
        const char* message;
    };
    // Each row spoils one field and keeps the others valid, so the message can only come from that
    // field. "FaCtOrY" shows that the reserved bank is matched whatever its case and quoted as
    // typed; ".." and " " are not empty, yet are refused as file names.
    const Case cases[] = {
        {"", "Ada", "Mine", "Pad", "Preset's name is mandatory."},
        {"New Multi", "Ada", "Mine", "Pad", "Preset Name 'New Multi' is a reserved name."},
        {"Lush", "", "Mine", "Pad", "Author's name is mandatory."},
        {"Lush", "Ada", "", "Pad", "Bank's name is mandatory."},
        {"Lush", "Ada", "Mine", "", "Type's name is mandatory."},
        {"Lush", "Ada", "FaCtOrY", "Pad", "FaCtOrY is a reserved bank name"},
        {"..", "Ada", "Mine", "Pad", "Preset's name cannot be used for a preset file"},
        {"Lush", "Ada", " ", "Pad", "Bank's name cannot be used for a preset file"},
    };
    Listener listener;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Opening again for each row fills the fields from a valid id before the row's texts
        // replace them, so nothing typed for the row before remains.
        mPopup->Open(UserPreset("Lush"), &listener);
        mPopup->OpenComponent("");
        mPopup->GetNameEditor()->ApplyText(c.name);
        mPopup->GetAuthorEditor()->ApplyText(c.author);
        mPopup->GetPackSelector()->SetText(c.pack);
        mPopup->GetTypeSelector()->SetText(c.type);
        EXPECT_FALSE(mPopup->Confirm());
        // A position of 0 means the message starts with the expected text; more may follow it. A
        // text that is not found gives npos, which fails as well.
        EXPECT_EQ(0u, mPopup->GetLastMessage().find(c.message)) << mPopup->GetLastMessage();
        EXPECT_TRUE(mPopup->isVisible());
    }
    // Counted over the whole loop: eight refused rows must have shown eight dialogs, one each.
    EXPECT_EQ(static_cast<size_t>(std::size(cases)), mRunner.mDialogs.size());
    EXPECT_TRUE(listener.mConfirmed.empty());
    // In sound-design mode the factory bank is allowed.
    mPresets.mSoundDesign = true;
    // Only the bank is changed after this opening, so the name, author and type that pass the
    // checks are those taken from the id.
    mPopup->Open(UserPreset("Lush"), &listener);
    mPopup->GetPackSelector()->SetText("Factory");
    EXPECT_TRUE(mPopup->Confirm());
    // The listener is the one used for the refusals, so a single "Lush" also confirms that none of
    // them reached it.
    EXPECT_EQ(std::vector<std::string>{"Lush"}, listener.mConfirmed);
}

TEST_F(SaveTest, OverwritingAnExistingPresetAsksFirst)
{
    // "Preset 0" is a user preset of "Pack 0" in the generated library.
    const Lib::PresetDataId existing = MakeId("Preset 0", "Pack 0", false, "Bass", "Ada");
    Listener listener;
    // Cancel has to come first: the listener is shared by both passes, and after an accepted
    // overwrite the count of 0 expected on Cancel could no longer hold.
    for (const bool confirm : {false, true})
    {
        SCOPED_TRACE(confirm);
        // The script answers the question while Confirm is waiting for it. It is stored in the
        // runner, beyond this pass of the loop, so it captures the answer by value.
        mRunner.mDialogScript = [confirm](Lib::DeclarativeUI::IModalDialog& dialog) {
            ClickButtonText(dialog.GetDialogComponent(), confirm ? "Ok" : "Cancel");
        };
        mPopup->Open(existing, &listener);
        mPopup->OpenComponent("");
        EXPECT_EQ(confirm, mPopup->Confirm());
        EXPECT_EQ(Lib::PresetSavePopup::kOverwriteTitle, mPopup->GetLastMessage());
        // Either answer closes the popup, Cancel included, unlike a refused field, which leaves it
        // open for correction.
        EXPECT_FALSE(mPopup->isVisible());
        EXPECT_EQ(confirm ? 1u : 0u, listener.mConfirmed.size());
    }
}

TEST_F(SaveTest, AWriteThatFailsAfterThePopupClosedShowsTheErrorAndLeavesTheBrowser)
{
    auto& controller = mPresets.GetPresetBrowserController();
    // Taken before the failing save, as copies, so the later comparisons are with the state the
    // browser had then.
    const auto results = controller.GetResults().size();
    const std::string current = controller.GetModel().GetCurrentPresetPath();
    // The current preset and the one being saved have different names, so a failed save that still
    // became current would show up as "Lush Copy" in the check below.
    MakeCurrent(UserPreset("Lush"));
    mPresets.mFailWrites = true;
    // Calls the toolbar's own confirmation callback directly, which skips the popup and its checks
    // and leaves the write as the step that fails.
    mToolbar->PopupSaveOk(UserPreset("Lush Copy"));
    ASSERT_EQ(1u, mErrors.size());
    EXPECT_NE(std::string::npos, mErrors.front().find("Error: The preset \"Lush Copy\" could not "
                                                      "be saved: its file could not be written"));
    EXPECT_EQ(results, controller.GetResults().size());
    EXPECT_EQ(current, controller.GetModel().GetCurrentPresetPath());
    EXPECT_EQ("Lush", mPresets.GetCurrentPreset().id.name);

    // Written: the browser follows and shows the saved preset, without asking the bar to load
    // again the sound that was just saved.
    std::vector<std::string> selected;
    std::vector<std::string> displayed;
    auto* browser = Get<Lib::PresetBrowser>("Smart_preset_browser");
    Lib::DeclarativeUI::SignalSlotInfo info;
    ASSERT_TRUE(browser->GetSignal("NewPresetSelected", info));
    // The cast names the exact signal type held; boost::any_cast throws bad_any_cast on any other,
    // so a changed signature fails here instead of connecting wrongly. Both handlers are connected
    // after the failed save and hear only the successful one.
    boost::any_cast<Lib::DeclarativeUI::SignalVoidStringInt*>(info.mHolder)
        ->connect([&](const std::string& path, int) { selected.push_back(path); });
    ASSERT_TRUE(browser->GetSignal("NewPresetToDisplay", info));
    boost::any_cast<Lib::DeclarativeUI::SignalVoidStringInt*>(info.mHolder)
        ->connect([&](const std::string& path, int) { displayed.push_back(path); });
    mPresets.mFailWrites = false;
    mToolbar->PopupSaveOk(UserPreset("Lush Copy"));
    // Still the one error of the first attempt: the successful save adds none.
    EXPECT_EQ(1u, mErrors.size());
    EXPECT_EQ(std::vector<std::string>{"Lush Copy@0"}, mPresets.mSaved);
    // The streamed front() is evaluated only when the check fails, that is when the list has an
    // element, so it is not called on an empty vector.
    EXPECT_TRUE(selected.empty()) << selected.front();
    EXPECT_FALSE(displayed.empty());
}

TEST_F(BrowserPanelTest, AComboBoxTakesTheSafeCharactersAtAnyLengthAndListsEveryPackOnRequest)
{
    auto& controller = OpenLibrary(12);
    BuildOrFail(R"(
        <browsercombobox title="Packs" item-type="Packs" x="0" y="0" w="200" h="20">
          <textbox title="pack text" x="0" y="0" w="180" h="20"/>
          <button title="pack button" x="180" y="0" w="20" h="20"/>
        </browsercombobox>)",
                BrowserConstants());
    auto& combo = *Get<Lib::BrowserCombobox>("Packs");
    ASSERT_NE(nullptr, combo.GetTextBox());
    juce::TextEditor& editor = combo.GetTextBox()->GetEditor();
    const std::string safe(100, 'a');
    // Text inserted at the caret passes through the editor's input filter, as typing does. The
    // nine characters between the letters and " (B)" are dropped, while the space and the
    // parentheses stay, leaving 104 characters.
    editor.insertTextAtCaret(juce::String(safe) + "/\\:*?<>|\"" + " (B)");
    EXPECT_EQ(safe + " (B)", editor.getText().toStdString());

    // Out of sound-design mode the list holds the user's packs; on request every pack.
    const auto user = controller.GetQueries().GetPackNames(Lib::kOriginUser);
    const auto all = controller.GetQueries().GetPackNames(Lib::kOriginAll);
    // If the two lists were equal, the checks below could not tell which of the two refreshes had
    // filled the box.
    ASSERT_NE(user, all);
    combo.RefreshItems();
    EXPECT_EQ(user, combo.GetItems());
    combo.RefreshItemsAllPacks();
    EXPECT_EQ(all, combo.GetItems());
}

// A click on the combo box's text opens its list, as a click on its arrow does, and the item
// chosen becomes the text; a drag over the text (a part of it selected to be typed over) opens
// nothing.
TEST_F(BrowserPanelTest, AClickOnTheComboBoxTextOpensItsListAsItsArrowDoes)
{
    OpenLibrary(12);
    BuildOrFail(R"(
        <browsercombobox title="Types" item-type="Types" x="0" y="0" w="200" h="20">
          <textbox title="type text" x="0" y="0" w="180" h="20"/>
          <button title="type button" x="180" y="0" w="20" h="20" bg-color="FF303030"/>
        </browsercombobox>)",
                BrowserConstants());
    auto& combo = *Get<Lib::BrowserCombobox>("Types");
    Lib::TextBox& text = *combo.GetTextBox();
    combo.RefreshItems();
    const std::vector<std::string> items = combo.GetItems();
    // Items 1 and 2 are chosen below, so at least three must exist before they are indexed.
    ASSERT_GE(items.size(), 3u);
    ScriptedMenuRunner menus;

    // The choice is set before the click because the list is opened and answered within it: the
    // text is checked straight afterwards.
    menus.ChooseText(items[1]);
    Click(text, {20.0f, 10.0f});
    ASSERT_EQ(1u, menus.mShown.size()) << "a click on the text opened no list";
    EXPECT_EQ(items.size(), menus.mShown.back().mEntries.size());
    EXPECT_EQ(items[1], combo.GetText());

    // A different item from the first choice, so the text can only match if this second list was
    // really answered.
    menus.ChooseText(items[2]);
    auto& arrow = *Get<Lib::Button>("type button");
    Click(arrow, {10.0f, 10.0f});
    ASSERT_EQ(2u, menus.mShown.size());
    EXPECT_EQ(items[2], combo.GetText());

    const juce::Time now = juce::Time::getCurrentTime();
    // A press at x = 5 and a release at x = 60, 55 pixels further right. The release is built by
    // hand because it must carry the place of the press and the flag saying the mouse was dragged,
    // which set it apart from a click.
    text.mouseDown(MouseEventAt(text, {5.0f, 10.0f}, kLeftButton));
    text.mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {60.0f, 10.0f},
                                  {}, 0.0f, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation,
                                  juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, &text, &text, now,
                                  {5.0f, 10.0f}, now, 1, true));
    EXPECT_EQ(2u, menus.mShown.size()) << "a drag over the text opened the list";
}

TEST_F(BrowserPanelTest, TheErrorDialogIsAFixedSizeMessageWithOneOkButton)
{
    Lib::ErrorMessageDialog dialog("Some critical files are corrupted.");
    EXPECT_EQ("Error", dialog.GetName());
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 360, 150), dialog.getLocalBounds());
    EXPECT_EQ("Some critical files are corrupted.",
              dialog.GetDescriptionLabel().getText().toStdString());
    EXPECT_EQ(100, dialog.GetDescriptionLabel().getHeight());
    // Asserted, not just expected, because the next line dereferences the first button.
    ASSERT_EQ(1, dialog.GetNbButtons());
    EXPECT_EQ("Ok", dialog.GetButton(0)->getButtonText().toStdString());
}

}  // namespace
