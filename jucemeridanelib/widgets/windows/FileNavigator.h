#pragma once
// "file_navigator": picks a file (mode 0) or a folder (mode 1) with the system's chooser, and
// steps through the matching files (or folders) of the same folder with its "previous_file"
// and "next_file" buttons, wrapping round; the child "file_selector" shows the current name and
// opens the chooser when clicked. Each accepted choice is announced by "FileChanged" (string).
//
//   <file_navigator title="Sample" wildcard="*.wav;*.aif" mode="0" ...>
//     <button title="previous_file" .../> <smartcomponent title="file_selector" .../>
//     <button title="next_file" .../>
//   </file_navigator>
//
// The wildcard is read as the chooser reads it: patterns separated by ";" or "," ("*" for
// every file), compared case-sensitively; a pattern that starts with "." names an extension.
// The folder is listed in name order. The chooser is the UI's (MenuRunner.h), which runs no loop
// of its own: the choice is taken once the user has answered, and a chooser still open when the
// navigator goes goes with it. A chooser set with SetChooser (tests) answers at once. Message
// thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"

#include "basictools/xml/XmlTools.h"

#include <functional>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}
class Button;

class FileNavigator : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kNoFileText = "Click to choose a file";
    // In place of the UI's chooser: (mode, wildcard) -> the chosen path, "" when nothing was
    // chosen.
    using Chooser = std::function<std::string(int, const std::string&)>;

    FileNavigator(const std::string& name, int mode, const std::string& wildcard);
    ~FileNavigator() override;

    // "wildcard" (default "*") and "mode" (decimal, default 0; a text that is no number throws
    // std::invalid_argument).
    static FileNavigator* Create(XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    void ChooseFile();
    // False (nothing changes) for a path that does not exist or has the wrong kind for the mode.
    bool SetFile(const std::string& path, bool notify);
    bool SelectNextFile(int direction);
    bool NextFile() { return SelectNextFile(1); }
    bool PreviousFile() { return SelectNextFile(-1); }
    bool Matches(const std::string& fileName) const;

    const std::string& GetCurrentFile() const { return mCurrentFile; }
    int GetMode() const { return mMode; }
    void SetChooser(Chooser chooser) { mChooser = std::move(chooser); }

private:
    int mMode;
    DeclarativeUI::SmartComponent* mFileSelector = nullptr;
    Button* mNextButton = nullptr;
    Button* mPreviousButton = nullptr;
    std::string mWildcard;
    std::string mCurrentFile;
    Chooser mChooser;
    // The UI's chooser while it shows.
    DeclarativeUI::FileChooserHolder mShownChooser{*this};
    DeclarativeUI::SignalVoidString mFileChanged;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
