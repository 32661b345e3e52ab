#pragma once
// Installs the factory presets that ship in the product's resources into the user's presets
// root, where the preset manager, the playlists and the preset library database look for every
// preset (PresetFolders.h):
//
//   <resources>/presets/INSTRUMENT/Factory/PACK/NAME   the shipped copy, part of the bundle
//   ROOT/INSTRUMENT/Factory/PACK/NAME                  the installed copy, read-only
//
// The presets root is per user and writable, the bundle is not ours to change and may be
// replaced or moved at any time; the installed tree therefore is a copy, and the database
// indexes it like any pack. The installed copies are marked read-only: the preset files refuse
// to write over them (a favourite mark goes to a sidecar), and the installer recognises them as
// its own by that mark.
//
// For each shipped file, in folder order:
//   - installed copy missing: the shipped file is checked (it must read as a preset archive
//     whose name and pack are the file's and its folder's) and copied through a temporary file
//     (SafeFileWriter), then given the shipped file's modification time and made read-only;
//   - installed copy read-only and older than the shipped file: replaced the same way (a newer
//     bundle updates its presets; an older one does not take them back); when its bytes are
//     the shipped ones (a bundle copied anew) only its time is brought forward;
//   - installed copy writable (a file the user made or unlocked) or not a plain file: kept,
//     logged; the user's files are never overwritten;
//   - shipped file unreadable, damaged, or under a name that cannot be a preset path: skipped,
//     logged; the installed copy, if any, stays.
// Only folders of the layout above are walked (INSTRUMENT, then "Factory", then PACK); other
// entries of the shipped tree are ignored, and nothing is ever deleted from the presets root.
//
// Logging: category "preset"; one notice line for a run that changed something, an error line
// for each file skipped or kept against the shipped copy.
//
// Threads: the calling thread (the host's thread while the processor or the controller
// initialises); file I/O only, no locks. Two processes installing at once each write through
// their own temporary file, and the rename makes the last one win with a whole file.

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

// The folder of the shipped factory presets inside the resources folder, laid out as a
// presets root.
inline const std::string kShippedFactoryPresetsFolder = "presets";

// What one installation did, file by file.
struct FactoryInstallReport
{
    int mInstalled = 0;  // copied where no copy was
    int mUpdated = 0;    // an older installed copy replaced
    int mUpToDate = 0;   // the installed copy is the shipped one (or newer)
    int mKept = 0;       // a user's file in the way, left as it is
    int mSkipped = 0;    // a shipped file that cannot be installed (damaged, unreadable, bad name)

    bool operator==(const FactoryInstallReport& inOther) const;
};

// Installs every shipped preset under inShippedRoot into inPresetsRoot (see above). A missing
// shipped tree installs nothing; an empty or unusable presets root is logged and installs
// nothing. Never throws but std::bad_alloc.
FactoryInstallReport InstallFactoryPresets(const std::string& inShippedRoot,
                                           const std::string& inPresetsRoot);

// The shipped tree of a resources folder: inResourcesFolder + "/presets"; empty for an empty
// folder.
std::string GetShippedFactoryPresetsFolder(const std::string& inResourcesFolder);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
