#pragma once
// PresetPlaylists: the playlists of one product in the preset library database. A playlist is
// a user-ordered list of presets with a name and a position (idx, 0..127) in the playlists
// panel; it has 128 numbered slots, each holding a preset or empty. Two tables keep them:
//   Playlists         key_id, name, idx, instrument_id (the owning product's row of the
//                     instrument table), factory (1: came from the factory playlist file)
//   Preset_Playlists  key_id, preset_key (Preset_Id.key_id, -1 for an empty slot),
//                     playlist_key (Playlists.key_id), idx (slot number, 0..127)
//
// Addressing. A playlist is found by its idx together with this product's instrument row,
// never by its name: two playlists may share a name, and the same idx exists once per product
// in the shared library. A slot is found by its playlist and slot number, so identical presets
// in two slots are two rows and every read keeps them apart (explicit columns with the slot
// number, no DISTINCT over whole rows).
//
// Invariants kept here:
//   - AddPlaylist creates a playlist with exactly 128 empty slots, idx 0..127, in one
//     transaction, and never a second playlist at an idx in use: it renames the one there
//     (its slots and factory flag stay).
//   - Filling or clearing a slot updates its row; a slot row is inserted only for a slot
//     number that has none; slot rows go only with their playlist (DeletePlaylist).
//   - Deleting a playlist keeps the other playlists' idx (gaps are normal). Deleting a preset
//     empties its slots (PresetRows), which stay.
// Out-of-range playlist idx (outside 0..127) and slot numbers are refused (logged), whatever
// their source (a typed name, a hand-edited playlist file).
//
// Values are bound (names and paths reach SQLite unchanged, apostrophes included). Statement
// failures are logged by the connection and the operation goes on; nothing is thrown here
// (except std::bad_alloc).
//
// No playlist file here: the browser controller writes the file after its own changes, and the
// playlist file code (PlaylistFile) loads and cleans the database through this class without
// writing the file.
//
// Threads: the message thread (panel, browser, controller) and the library update's task (the
// playlist file's cleaning and loading) use the same object; it keeps no state beyond its
// references, and the connection serialises the statements (Database).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class Database;

// Slots of a playlist, and playlists of a product.
constexpr int kPlaylistSlotCount = 128;
constexpr int kMaxPlaylistCount = 128;

// A playlist name typed in the playlists panel (a new playlist, a rename): at most
// kPlaylistNameMaxLength characters of kPlaylistNameCharacters. Names read from the playlist
// file or stored before are taken as they are (never rewritten).
constexpr int kPlaylistNameMaxLength = 21;
constexpr const char* kPlaylistNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
// True for a non-empty typed name within those limits.
bool IsTypedPlaylistNameAllowed(const std::string& name);

struct PlaylistInfo
{
    std::string name;
    int idx = -1;
    bool factory = false;
};

// One slot of a playlist: its number and the file path of its preset (empty: an empty slot).
struct PlaylistItem
{
    int idx = 0;
    std::string path;
};

// A playlist that holds a given preset, of any product.
struct PlaylistReference
{
    int idx = -1;
    std::string name;
    int instrument = 0;
};

class PresetPlaylists
{
public:
    // `instrument`: this product's row of the instrument table.
    PresetPlaylists(Database& database, int instrument);

    int GetInstrument() const { return mInstrument; }
    // The connection, for callers that group several operations in one transaction.
    Database& GetDatabase() { return mDatabase; }

    // Creates the playlist at idx with 128 empty slots, or renames the one already there.
    // Nothing for an empty name or an idx outside 0..127. True when a playlist was created or
    // renamed.
    bool AddPlaylist(const std::string& name, int idx, bool factory);

    // Puts the preset whose file is `path` (normalised as the preset rows store it) into the
    // slot, replacing what was there. A path the library does not know (the empty path among
    // them) empties the slot. Nothing when the playlist does not exist or the slot is outside
    // 0..127; a slot number without a row gets one only for a known preset.
    void AddPresetToPlaylist(const std::string& path, int playlistIdx, int slot);

    // AddPresetToPlaylist for many slots of one playlist, in one transaction, the playlist's
    // slot rows read once (loading a playlist file).
    void FillPlaylistSlots(int playlistIdx, const std::vector<PlaylistItem>& items);

    // Empties one slot. Nothing when the playlist or the slot does not exist.
    void ClearPlaylistSlot(int playlistIdx, int slot);

    // Deletes the playlist with its slots, in one transaction. False when there is none.
    bool DeletePlaylist(int idx);

    // Empties every slot of the playlist that holds the preset whose file path is exactly
    // `path` (as the library stores it).
    void RemovePresetFromPlaylist(const std::string& path, int idx);

    // Moves the playlist at `previousIdx` to `newIdx`. Refused (false, logged) when there is no
    // playlist at previousIdx, newIdx is outside 0..127 or another playlist holds it. Other
    // playlists keep their idx.
    bool MovePlaylist(int previousIdx, int newIdx);

    // This product's playlists, by idx.
    std::vector<PlaylistInfo> GetPlaylists();
    // Their names, one per playlist (shared names included), by idx: the panel's rows.
    std::vector<std::string> GetPlaylistNames();
    // The playlists of every product that hold the preset whose file path is `path`, by idx;
    // one reference per playlist however many of its slots hold the preset. Empty for an empty
    // path.
    std::vector<PlaylistReference> GetPlaylistsOfPreset(const std::string& path);
    // Every slot row of the playlist, by slot number (128 for a playlist made here); empty
    // when there is no such playlist.
    std::vector<PlaylistItem> GetPlaylistContent(int idx);
    // The names of the presets in the playlist's slot rows, in the order of its content (an
    // empty name for an empty slot); empty when there is no such playlist.
    std::vector<std::string> GetSlotPresetNames(int idx);

    // The filled slots of all this product's playlists at once, by playlist idx and slot
    // number: (playlist idx, slot). One pass over the slots, for writing the playlist file.
    std::vector<std::pair<int, PlaylistItem>> GetFilledSlots();

    // Playlists.key_id of this product's playlist at idx.
    std::optional<std::int64_t> FindPlaylistKey(int idx);

private:
    std::optional<std::int64_t> FindPresetKey(const std::string& path);
    // Puts the preset (none: empty) into the slot whose row is slotKey, or makes the row.
    void FillSlot(std::int64_t playlistKey, int slot, std::optional<std::int64_t> presetKey,
                  std::optional<std::int64_t> slotKey);

    Database& mDatabase;
    int mInstrument;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
