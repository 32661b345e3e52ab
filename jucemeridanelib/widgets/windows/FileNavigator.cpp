/*
 * Lets the user choose a file or folder, then step through its neighbours in the same folder.
 * Clicks are told apart by component pointer, and both the chooser and SelectNextFile end in
 * SetFile, which checks the path against the mode, updates the selector's text and fires the
 * signal. Mode 0 takes files and mode 1 folders; with another mode, choosing and stepping do
 * nothing. Each child pointer may be null, either because the child was not found or because it
 * has been deleted.
 */
#include "jucemeridanelib/widgets/windows/FileNavigator.h"

#include "jucemeridanelib/widgets/controls/Button.h"

#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
namespace fs = std::filesystem;

FileNavigator* FileNavigator::Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder&)
{
    const XmlAttribute* wildcard = node->first_attribute("wildcard");
    const XmlAttribute* mode = node->first_attribute("mode");
    // std::stoi throws when the text does not start with a number and ignores what follows one, so
    // "1x" gives mode 1.
    return new FileNavigator(name, mode == nullptr ? 0 : std::stoi(AttributeValue(*mode)),
                             wildcard == nullptr ? "*" : AttributeValue(*wildcard));
}

FileNavigator::FileNavigator(const std::string& name, int mode, const std::string& wildcard)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mMode(mode),
      mWildcard(wildcard)
{
    RegisterSignal("FileChanged", DeclarativeUI::e_void_string, &mFileChanged);
}

FileNavigator::~FileNavigator()
{
    // Children deleted earlier were set to null by onSmartComponentDeleted, so only living ones
    // are touched. The casts give the braced list a single element type.
    for (SmartComponent* child : {mFileSelector, static_cast<SmartComponent*>(mNextButton),
                                  static_cast<SmartComponent*>(mPreviousButton)})
        if (child != nullptr)
            child->RemoveListener(this);
}

void FileNavigator::UpdateAfterChildrenLoading()
{
    mFileSelector = FindChildComponent("file_selector", true, -1);
    // The cast leaves the pointer null both when the child is missing and when it is no Button;
    // the navigator then works without it.
    mNextButton = dynamic_cast<Button*>(FindChildComponent("next_file", true, -1));
    mPreviousButton = dynamic_cast<Button*>(FindChildComponent("previous_file", true, -1));
    for (SmartComponent* child : {mFileSelector, static_cast<SmartComponent*>(mNextButton),
                                  static_cast<SmartComponent*>(mPreviousButton)})
        if (child != nullptr)
            child->AddListener(this);
    if (mFileSelector != nullptr && mCurrentFile.empty())
        mFileSelector->SetText(kNoFileText);
}

void FileNavigator::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Without this test a null component would equal the null pointer of a missing selector and
    // open the chooser.
    if (component == nullptr)
        return;
    if (component == mFileSelector)
        ChooseFile();
    else if (component == mNextButton)
        NextFile();
    else if (component == mPreviousButton)
        PreviousFile();
}

void FileNavigator::onSmartComponentDeleted(SmartComponent* component)
{
    // Dropping the pointer keeps SetFile and the destructor from using a component that is gone.
    if (component == mFileSelector)
        mFileSelector = nullptr;
    if (component == mNextButton)
        mNextButton = nullptr;
    if (component == mPreviousButton)
        mPreviousButton = nullptr;
}

void FileNavigator::ChooseFile()
{
    if (mMode != 0 && mMode != 1)
        return;
    // When mChooser is set it replaces the dialog and answers at once; an empty answer leaves the
    // current file as it was.
    if (mChooser)
    {
        const std::string chosen = mChooser(mMode, mWildcard);
        if (!chosen.empty())
            SetFile(chosen, true);
        return;
    }
    DeclarativeUI::FileChooserRequest request;
    request.mTitle = "Please select the moose you want to load...";
    request.mInitialFolder = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                 .getFullPathName()
                                 .toStdString();
    request.mPatterns = mWildcard;
    request.mForFolder = mMode == 1;
    // The callback captures this, so the navigator must still exist when the answer arrives. An
    // answer without a value changes nothing.
    DeclarativeUI::ChooseFile(request, mShownChooser, [this](std::optional<std::string> chosen) {
        if (chosen)
            SetFile(*chosen, true);
    });
}

// Returns true only when the path was accepted. An empty path clears the selection and returns
// false without a signal; a refused path leaves the previous file and its text in place.
bool FileNavigator::SetFile(const std::string& path, bool notify)
{
    if (path.empty())
    {
        mCurrentFile.clear();
        if (mFileSelector != nullptr)
        {
            mFileSelector->SetText(kNoFileText);
            mFileSelector->repaint();
        }
        return false;
    }
    std::error_code error;
    // The error_code overload reports a missing or unreadable path without throwing, and either
    // one ends as a refusal.
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return false;
    const bool folder = fs::is_directory(status);
    // Modes other than 0 and 1 pass this test with a file or a folder alike.
    if ((mMode == 1 && !folder) || (mMode == 0 && folder))
        return false;
    mCurrentFile = path;
    if (mFileSelector != nullptr)
    {
        mFileSelector->SetText(fs::path(path).filename().string());
        mFileSelector->repaint();
    }
    // The current file and the text are already updated here, so a slot that asks the navigator
    // sees the new state.
    if (notify)
        mFileChanged(path);
    return true;
}

// With the wildcard "*.wav; .mid", the tokens are trimmed to "*.wav" and ".mid". A pattern
// starting with a dot is compared as a suffix, so "take.mid" matches, where a wildcard match would
// demand the whole name. Case counts: "A.WAV" fails. An empty wildcard leaves no pattern and
// matches nothing.
bool FileNavigator::Matches(const std::string& fileName) const
{
    const juce::String name(fileName);
    juce::StringArray patterns;
    patterns.addTokens(juce::String(mWildcard), ";,", "\"'");
    patterns.trim();
    patterns.removeEmptyStrings();
    for (const juce::String& pattern : patterns)
    {
        if (pattern.startsWithChar('.') ? name.endsWith(pattern)
                                        : name.matchesWildcard(pattern, false))
            return true;
    }
    return false;
}

bool FileNavigator::SelectNextFile(int direction)
{
    if (mCurrentFile.empty() || (mMode != 0 && mMode != 1))
        return false;
    const fs::path folder = fs::path(mCurrentFile).parent_path();
    std::error_code error;
    // A bare file name has an empty parent path, which is no directory, so stepping stops here.
    if (!fs::is_directory(folder, error))
        return false;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // A separate error code keeps one unreadable entry from ending the scan, whose loop
        // condition tests error.
        std::error_code kindError;
        const bool isFolder = it->is_directory(kindError);
        // The wildcard filters files only; in folder mode every subfolder counts.
        if (mMode == 1 ? isFolder : (!isFolder && Matches(it->path().filename().string())))
            entries.push_back(it->path());
    }
    // A scan that breaks off is logged, and the entries gathered until then are still used.
    if (error)
        DUI_LOG_LOCATED(kLogGui, CLog::kError,
                        "an error occured while trying to iter through the path: ",
                        folder.string());
    if (entries.empty())
        return false;
    // Directory iteration has no guaranteed order, so sorting is what makes next and previous
    // repeatable. Names compare by character code: "B.wav" comes before "a.wav".
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    // Stays -1 when the current file is no longer listed, so a step of 1 lands on the first entry.
    int index = -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].string() == mCurrentFile)
            index = static_cast<int>(i);
    const int count = static_cast<int>(entries.size());
    index += direction;
    // Wraps at both ends: with 3 entries, index 0 and direction -1 give -1, then 2; index 2 and
    // direction 1 give 3, and 3 % 3 = 0 below.
    while (index < 0)
        index += count;
    // SetFile checks the entry again, so one that vanished since the scan returns false and the
    // old file stays. With a single entry, a step selects and signals that entry again.
    return SetFile(entries[static_cast<std::size_t>(index % count)].string(), true);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
