/*
 * Lets the user save, delete, import, export and choose MIDI configurations from a popup menu that
 * one child button opens. Loading the children connects that button; a click on it runs the menu,
 * and the id that comes back either starts one of four flows or selects a configuration. The flows
 * act on the assignment manager, which holds the configurations. Saving, deleting, importing and
 * selecting finish with PublishChange, after the manager has been updated, because the published
 * record carries no configuration and its receivers read the manager.
 */
#include "jucemeridanelib/widgets/midilearn/MeridaneToolbarMidiConfig.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/ButtonControlled.h"

#include "jucemeridanelib/dialogs/OkCancelDialog.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "jucemeridanelib/Midi/MidiConfigManager.h"

#include "basictools/log/LogCategories.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::MenuDescription;
using DeclarativeUI::MenuEntry;

namespace {

// Each text serves twice, as the menu item and as the window title of the dialog which that item
// opens.
constexpr const char* kSaveText = "Save Current Config... ";
constexpr const char* kDeleteText = "Delete Current Config";

}  // namespace

// The manager is held by reference, so it must outlive the element. The changed-assignment
// parameter is the one id given to the view binding.
MeridaneToolbarMidiConfig::MeridaneToolbarMidiConfig(
    const std::string& name, IMidiAssignmentManager& manager, const std::string& extension,
    DeclarativeUI::IParameterControllerGenerator* generator, ParamId changedParamId)
    : SmartComponent(name),
      IViewControlled(generator, changedParamId, this),
      ISmartComponentListener(name + "_Listener"),
      mMidiAssignMgr(manager),
      mExtension(extension)
{
}

MeridaneToolbarMidiConfig::~MeridaneToolbarMidiConfig()
{
    // The binding is cut first, so that no parameter notification can reach a partly destroyed
    // element.
    DisconnectIncomingConnections();
    // The button may be gone before the element; onSmartComponentDeleted has then set the pointer
    // to null and nothing is called on it.
    if (mMidiMenuButton != nullptr)
        mMidiMenuButton->RemoveListener(this);
}

MeridaneToolbarMidiConfig* MeridaneToolbarMidiConfig::Create(XmlNode* node, const std::string& name,
                                                             DeclarativeUI::UIBuilder& builder)
{
    IMidiAssignmentManager* manager = builder.GetMidiAssignmentManager();
    // The constructor takes a reference, so a null manager has to be stopped here.
    if (manager == nullptr)
        THROW_CEXCEPTION("toolbar_midiconfig needs the MIDI assignment manager");
    std::string extension;
    // Without the attribute the extension stays empty, which FilePattern turns into a pattern for
    // all files.
    if (const XmlAttribute* attribute = node->first_attribute("extension"))
        extension = DeclarativeUI::ReplaceStringConstants(AttributeValue(*attribute),
                                                          builder.GetContext().mStringConstants);
    // The unique_ptr frees the element should the evaluation of item-height below throw; release
    // at the end hands ownership to the caller.
    auto toolbar = std::make_unique<MeridaneToolbarMidiConfig>(
        name, *manager, extension, builder.GetContext().mParamControllerGenerator,
        static_cast<ParamId>(manager->GetMidiAssignmentChangedParamId()));
    // Without the attribute mItemHeight stays 0, which UpdateAfterChildrenLoading takes as no
    // height given.
    if (const XmlAttribute* attribute = node->first_attribute("item-height"))
        toolbar->mItemHeight = DeclarativeUI::UIBuilderUtils::EvaluateInt(
            DeclarativeUI::ReplaceStringConstants(AttributeValue(*attribute),
                                                  builder.GetContext().mStringConstants),
            builder.GetContext());
    return toolbar.release();
}

void MeridaneToolbarMidiConfig::UpdateAfterChildrenLoading()
{
    // The pixel height becomes a share of the element's height at load, so that ItemHeight can
    // follow later resizing: 30 in an element 40 high gives 0.75. The test on getHeight also
    // prevents a division by zero.
    if (mItemHeight > 0 && getHeight() > 0)
        mItemHeightRatio = static_cast<float>(mItemHeight) / static_cast<float>(getHeight());
    mAssignOnButton = dynamic_cast<ButtonControlled*>(FindChildComponent(kAssignOnName, true, -1));
    // On a repeated load the old button must drop this listener before the pointer is overwritten,
    // as it could not be reached afterwards.
    if (mMidiMenuButton != nullptr)
        mMidiMenuButton->RemoveListener(this);
    // A missing child, or one of another type, gives null through dynamic_cast; the element then
    // has no button to open its menu.
    mMidiMenuButton = dynamic_cast<Button*>(FindChildComponent(kMidiMenuName, true, -1));
    if (mMidiMenuButton != nullptr)
        mMidiMenuButton->AddListener(this);
}

// The pointers are compared and never dereferenced, since the component is going away. Clearing
// them keeps the destructor and a later reload from calling RemoveListener on a dead button.
void MeridaneToolbarMidiConfig::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component == mMidiMenuButton)
        mMidiMenuButton = nullptr;
    if (component == mAssignOnButton)
        mAssignOnButton = nullptr;
}

void MeridaneToolbarMidiConfig::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                        const juce::MouseEvent&)
{
    // The null test matters when the skin has no menu button: a null component would otherwise
    // equal the null pointer and open the menu.
    if (component != nullptr && component == mMidiMenuButton)
    {
        ShowConfigMenu();
        return;
    }
    DUI_LOG_LOCATED(kLogGui, CLog::kError, "No widgets contains the event");
}

// An extension "abc" gives "*.abc". The import and export choosers share this pattern.
std::string MeridaneToolbarMidiConfig::FilePattern() const
{
    return mExtension.empty() ? std::string("*") : "*." + mExtension;
}

MenuDescription MeridaneToolbarMidiConfig::BuildMenu() const
{
    // Delete and Export work on the current configuration, so both are disabled while the manager
    // has none.
    const bool any = mMidiAssignMgr.GetMidiConfigNb() > 0;
    MenuDescription menu;
    menu.mStandardItemHeight = ItemHeight();
    menu.mEntries.push_back(MenuEntry::Header("MIDI Controller Configs"));
    menu.mEntries.push_back(MenuEntry::Item(kSaveId, kSaveText));
    menu.mEntries.push_back(MenuEntry::Item(kDeleteId, kDeleteText, any));
    menu.mEntries.push_back(MenuEntry::Separator());
    menu.mEntries.push_back(MenuEntry::Item(kImportId, "Import Config"));
    menu.mEntries.push_back(MenuEntry::Item(kExportId, "Export Current Config", any));
    menu.mEntries.push_back(MenuEntry::Separator());
    const std::vector<std::string> names = mMidiAssignMgr.GetConfigNames();
    const std::string& current = mMidiAssignMgr.GetCurrentConfigName();
    // The id encodes the position in GetConfigNames: the third name, index 2, gets id 7.
    // ShowConfigMenu reverses this, so both must use the same list in the same order.
    for (std::size_t i = 0; i < names.size(); ++i)
        menu.mEntries.push_back(MenuEntry::Item(kFirstConfigId + static_cast<int>(i), names[i],
                                                true, names[i] == current));
    return menu;
}

int MeridaneToolbarMidiConfig::ItemHeight() const
{
    // With a share of 0.75, an element grown to a height of 60 gives 45; fractions are cut off.
    // Without a share, integer division halves the height, so 25 gives 12.
    if (mItemHeightRatio > 0.0f)
        return static_cast<int>(static_cast<float>(getHeight()) * mItemHeightRatio);
    return getHeight() / 2;
}

void MeridaneToolbarMidiConfig::ShowConfigMenu()
{
    // The menu is built anew for each showing, so its ticks and enabled states match the manager
    // at that moment.
    const int chosen = DeclarativeUI::RunMenu(BuildMenu(), mMidiMenuButton);
    switch (chosen)
    {
    case 0:
        return;
    case kSaveId:
        SaveFlow();
        return;
    case kDeleteId:
        DeleteFlow();
        return;
    case kImportId:
        ImportFlow();
        return;
    case kExportId:
        ExportFlow();
        return;
    default:
        break;
    }
    // The names are read again after the menu has closed, and the index is checked against this
    // fresh list. An id below kFirstConfigId would wrap to a huge unsigned index; the test below
    // rejects it before the index is used.
    const std::vector<std::string> names = mMidiAssignMgr.GetConfigNames();
    const auto index = static_cast<std::size_t>(chosen - kFirstConfigId);
    if (chosen < kFirstConfigId || index >= names.size())
        return;
    mMidiAssignMgr.SetCurrentConfig(names[index]);
    PublishChange();
}

void MeridaneToolbarMidiConfig::SaveFlow()
{
    OkCancelDialog dialog(
        "SaveMidiConfig", "Please choose a new name \nfor this MIDI configuration",
        [this](MeridaneDialog& d) { return OnSaveConfirmed(d); }, "Ok", "Cancel");
    dialog.SetWindowTitle(kSaveText);
    dialog.setSize(300, 130);
    dialog.SetDescription("Please choose a new name \nfor this MIDI configuration", 50);
    dialog.SetRowIndent(20);
    // The editor starts with the current configuration's name, so confirming it unchanged leads to
    // the overwrite question if that name is stored.
    dialog.AddTextEditor(
        kEntryName, "", mMidiAssignMgr.GetCurrentConfigName(), 25, 32,
        [](MeridaneDialog&) { return true; }, true);
    dialog.ShowModal();
}

bool MeridaneToolbarMidiConfig::OnSaveConfirmed(MeridaneDialog& dialog)
{
    const std::string name = dialog.GetAttributeValue(kEntryName);
    // A free name is saved at once. A used one turns the same dialog into a question and gives it
    // an Overwrite button.
    if (!mMidiAssignMgr.HasConfig(name))
        return SaveCurrentConfigAs(dialog);
    dialog.SetTitle("This config name is already in use. Overwrite ?", true);
    dialog.AddButton("Overwrite", [this](MeridaneDialog& d) {
        // The values are stored before saving because SaveCurrentConfigAs asks the dialog for the
        // name again instead of using the one read above.
        d.StoreValues();
        return SaveCurrentConfigAs(d);
    });
    // False keeps the dialog open, so that the new button can be pressed or another name entered.
    return false;
}

bool MeridaneToolbarMidiConfig::SaveCurrentConfigAs(MeridaneDialog& dialog)
{
    const std::string name = dialog.GetAttributeValue(kEntryName);
    // Renaming works on a copy, so the current configuration keeps its own name and content in the
    // manager.
    auto copy = std::make_unique<MidiAssignmentConfig>(mMidiAssignMgr.GetCurrentConfig());
    copy->SetName(name);
    // The copy must be stored before it is made current, since SetCurrentConfig selects by name.
    mMidiAssignMgr.StoreConfig(name, *copy);
    mMidiAssignMgr.SetCurrentConfig(name);
    PublishChange();
    return true;
}

void MeridaneToolbarMidiConfig::DeleteFlow()
{
    if (mMidiAssignMgr.GetMidiConfigNb() == 0)
        DUI_LOG_LOCATED(kLogGui, CLog::kError,
                        "assert fail  => mMidiAssignMgr.GetMidiConfigNb() > 0 : ",
                        mMidiAssignMgr.GetMidiConfigNb());
    // Nothing is deleted until Ok runs OnDeleteConfirmed.
    OkCancelDialog dialog(
        "DeleteMidiConfig", "Are you sure you want to delete this config?",
        [this](MeridaneDialog&) { return OnDeleteConfirmed(); }, "Ok", "Cancel");
    dialog.SetWindowTitle(kDeleteText);
    dialog.setSize(300, 80);
    dialog.SetDescription("Are you sure you want to delete this config?", 25);
    dialog.SetRowIndent(20);
    dialog.ShowModal();
}

bool MeridaneToolbarMidiConfig::OnDeleteConfirmed()
{
    // The configuration removed is the one current at confirmation. Which one is current
    // afterwards is left to the manager.
    mMidiAssignMgr.DeleteConfig(mMidiAssignMgr.GetCurrentConfigName());
    PublishChange();
    return true;
}

void MeridaneToolbarMidiConfig::ImportFlow()
{
    DeclarativeUI::FileChooserRequest request;
    request.mTitle = "Import MIDI Configuration File ";
    request.mPatterns = FilePattern();
    // An empty optional means that no file was chosen, and nothing happens. The answer may come
    // after this function has returned, so the callback captures the element and not the local
    // request.
    DeclarativeUI::ChooseFile(request, mChooser, [this](std::optional<std::string> path) {
        if (path)
            Import(*path);
    });
}

void MeridaneToolbarMidiConfig::Import(const std::string& path)
{
    const bool read = mMidiAssignMgr.LoadMIDIConfigsFromFile(path);
    // What the file gave before a failure stays stored: the widgets refresh either way.
    PublishChange();
    if (read)
        return;
    // By now the widgets have been told to refresh, so they need not wait for the message box to
    // close.
    DUI_LOG_LOCATED(kLogMidi, CLog::kError, "The MIDI configuration file ", path,
                    " could not be imported");
    MeridaneDialog message("ImportMidiConfigRefused", 300, 100, nullptr);
    message.SetWindowTitle("Import Config");
    message.SetDescription("This file is not a MIDI configuration\nthat can be imported.", 50);
    message.AddButton("Ok", [](MeridaneDialog&) { return true; });
    message.ShowModal();
}

void MeridaneToolbarMidiConfig::ExportFlow()
{
    DeclarativeUI::FileChooserRequest request;
    request.mTitle = "Export MIDI Configuration";
    request.mInitialFolder = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                 .getFullPathName()
                                 .toStdString();
    request.mPatterns = FilePattern();
    request.mForSaving = true;
    DeclarativeUI::ChooseFile(request, mChooser, [this](std::optional<std::string> path) {
        // A failed export is logged without a message box. Nothing is published in either case,
        // since writing a file changes no assignment.
        if (path && !mMidiAssignMgr.ExportCurrentConfig(*path))
            DUI_LOG_LOCATED(kLogMidi, CLog::kError,
                            "The MIDI configuration could not be exported to ", *path);
    });
}

void MeridaneToolbarMidiConfig::PublishChange()
{
    std::uint8_t bytes[MidiAssignmentChange::kSize];
    // The default record starts with parameter id -1, which
    // ParamMidiAssignDialog::UpdateViewFromModel takes as a change to any parameter. Its own
    // ReleaseController names a single parameter instead.
    MidiAssignmentChange().ToBytes(bytes);
    const auto id = static_cast<ParamId>(mMidiAssignMgr.GetMidiAssignmentChangedParamId());
    GetParameterController(id)->SetDataValue(ParamDataValue{bytes, sizeof bytes}, true);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
