#pragma once
// IPlaylistFileSync: the playlist file ("plugin.playlist.xml") as the library update and the
// browser controller use it: parsed once per update, the database's playlists cleaned against
// it and loaded from it, and written when the controller goes. The playlists code implements
// it; without one the update leaves the playlists alone.
//
// Threads: the update calls ParseFromFile, CleanPlaylistsInDatabase and
// LoadFromFileIntoDatabase on its own task; SaveToFile runs on the message thread once that
// task has ended. Implementations must not wait for the message thread.

namespace Meridane {
namespace JuceMeridaneLib {

class IPlaylistFileSync
{
public:
    virtual ~IPlaylistFileSync() = default;

    // Reads the whole file; true when it was read without error.
    virtual bool ParseFromFile() = 0;
    // Removes the database playlists the parsed file no longer has or whose presets are gone.
    virtual void CleanPlaylistsInDatabase() = 0;
    // Loads the parsed playlists into the database (paths relative to the presets root).
    virtual void LoadFromFileIntoDatabase() = 0;
    // Writes the database's playlists to the file.
    virtual void SaveToFile() = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
