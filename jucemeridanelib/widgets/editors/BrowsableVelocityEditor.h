#pragma once
// BrowsableVelocityEditor (element "browsablevelocityeditor"): a frame around a velocity curve
// editor (the child named after it + " Editor") and a list button (the child named after it +
// " List Button"). The button opens the menu
//
//   Velocity Curve Presets          (header)
//   <one item per profile>          1 .. n, ticked for the current profile while the curve has
//                                   not been edited since it was loaded
//   ---
//   Save As                         n + 1: a name in a dialog, then the curve saved under it
//   Delete                          n + 2, only with a current profile
//
// The profiles are those of VelocityProfiles.h (the shipped ones and the user's, by name).
// Loading one sets the curve editor's pins, clears its edited flag and makes it the current
// profile. "Save As" writes the user's "<name>.vel" (the name passes the dialog's name rule and
// the profile name rule, else the dialog shows why and stays open); it changes neither the
// current profile nor the edited flag. "Delete" removes only the user's file of the current
// profile (never a shipped one); a failure is logged and shown in a message dialog, and
// nothing else changes; after a removal the first other listed profile is loaded.
//
// Bad files change nothing and log an error: no "rootnode" (category "midi"), a coordinate
// that is no finite number or a document that does not parse (category "description"; the
// current profile is then cleared), no point, or more points than the curve has pins. A point
// without "x" or "y" abandons the load silently.
//
// Without its two children the editor lists profiles but neither loads nor saves.
//
// Message thread only; the menu and the dialogs go through the UI's menu runner.
#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "jucemeridanelib/widgets/editors/VelocityProfiles.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}
class Button;
class MeridaneDialog;
class VelocityCurveEditor;

class BrowsableVelocityEditor : public DeclarativeUI::SmartComponent,
                                public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kMenuHeader = "Velocity Curve Presets";
    static constexpr const char* kSaveAsText = "Save As";
    static constexpr const char* kDeleteText = "Delete";
    static constexpr const char* kDialogTitle = "Save current velocity curve";
    static constexpr const char* kNameEntry = "velcurve";

    explicit BrowsableVelocityEditor(const std::string& name);
    ~BrowsableVelocityEditor() override;
    static BrowsableVelocityEditor* Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;

    // The listing of both folders, sorted by name.
    void RefreshProfileList();
    // Reads "<name>.vel" of the listed profile and applies it; false when nothing was applied.
    bool LoadProfile(const std::string& name);
    // The OK action of the "Save As" dialog: the "velcurve" entry's name, written to the user's
    // folder. False (the dialog stays open, its title telling why) on a refused name or a failed
    // write.
    bool SaveVelocityCurveFile(MeridaneDialog& dialog);
    // Removes the user's file of the current profile, then loads the first other listed one.
    bool DeleteCurrentProfile();
    // The profile menu, as a click on the list button opens it.
    void ShowProfileMenu();

    // Appends a name to the listed profiles (no file behind it until one is saved).
    void AddProfileName(const std::string& name);
    const std::vector<VelocityProfiles::Profile>& GetProfiles() const { return mProfiles; }
    const std::string& GetCurrentProfile() const { return mCurrentProfile; }
    VelocityCurveEditor* GetCurveEditor() const { return mEditor; }

private:
    void ShowSaveDialog();
    void ReportFailure(const std::string& text);

    VelocityCurveEditor* mEditor = nullptr;
    Button* mListButton = nullptr;
    std::vector<VelocityProfiles::Profile> mProfiles;
    std::string mCurrentProfile;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
