/*
 * Lets the user pick, save and delete stored velocity curves from a menu and applies the picked
 * one to a child curve editor. A click on the list button re-reads the profile list, builds the
 * menu from it and acts on the id the menu returns, so list and ids must stay in step until the
 * choice is handled. Loading goes from file to points to pins; the edited flag and the current
 * name change only once the pins have taken the points. The two child pointers stay null when a
 * child is missing or of another type.
 */
#include "jucemeridanelib/widgets/editors/BrowsableVelocityEditor.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/editors/BasicCurveEditor.h"

#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"
#include "jucemeridanelib/dialogs/OkCancelDialog.h"

#include "basictools/log/LogCategories.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kLoadTag = "Meridane::JuceMeridaneLib::BrowsableVelocityEditor::LoadProfile";
constexpr const char* kSaveTag =
    "Meridane::JuceMeridaneLib::BrowsableVelocityEditor::SaveVelocityCurveFile";

void LogError(const char* category, const char* tag, const std::string& text)
{
    CSingleton<CLog>::GetInstance()->Log(category, CLog::kError, tag, text);
}

}  // namespace

BrowsableVelocityEditor::BrowsableVelocityEditor(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
}

BrowsableVelocityEditor::~BrowsableVelocityEditor()
{
    // The button holds this object as a listener, so the registration has to end before this
    // object does.
    if (mListButton != nullptr)
        mListButton->RemoveListener(this);
}

BrowsableVelocityEditor* BrowsableVelocityEditor::Create(XmlNode*, const std::string& name,
                                                         DeclarativeUI::UIBuilder&)
{
    return new BrowsableVelocityEditor(name);
}

void BrowsableVelocityEditor::UpdateAfterChildrenLoading()
{
    // The children are found by derived names: a component called "Vel" looks for "Vel Editor" and
    // "Vel List Button".
    const std::string name = GetComponentName();
    mEditor = dynamic_cast<VelocityCurveEditor*>(FindChildComponent(name + " Editor", false, 0));
    mListButton = dynamic_cast<Button*>(FindChildComponent(name + " List Button", false, 0));
    if (mListButton != nullptr)
        mListButton->AddListener(this);
    RefreshProfileList();
    // No profile is current after loading, so the first menu shows no tick and no Delete item,
    // whatever curve the pins happen to form.
    mCurrentProfile.clear();
}

void BrowsableVelocityEditor::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                      const juce::MouseEvent&)
{
    // The null test matters when there is no list button: a null component would then compare
    // equal to mListButton and open the menu.
    if (component != nullptr && component == mListButton)
        ShowProfileMenu();
}

void BrowsableVelocityEditor::RefreshProfileList()
{
    mProfiles = VelocityProfiles::List(VelocityProfiles::GetFolders());
}

void BrowsableVelocityEditor::AddProfileName(const std::string& name)
{
    // The entry gets a name but no path, and it lasts only until the next RefreshProfileList,
    // which replaces the whole list. Opening the menu does that.
    VelocityProfiles::Profile profile;
    profile.mName = name;
    mProfiles.push_back(std::move(profile));
}

// The name may refer to an entry of mProfiles, as it does when the menu calls this, so the list
// must not be refreshed in here before the name is copied into mCurrentProfile.
bool BrowsableVelocityEditor::LoadProfile(const std::string& name)
{
    const auto profile =
        std::find_if(mProfiles.begin(), mProfiles.end(),
                     [&name](const VelocityProfiles::Profile& p) { return p.mName == name; });
    if (profile == mProfiles.end() || mEditor == nullptr)
        return false;
    const std::string& path = profile->mPath;
    std::vector<juce::Point<float>> points;
    std::string error;
    switch (VelocityProfiles::Read(path, points, error))
    {
    case VelocityProfiles::ReadStatus::kLoaded:
        break;
    case VelocityProfiles::ReadStatus::kNoRoot:
        LogError(kLogMidi, kLoadTag,
                 " Error on opening XML file : filename_plug_prefmidi = " + path);
        return false;
    case VelocityProfiles::ReadStatus::kMissingValue:
        return false;
    case VelocityProfiles::ReadStatus::kNoPoint:
        LogError(kLogDescription, kLoadTag, "[XML] No velocity curve point in " + path);
        return false;
    case VelocityProfiles::ReadStatus::kBadNumber:
        LogError(kLogDescription, kLoadTag,
                 "[XML] Error on parse midi config file " + path +
                     (error.empty() ? "" : " : " + error));
        // Of the failures, this one alone also drops the current name, so the next menu has
        // neither a tick nor a Delete item.
        mCurrentProfile.clear();
        return false;
    }
    // SetCurvePoints takes all the points or none, so a refusal leaves the pins, the edited flag
    // and the current name as they were.
    if (!mEditor->SetCurvePoints(points))
    {
        LogError(kLogDescription, kLoadTag,
                 "[XML] " + std::to_string(points.size()) +
                     " velocity curve points are more than the curve's pins in " + path);
        return false;
    }
    // Moving the pins sets the edited flag, so it can only be cleared after SetCurvePoints; done
    // earlier, the loaded profile would show no tick.
    mEditor->SetEdited(false);
    mCurrentProfile = name;
    return true;
}

bool BrowsableVelocityEditor::SaveVelocityCurveFile(MeridaneDialog& dialog)
{
    const std::string name = dialog.GetAttributeValue(kNameEntry);
    std::string message;
    if (!VelocityProfiles::IsValidName(name, message))
    {
        dialog.SetTitle(message, false);
        return false;
    }
    if (mEditor == nullptr)
        return false;
    const std::string folder = VelocityProfiles::GetFolders().mUser;
    std::string error;
    // Hidden pins do not reach the file, as GetCurvePoints leaves them out. The new profile enters
    // mProfiles with the next refresh.
    if (!VelocityProfiles::Write(folder, name, mEditor->GetCurvePoints(), error))
    {
        LogError(kLogMidi, kSaveTag,
                 " Failed to save midi config pref on file " + folder + "/" + name + "." +
                     VelocityProfiles::kExtension + (error.empty() ? "" : " : " + error));
        dialog.SetTitle("The velocity curve could not be saved", false);
        return false;
    }
    return true;
}

bool BrowsableVelocityEditor::DeleteCurrentProfile()
{
    // A copy, because mCurrentProfile is cleared while the name is still needed for the search
    // below.
    const std::string deleted = mCurrentProfile;
    std::string error;
    if (!VelocityProfiles::Remove(VelocityProfiles::GetFolders().mUser, deleted, error))
    {
        ReportFailure("The velocity curve \"" + deleted + "\" could not be deleted: " + error);
        return false;
    }
    mCurrentProfile.clear();
    // The successor is picked from the list as it was before the removal: with A, B and C listed,
    // deleting A picks B and deleting B or C picks A.
    const auto next =
        std::find_if(mProfiles.begin(), mProfiles.end(),
                     [&deleted](const VelocityProfiles::Profile& p) { return p.mName != deleted; });
    // The name is copied out since RefreshProfileList replaces mProfiles and leaves the iterator
    // dangling. It is empty when no other profile was listed, and then nothing is loaded.
    const std::string nextName = next == mProfiles.end() ? std::string() : next->mName;
    RefreshProfileList();
    if (!nextName.empty())
        LoadProfile(nextName);
    return true;
}

void BrowsableVelocityEditor::ShowProfileMenu()
{
    using DeclarativeUI::MenuEntry;
    RefreshProfileList();
    DeclarativeUI::MenuDescription menu;
    menu.mEntries.push_back(MenuEntry::Header(kMenuHeader));
    // Without an editor the curve counts as edited, so no profile is ticked.
    const bool edited = mEditor == nullptr || mEditor->GetEdited();
    const int count = static_cast<int>(mProfiles.size());
    for (int i = 0; i < count; ++i)
    {
        const std::string& name = mProfiles[static_cast<std::size_t>(i)].mName;
        // Item ids are list indices plus one. With three profiles they are 1 to 3, Save As is 4
        // and Delete is 5; a result outside these ids does nothing.
        menu.mEntries.push_back(
            MenuEntry::Item(i + 1, name, true, !edited && name == mCurrentProfile));
    }
    menu.mEntries.push_back(MenuEntry::Separator());
    menu.mEntries.push_back(MenuEntry::Item(count + 1, kSaveAsText));
    if (!mCurrentProfile.empty())
        menu.mEntries.push_back(MenuEntry::Item(count + 2, kDeleteText));
    // The cast gives both branches a common type, as a Button pointer and this do not convert to
    // each other.
    const int chosen = DeclarativeUI::RunMenu(menu, mListButton != nullptr
                                                        ? static_cast<juce::Component*>(mListButton)
                                                        : this);
    if (chosen >= 1 && chosen <= count)
        LoadProfile(mProfiles[static_cast<std::size_t>(chosen - 1)].mName);
    else if (chosen == count + 1)
        ShowSaveDialog();
    else if (chosen == count + 2 && !mCurrentProfile.empty())
        DeleteCurrentProfile();
}

void BrowsableVelocityEditor::ShowSaveDialog()
{
    const juce::String description = "Please choose a new name \nfor this velocity curve";
    OkCancelDialog dialog(
        "SaveVelocityCurve", description,
        [this](MeridaneDialog& d) { return SaveVelocityCurveFile(d); }, "Ok", "Cancel");
    dialog.SetWindowTitle(kDialogTitle);
    dialog.setSize(300, 130);
    dialog.SetDescription(description, 50);
    dialog.SetRowIndent(20);
    // The name entry starts with the current profile's name, or empty when there is none.
    dialog.AddTextEditor(kNameEntry, "", mCurrentProfile, 25, 32,
                         [](MeridaneDialog&) { return true; });
    dialog.ShowModal();
}

void BrowsableVelocityEditor::ReportFailure(const std::string& text)
{
    LogError(kLogDescription, "Meridane::JuceMeridaneLib::BrowsableVelocityEditor", " " + text);
    OkCancelDialog dialog(
        "VelocityCurveError", juce::String::fromUTF8(text.c_str()),
        [](MeridaneDialog&) { return true; }, "Ok", "");
    // The window is titled with the Delete text because DeleteCurrentProfile is the one caller;
    // another caller would need a title of its own.
    dialog.SetWindowTitle(kDeleteText);
    dialog.setSize(300, 110);
    dialog.SetDescription(juce::String::fromUTF8(text.c_str()), 50);
    dialog.ShowFirstButton(false);
    dialog.ShowModal();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
