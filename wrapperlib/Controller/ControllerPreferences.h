#pragma once
// ControllerPreferences: the edit controller's preferences (IControllerPreferences) over one
// Preferences file.
//
// - LoadAndApply (initialize, and each time an editor opens): loads the file and, in stored
//   order, applies each parameter entry whose name is a parameter of slot 0 (set value, sender
//   2, as a float); a name held several times is applied once, with its last value, where its
//   last entry stands; other entries stay in the file untouched. False, with nothing applied,
//   when the file cannot be read. Linear in the file's entries.
// - SaveParameter (a change of a parameter marked "savedinpreffile"): stores the parameter's
//   value under its name and saves the file. While LoadAndApply applies the file, the values
//   it sets are stored without saving the file again for each of them.
// - SaveAllParameters (terminate): stores every marked float parameter of slot 0 and saves
//   the file, entries that name no parameter included. Data parameters are never stored.
// - GetPreference and SetPreference: the interface map (saved with the next save).
//
// The file is the product's (Preferences::PreferencesFilePath of the controller's base name),
// chosen at first use, unless the constructor is given one. Message thread only.

#include "wrapperlib/Controller/ControllerServices.h"
#include "wrapperlib/Preferences/Preferences.h"

#include <string>

namespace Meridane {
namespace WrapperLib {

class BaseController;

class ControllerPreferences final : public IControllerPreferences
{
public:
    explicit ControllerPreferences(BaseController& ioController,
                                   std::string inFilePath = std::string());

    bool LoadAndApply() override;
    bool SaveParameter(ParamID inId) override;
    bool SaveAllParameters() override;
    bool GetPreference(const std::string& inName, float& outValue) override;
    void SetPreference(const std::string& inName, float inValue) override;
    bool HasEntries() override
    {
        return !mPreferences.GetParamValues().empty() || !mPreferences.GetGuiValues().empty();
    }

    const Preferences& GetPreferences() const { return mPreferences; }

private:
    void ChooseFile();

    BaseController& mController;  // the owner
    Preferences mPreferences;
    bool mFileChosen;
    bool mApplying = false;
};

}  // namespace WrapperLib
}  // namespace Meridane
