#pragma once
// The playlist file "plugin.playlist.xml": the copy of this product's playlists that survives
// a rebuilt library database and that the factory content supplies. The database is the copy
// the browser queries (PresetPlaylists); the file is the master copy when the library update
// runs, and follows the database between updates.
//
// Files. The factory file lies in the resources folder and is only read. The user's file lies
// in the user playlist folder, "User" inside the product's folder under the application-data
// folder (<data>/Meridane/<product>/User, the folder TARNIX_DATA_DIR overrides), where the
// plug-in may write: the resources folder belongs to the installed bundle. On first use
// (InitPlaylistFile) the user file is made from the factory file, every playlist marked
// factory="1".
//
// Format:
//   <?xml version="1.0" encoding="utf-8"?>
//   <rootnode>
//     <playlist idx="0" name="Live" factory="0">        idx order; idx and name required,
//       <item idx="0" path="Tarnix V3/User/Pads/Warm"/>   factory "0" or "1" (missing: "0",
//       <item idx="5" path="/elsewhere/Lead"/>             logged); items in slot order,
//     </playlist>                                           idx and path required
//   </rootnode>
// Only filled slots are written. Integers are read like atoi (ParseLenientInt). Children of
// other names are ignored; another document element makes the file unreadable.
// Item paths: a preset under the presets root is stored relative to it, with "/" separators and
// without a leading separator (the root must be followed by a separator in the full path, so
// "/p/Presets2/x" is not under "/p/Presets"); any other path is stored whole. Reading, a
// relative path is put under the root; a path with a leading separator is taken whole when it
// names a file, else put under the root (older files stored relative paths with a leading
// separator, possibly "\"), so a path outside the root comes back whole.
//
// Writes go to a temporary file that is read back before it replaces the file
// (ReplaceFileSafely). An existing file that cannot be parsed is never replaced: it may hold
// the user's hand edits, and the playlists stay in the database until it is mended.
//
// Errors: parse and write failures are logged (category "gui", level error) and reported as
// false; nothing here throws except std::bad_alloc.
//
// Threads: InitPlaylistFile runs on the host's thread during the initialisation of processor
// and controller. A PlaylistFile belongs to one browser controller: the library update calls
// ParseFromFile, CleanPlaylistsInDatabase and LoadFromFileIntoDatabase on its task, and the
// controller calls SaveToFile on the message thread only while no update is pending (the parsed
// records are the update's). The cleaning and loading change the database through
// PresetPlaylists, which never writes the file.

#include "jucemeridanelib/PresetBrowser/Library/PlaylistFileSync.h"
#include "jucemeridanelib/PresetBrowser/Playlists/PresetPlaylists.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

inline const std::string kPlaylistFileName = "plugin.playlist.xml";
// The user playlist folder inside the product's data folder.
inline const std::string kPlaylistUserFolder = "User";

// Where the playlist files and the presets root are. Empty texts mean "none".
struct PlaylistFileLocation
{
    std::string userFile;
    std::string factoryFile;
    std::string presetsRoot;
};

// The plug-in's locations: the user file in <data>/Meridane/<product>/User, the factory file in
// the resources folder (Meridane::Resources), the presets root of the preset model
// (GetPresetsRootFolder, created when missing).
PlaylistFileLocation GetDefaultPlaylistFileLocation();

// One playlist as the file holds it; item paths as stored.
struct PlaylistRecord
{
    std::string name;
    int idx = 0;
    bool factory = false;
    std::vector<PlaylistItem> items;
};

// Reads the playlist file into `records` (emptied first). With firstOnly, only the first item
// of the first playlist is read. True when the file was read without error; on an error the
// records read before it stay. Logs (category "gui") " File not found : " + path (info), or
// " Error on opening playlist XML file : " + path, "[XML] Error on parse playlist file " + path
// + " : " + reason, and "[XML] Playlist file : you should define a factory attribute for each
// playlist" (error).
bool ParsePlaylistFile(const std::string& path, std::vector<PlaylistRecord>& records,
                       bool firstOnly);

// Writes the records (item paths as they are) to `path` (folders created), replacing the file
// safely. Refused (false) when the file exists, is not empty and cannot be parsed.
bool WritePlaylistFile(const std::string& path, const std::vector<PlaylistRecord>& records);

// Item path forms (see above). `canonicalRoot`: the presets root as CanonicalPresetsRoot gives
// it. StoredPlaylistPath gives the file's form of a full path, ResolvePlaylistPath the full
// path of a stored one.
std::string CanonicalPresetsRoot(const std::string& presetsRoot);
std::string StoredPlaylistPath(const std::string& canonicalRoot, const std::string& path);
std::string ResolvePlaylistPath(const std::string& canonicalRoot, const std::string& stored);

// Prepares the user's playlist file and names the preset to start with:
//   1. the user file's folder is created when missing;
//   2. a missing user file is made from the factory file, when there is one and it parses
//      ("The Playlist has never been used, copy them from Factory on first use", "gui"
//      notice), every playlist marked factory;
//   3. the path of the first item of the first playlist is returned relative to the presets
//      root (the root + "/" + the result is the preset file), or whole when it lies outside
//      the root; "" when the file is missing or unreadable or that playlist has no item.
// Never throws: a folder or file that cannot be made is logged and gives "".
std::string InitPlaylistFile(const PlaylistFileLocation& location);
// The plug-in's first use: the factory presets shipped in the resources folder are installed
// into the presets root (InstallFactoryPresets), then the above with
// GetDefaultPlaylistFileLocation().
std::string InitPlaylistFile();

// The playlist file of one browser controller, over its playlists in the database.
class PlaylistFile : public IPlaylistFileSync
{
public:
    PlaylistFile(PlaylistFileLocation location, PresetPlaylists& playlists);

    const PlaylistFileLocation& GetLocation() const { return mLocation; }

    // ---- IPlaylistFileSync (the library update and the controller).
    // Parses the whole user file into the records used by the two next calls.
    bool ParseFromFile() override;
    void CleanPlaylistsInDatabase() override { CleaningPlaylistDB(mRecords); }
    void LoadFromFileIntoDatabase() override { LoadFromFileIntoDB(mRecords, true); }
    void SaveToFile() override { Save(); }

    // Writes this product's playlists from the database to the user file (filled slots only).
    // False, logged, when there is no user file path or it cannot be written.
    bool Save();

    // Removes from the database what the records no longer have. The database's playlists are
    // walked by idx up to the first factory playlist (factory playlists, and any after one,
    // are left alone): a user playlist whose idx no record has is deleted; in one that a
    // record has, every filled slot whose number the record has no item for, or whose preset
    // file cannot be opened, is emptied. Logged, category "preset", level error.
    void CleaningPlaylistDB(const std::vector<PlaylistRecord>& records);

    // Creates (or renames) each record's playlist and fills its slots, in file order. With
    // relativePaths, a stored path is resolved against the presets root and an item whose file
    // cannot be opened is skipped (logged "[Playlist] Preset <path> not found on filesystem for
    // playlist <name>"); without, the path is used as it is. A preset the library does not
    // know empties its slot.
    void LoadFromFileIntoDB(const std::vector<PlaylistRecord>& records, bool relativePaths);

    // The records of the last ParseFromFile.
    const std::vector<PlaylistRecord>& GetRecords() const { return mRecords; }

private:
    PlaylistFileLocation mLocation;
    PresetPlaylists& mPlaylists;
    std::vector<PlaylistRecord> mRecords;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
