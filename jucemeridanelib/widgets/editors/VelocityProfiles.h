#pragma once
// The velocity-curve profiles: named curves stored one per file "<name>.vel", an XML document
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <rootnode>
//   	<velocity-curve-point x="0.000000" y="0.000000"/>
//   	...
//   </rootnode>
//
// with one point per visible pin of the curve, left to right, coordinates normalized (0..1,
// y upward) and printed with six decimals whatever the locale. Two folders hold them: the
// shipped profiles in "vel_profiles" under the resources folder (read only, never written or
// deleted) and the user's in "vel_profiles" under the product's data folder
// (<application-data folder>/Meridane/<product>). The listing merges both, sorted by name; a
// user's profile hides a shipped one of the same name. The user's files are written through the
// safe writer, so a failed save keeps the file that was there.
//
// Any thread; no shared state (the folders come from the Resources singleton, which locks).
#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace VelocityProfiles {

constexpr const char* kExtension = "vel";
constexpr const char* kFolderName = "vel_profiles";

struct Folders
{
    // Empty when the resources folder is unknown.
    std::string mShipped;
    // Empty when the data folder or the product name is unknown.
    std::string mUser;
};

// The folders of the current resources and data folders.
Folders GetFolders();

struct Profile
{
    std::string mName;
    std::string mPath;
    bool mUser = false;
};

// The profiles of both folders, sorted by name: the regular files whose extension is exactly
// ".vel"; a missing folder lists nothing.
std::vector<Profile> List(const Folders& folders);

enum class ReadStatus
{
    kLoaded,
    kNoRoot,        // no "rootnode" element (or the file cannot be opened)
    kMissingValue,  // a point without "x" or "y"
    kNoPoint,       // no point at all
    kBadNumber,     // a coordinate that is no finite number, or a document that does not parse
};

// Reads the points of a profile file. kBadNumber leaves the reason in `error` (the exception's
// text).
ReadStatus Read(const std::string& path, std::vector<juce::Point<float>>& points,
                std::string& error);

// The file's text for these points.
std::string Print(const std::vector<juce::Point<float>>& points);

// True when the name may name a user's profile; else false with the reason: empty, made only
// of blanks and dots, holding "..", "/", "\" or a control character.
bool IsValidName(const std::string& name, std::string& message);

// Writes "<folder>/<name>.vel" (the folder is created when missing) through the safe writer.
// False with the reason in `error` when the name is refused or the write fails.
bool Write(const std::string& folder, const std::string& name,
           const std::vector<juce::Point<float>>& points, std::string& error);

// Removes exactly "<folder>/<name>.vel". False with the reason when the name is refused, the
// file is not there or it cannot be removed.
bool Remove(const std::string& folder, const std::string& name, std::string& error);

}  // namespace VelocityProfiles
}  // namespace JuceMeridaneLib
}  // namespace Meridane
