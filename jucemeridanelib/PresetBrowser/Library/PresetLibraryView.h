#pragma once
// PresetLibraryView: a copy in memory of the preset rows the browser can show (the presets whose
// type, instrument, pack and sound designer rows exist, as the browser's joins keep them), with
// their characteristics and the keys the browser sorts by. It is read again only when the
// library changed (Database::GetDataVersion), so a keystroke in the search field costs one
// narrow statement (which presets pass which conditions) instead of a full joined, sorted
// read per statement.
//
// The conditions themselves are still evaluated by SQLite (the same SQL as the plain
// statements), the copy only stands in for the joins, the names and the ORDER BY. Its order
// is the one SQLite gives those ORDER BY clauses: a lower-case key compares as SQLite's LOWER
// and BINARY collation do (ASCII letters lowered, then bytes, then length), NULL first; the
// favourite column by SQLite's rule for NULL and integers (a library holding any other kind
// of value there is not sorted here: Sorts says no). Ties end on the preset key, ascending.
//
// Usable (Refresh true) only outside a transaction of the connection and while the library
// can be read; callers then run their plain statements instead.
//
// Reading the copy of 10 000 presets takes tens of milliseconds, too long for one tick of the
// message thread. So the library update, after its changes, reads a copy on its own task and
// offers it through a PresetLibraryViewHandOver; the view given that hand-over takes the
// offered copy instead of reading the library again, when the copy was read at the library's
// current data version. The copy it let go of goes back to the hand-over (Retire) and is freed
// by the next offer, on the update's task: freeing 10 000 rows takes milliseconds too.
//
// Searching that copy and copying some 9 000 results still took the message thread longer
// than a frame. So a browser without filter lists (the editor closed: the hardware browses
// the results) names the search it will run after the library changed (SetSearch: its text,
// favourites switch, sort and instruments); the update runs it on the copy it offers, on its
// own task, and offers the results with it; the browser's refresh then swaps them in
// (TakeResults) when they answer that very search at the library's current version, and
// searches itself otherwise. The results it let go of are freed by the next offer too.
//
// Threads: a view belongs to one thread (the browser's is the message thread's, like the
// queries that use it); the hand-over may be used from any thread (its own lock; nothing is
// called while it is held).

#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class Database;

class PresetLibraryView
{
public:
    // One shown preset.
    struct Row
    {
        PresetResultEntry entry;  // as the browser's result reader gives it
        std::string instrumentName;
        std::string instrumentVersion;
        std::string comment;
        std::int64_t instrumentRow = 0;  // the Instruments row's key
        std::int64_t typeKey = 0;
        std::int64_t packKey = 0;
        // Lower-case sort keys by sort code (kSortName ... kSortBank; the favourite's slot
        // unused), nothing for NULL.
        std::optional<std::string> lowerKeys[kSortBank + 1];
        std::optional<std::int64_t> favorite;  // NULL: nothing
        // The row's place among all rows in the order of each sort code (equal values share
        // one), filled by Refresh.
        std::int64_t ranks[kSortBank + 1] = {};
        // The characteristics' keys and names (Characteristics rows that exist).
        std::vector<std::pair<std::int64_t, std::string>> characteristics;
    };

    // Brings the copy up to date with the library (taking an offered copy read at the current
    // version when there is one); false when it cannot be used now.
    bool Refresh(Database& database);
    // Where offered copies are taken from; null: none (the default). Must outlive the view.
    void SetHandOver(class PresetLibraryViewHandOver* handOver) { mHandOver = handOver; }
    // The data version the copy was read at (empty: none).
    const std::string& GetVersion() const { return mVersion; }

    const std::vector<Row>& GetRows() const { return mRows; }
    // The row of a preset key; null when the preset is not shown.
    const Row* Find(std::int64_t key) const;

    // Whether rows can be put in the order of this sort code here.
    bool Sorts(int code) const;
    // Puts `rows` in the order of " ORDER BY <first> [, <second>], pi.key_id ASC" (see
    // BuildOrderByClause; a second code without expression is left out). Only for codes that
    // Sorts accepts.
    static void Sort(std::vector<const Row*>& rows, int firstCode, bool firstDescending,
                     int secondCode, bool secondDescending);

private:
    std::string mVersion;
    bool mFavoritesSortable = true;
    std::vector<Row> mRows;
    std::unordered_map<std::int64_t, std::size_t> mIndex;
    PresetLibraryViewHandOver* mHandOver = nullptr;
};

// The search a browser without filter lists runs: the stored search state (the playlist it
// browses is no part of a search) and the instrument keys it keeps to.
struct PresetSearchRequest
{
    PresetFilterState state;  // browsedColumn always 0, as every search sets it
    std::vector<std::string> instrumentKeys;

    PresetSearchRequest() = default;
    PresetSearchRequest(const PresetFilterState& filterState, std::vector<std::string> keys);
    bool operator==(const PresetSearchRequest& other) const;
};

// One copy read on another thread, waiting for the view that takes it, and the results of
// the named search on it (see above).
class PresetLibraryViewHandOver
{
public:
    // Keeps `view` (read and usable) for the next Take, in place of an older offer; results
    // offered before are dropped.
    void Offer(std::unique_ptr<PresetLibraryView> view);
    // The same, with the results of `request` on that copy.
    void Offer(std::unique_ptr<PresetLibraryView> view, const PresetSearchRequest& request,
               std::vector<PresetResultEntry> results);
    // The offered copy when it was read at `version`, else null; the offer is gone either way
    // (a stale one is retired).
    std::unique_ptr<PresetLibraryView> Take(const std::string& version);
    // Keeps a copy a view let go of until the next Offer frees it on its own thread (or the
    // hand-over's end does); of two retired copies the older is freed at once.
    void Retire(std::unique_ptr<PresetLibraryView> view);

    // The search the offering thread runs on each copy; none (the default) while the browser
    // has filter lists or shows a playlist.
    void SetSearch(std::optional<PresetSearchRequest> request);
    std::optional<PresetSearchRequest> GetSearch();
    // Offered results are waiting (a cheap test before asking the library for its version).
    bool HasResults();
    // When the offered results answer `request` on a copy read at `version`: swaps them into
    // `results`, keeps the ones let go of for the next Offer to free, and returns true. They
    // stay offered until taken or replaced.
    bool TakeResults(const std::string& version, const PresetSearchRequest& request,
                     std::vector<PresetResultEntry>& results);

private:
    struct OfferedResults
    {
        std::string version;
        PresetSearchRequest request;
        std::vector<PresetResultEntry> results;
    };

    std::mutex mMutex;
    std::unique_ptr<PresetLibraryView> mOffered;
    std::unique_ptr<PresetLibraryView> mRetired;
    std::optional<PresetSearchRequest> mSearch;
    std::optional<OfferedResults> mOfferedResults;
    std::vector<PresetResultEntry> mRetiredResults;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
