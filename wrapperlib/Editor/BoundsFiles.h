#pragma once
// Where the bounds files (saved widget positions of one GUI at one resolution) live.
//
// A bounds file is named <owner>_<resolution>_bounds.xml, the owner being the module's base
// name for the main GUI or the instrument's name for a slot GUI. It is read from the user's
// data folder first (UserDataFolder.h), then through the resource search (which finds the
// files shipped with the product); it is written only into the user's data folder, never
// beside the read-only resources.
//
// Any thread (the resource search locks itself); the controller calls them on the message
// thread.

#include <string>

namespace Meridane {
namespace WrapperLib {

std::string BoundsFileName(const std::string& owner, const std::string& resolution);

// The path of the file to read; empty when neither place has it. The resource search logs
// its "[CONF] File ..." lines (warnings when inWarn is set).
std::string FindBoundsFile(const std::string& fileName, bool warn);

// The path to write: the user's data folder (created when missing) followed by the name;
// empty, logged, when there is no user data folder or it cannot be created.
std::string UserBoundsFilePath(const std::string& fileName);

}  // namespace WrapperLib
}  // namespace Meridane
