#pragma once
// Names of the preference and macro-mapping files, which their owners append to a base folder,
// and the "no parameter" text of the parameter selectors.

#include <string>

namespace Meridane {
namespace WrapperLib {

// Appended to the preferences' base folder by Preferences.
inline const std::string kPluginPrefFile = "/tmp/plugin.pref.xml";
// Appended to the resources folder by ParamMappingMgr.
inline const std::string kMappingPrefFile = "/mapping.pref.xml";
// Shown by a parameter selector reset to no parameter, and passed to ParamMappingMgr.
inline const std::string kDash = "-";

// The preferences file path: inBaseFolder followed by kPluginPrefFile.
// A base folder that is empty or made only of separators would turn the path into the
// system-wide /tmp/plugin.pref.xml, shared by every user and product, so it is refused with a
// CException; callers catch it and run without a preferences file.
std::string MakePluginPrefFilePath(const std::string& inBaseFolder);

}  // namespace WrapperLib
}  // namespace Meridane
