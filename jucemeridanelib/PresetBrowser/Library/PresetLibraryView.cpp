/*
 * Holds the library's preset rows in memory, ranked by every sort code, and passes finished copies
 * and search results from one thread to another. Refresh goes from the cheapest way to the
 * dearest: same version, offered copy, then two SELECTs whose rows arrive through callbacks.
 * mIndex maps a preset key to its position in mRows, so the two are always filled, swapped or
 * cleared together. Sort compares only the ranks that Refresh worked out, so its rows must come
 * from one refreshed copy. The hand-over moves pointers and buffers under its mutex.
 */
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryView.h"

#include "jucemeridanelib/PresetBrowser/Database/Database.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetQueries.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <utility>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// The result columns (10), then the view's own ones.
constexpr int kResultColumnCount = 10;
// 10 + 12 = 22: ReadViewRow reads the view's own columns at indexes 10 to 21, in the order of
// Refresh's SELECT. A column added there has to change this count too, or every row is skipped.
constexpr int kRowColumnCount = kResultColumnCount + 12;

std::int64_t Integer(const char* value)
{
    return value != nullptr ? std::strtoll(value, nullptr, 10) : 0;
}

std::string Text(const char* value)
{
    return value != nullptr ? value : "";
}

// Keeps NULL apart from an empty string, because CompareValues puts NULL before "".
std::optional<std::string> OptionalText(const char* value)
{
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

struct ViewTarget
{
    std::vector<PresetLibraryView::Row>* rows;
    bool favoritesSortable;
};

// Called once per row of Refresh's first SELECT. Returns 0 even for a row it passes over, since a
// nonzero result tells SQLite to stop the query.
int ReadViewRow(void* context, int columnCount, char** values, char** names)
{
    if (columnCount != kRowColumnCount)
        return 0;
    auto& target = *static_cast<ViewTarget*>(context);
    // ReadResultEntry appends to a vector, so it gets one of its own for each row, and the single
    // entry is moved out of it.
    std::vector<PresetResultEntry> entry;
    ReadResultEntry(&entry, kResultColumnCount, values, names);
    if (entry.empty())
        return 0;
    PresetLibraryView::Row row;
    row.entry = std::move(entry.front());
    row.instrumentName = Text(values[10]);
    row.instrumentVersion = Text(values[11]);
    row.comment = Text(values[12]);
    row.instrumentRow = Integer(values[13]);
    row.typeKey = Integer(values[14]);
    row.packKey = Integer(values[15]);
    // Column 16 is typeof(pi.favorite). An integer is read from column 7 and a NULL leaves the
    // favourite unset. One value of another kind, say "text", turns sorting by favourite off for
    // the whole copy.
    const std::string favoriteKind = Text(values[16]);
    if (favoriteKind == "integer")
        row.favorite = Integer(values[7]);
    else if (favoriteKind != "null")
        target.favoritesSortable = false;
    row.lowerKeys[kSortName] = OptionalText(values[17]);
    row.lowerKeys[kSortType] = OptionalText(values[18]);
    row.lowerKeys[kSortDesigner] = OptionalText(values[19]);
    row.lowerKeys[kSortInstrument] = OptionalText(values[20]);
    row.lowerKeys[kSortBank] = OptionalText(values[21]);
    target.rows->push_back(std::move(row));
    return 0;
}

struct CharacteristicTarget
{
    std::vector<PresetLibraryView::Row>* rows;
    const std::unordered_map<std::int64_t, std::size_t>* index;
};

int ReadCharacteristic(void* context, int columnCount, char** values, char**)
{
    if (columnCount != 3 || values[0] == nullptr || values[2] == nullptr)
        return 0;
    auto& target = *static_cast<CharacteristicTarget*>(context);
    // Links of presets that the browser's joins left out find no row here and are dropped.
    const auto found = target.index->find(Integer(values[0]));
    if (found != target.index->end())
        (*target.rows)[found->second].characteristics.emplace_back(Integer(values[1]), values[2]);
    return 0;
}

// SQLite's order of two values of one sort column: negative, zero or positive.
int CompareValues(const PresetLibraryView::Row& left, const PresetLibraryView::Row& right, int code)
{
    if (code == kSortFavorite)
    {
        if (left.favorite == right.favorite)
            return 0;
        if (!left.favorite || !right.favorite)
            return left.favorite ? 1 : -1;  // NULL first
        return *left.favorite < *right.favorite ? -1 : 1;
    }
    const std::optional<std::string>& a = left.lowerKeys[code];
    const std::optional<std::string>& b = right.lowerKeys[code];
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    // Bytes compare as unsigned, then the shorter string goes first: "ab" before "abc", and a
    // UTF-8 byte such as 0xC3 after "z".
    const int compared = a->compare(*b);
    return compared < 0 ? -1 : (compared > 0 ? 1 : 0);
}

// Also the bounds check for ranks and lowerKeys, which have kSortBank + 1 slots.
bool HasExpression(int code)
{
    return code >= kSortName && code <= kSortBank;
}

// Every row's place in the order of each sort column (equal values share a rank), so that a
// sort compares numbers.
void RankRows(std::vector<PresetLibraryView::Row>& rows)
{
    std::vector<std::size_t> order(rows.size());
    for (int code = kSortName; code <= kSortBank; ++code)
    {
        // Sorts positions and leaves the rows where they are: mIndex has already been built on
        // their places.
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
            return CompareValues(rows[left], rows[right], code) < 0;
        });
        std::int64_t rank = 0;
        for (std::size_t i = 0; i < order.size(); ++i)
        {
            // Comparing neighbours is enough once sorted: the names "a", "a", "b" get the ranks 0,
            // 0, 1.
            if (i > 0 && CompareValues(rows[order[i - 1]], rows[order[i]], code) != 0)
                ++rank;
            rows[order[i]].ranks[code] = rank;
        }
    }
}

int CompareKeys(const PresetLibraryView::Row& left, const PresetLibraryView::Row& right, int code)
{
    return left.ranks[code] < right.ranks[code] ? -1
                                                : (left.ranks[code] > right.ranks[code] ? 1 : 0);
}

}  // namespace

bool PresetLibraryView::Refresh(Database& database)
{
    const std::string version = database.GetDataVersion();
    // The old rows and their version stay, so a later call that finds that version again can still
    // use them.
    if (version.empty())
        return false;
    if (version == mVersion)
        return true;
    if (mHandOver != nullptr)
        if (std::unique_ptr<PresetLibraryView> offered = mHandOver->Take(version))
        {
            // The copy let go of goes back to the hand-over, to be freed off this thread.
            std::swap(mVersion, offered->mVersion);
            std::swap(mFavoritesSortable, offered->mFavoritesSortable);
            // Swapping exchanges buffers without copying a row, and mIndex stays right because it
            // holds positions, not pointers. mHandOver is not swapped: this view keeps its own.
            std::swap(mRows, offered->mRows);
            std::swap(mIndex, offered->mIndex);
            mHandOver->Retire(std::move(offered));
            return true;
        }
    // Without a version, a reading that fails below cannot pass for current at the next call. Row
    // pointers from Find or GetRows must not be kept across a Refresh.
    mVersion.clear();
    mRows.clear();
    mIndex.clear();
    ViewTarget target{&mRows, true};
    const int result = database.execute(
        std::string("SELECT pi.key_id,") + kResultColumns +
            ", i.name, i.version, pi.comment, i.key_id, pi.type, pi.pack, typeof(pi.favorite), "
            "LOWER(pi.name), LOWER(t.name), LOWER(sd.name), LOWER(i.name), LOWER(p.name) FROM "
            "Preset_Id pi " +
            kBrowserJoins,
        &ReadViewRow, &target);
    // The index has to be complete before the second SELECT, whose callback finds each preset's
    // row through it.
    mIndex.reserve(mRows.size());
    for (std::size_t i = 0; i < mRows.size(); ++i)
        mIndex.emplace(mRows[i].entry.presetKey, i);
    CharacteristicTarget characteristics{&mRows, &mIndex};
    // The version is asked for again after both SELECTs: a change between them would join rows of
    // one state with characteristics of another. If it differs, everything read is dropped and the
    // next call starts over.
    if (result != kSqliteOk ||
        database.execute("SELECT pc.preset_key, c.key_id, c.name FROM Preset_Characteristics pc "
                         "INNER JOIN Characteristics c ON c.key_id = pc.characteristic_key",
                         &ReadCharacteristic, &characteristics) != kSqliteOk ||
        database.GetDataVersion() != version)
    {
        mRows.clear();
        mIndex.clear();
        return false;
    }
    mFavoritesSortable = target.favoritesSortable;
    RankRows(mRows);
    // Set last, so that a version is only ever named for rows that are complete and ranked.
    mVersion = version;
    return true;
}

PresetSearchRequest::PresetSearchRequest(const PresetFilterState& filterState,
                                         std::vector<std::string> keys)
    : state(filterState), instrumentKeys(std::move(keys))
{
    state.browsedColumn = 0;
}

// TakeResults relies on this to match results to a search, so a new state field that affects a
// search must be compared here. Keys compare in order: the same keys in another order count as a
// different search.
bool PresetSearchRequest::operator==(const PresetSearchRequest& other) const
{
    const PresetFilterState& o = other.state;
    return state.searchText == o.searchText && state.favoritesOnly == o.favoritesOnly &&
           state.sortColumn == o.sortColumn && state.sortDescending == o.sortDescending &&
           state.secondSortColumn == o.secondSortColumn &&
           state.secondSortDescending == o.secondSortDescending &&
           instrumentKeys == other.instrumentKeys;
}

void PresetLibraryViewHandOver::Offer(std::unique_ptr<PresetLibraryView> view)
{
    // Declared outside the locked block, so their contents are destroyed after the mutex is
    // released and a Take on another thread does not wait for that.
    std::unique_ptr<PresetLibraryView> older;
    std::unique_ptr<PresetLibraryView> retired;
    std::optional<OfferedResults> olderResults;
    std::vector<PresetResultEntry> retiredResults;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        older = std::exchange(mOffered, std::move(view));
        retired = std::move(mRetired);
        olderResults = std::exchange(mOfferedResults, std::nullopt);
        retiredResults.swap(mRetiredResults);
    }
    // All freed here, on the offering thread, outside the lock.
}

void PresetLibraryViewHandOver::Offer(std::unique_ptr<PresetLibraryView> view,
                                      const PresetSearchRequest& request,
                                      std::vector<PresetResultEntry> results)
{
    // The version is copied before `view` is moved away below. A null view gives an empty version,
    // which TakeResults refuses.
    OfferedResults offered{view != nullptr ? view->GetVersion() : std::string(), request,
                           std::move(results)};
    // Must run before the lock below: it locks the same mutex, which is not recursive, and it
    // clears mOfferedResults, which is filled afterwards.
    Offer(std::move(view));
    std::lock_guard<std::mutex> lock(mMutex);
    mOfferedResults = std::move(offered);
}

std::unique_ptr<PresetLibraryView> PresetLibraryViewHandOver::Take(const std::string& version)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mOffered == nullptr || mOffered->GetVersion() != version)
    {
        // A stale copy waits with the retired one for the next offer.
        if (mOffered != nullptr)
            mRetired = std::move(mOffered);
        return nullptr;
    }
    // The move leaves mOffered null, so a copy is handed out once. Results offered with it stay
    // for TakeResults.
    return std::move(mOffered);
}

// After the swap `view` holds the older copy; as a parameter it outlives `lock`, so the rows are
// freed with the mutex released.
void PresetLibraryViewHandOver::Retire(std::unique_ptr<PresetLibraryView> view)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mRetired == nullptr)
        mRetired = std::move(view);
    else
        view.swap(mRetired);  // the older one is freed here, the newer one kept
}

void PresetLibraryViewHandOver::SetSearch(std::optional<PresetSearchRequest> request)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSearch = std::move(request);
}

// Returns a copy, so the caller can run the search without the lock while SetSearch replaces it.
std::optional<PresetSearchRequest> PresetLibraryViewHandOver::GetSearch()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSearch;
}

bool PresetLibraryViewHandOver::HasResults()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mOfferedResults.has_value();
}

bool PresetLibraryViewHandOver::TakeResults(const std::string& version,
                                            const PresetSearchRequest& request,
                                            std::vector<PresetResultEntry>& results)
{
    std::vector<PresetResultEntry> older;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // On a mismatch `results` is left untouched, and the offer stays in place.
        if (!mOfferedResults || version.empty() || mOfferedResults->version != version ||
            !(mOfferedResults->request == request))
            return false;
        // With A in `results`, B offered and C retired: the caller gets B, `older` takes C, and A
        // becomes the retired set. The reset then destroys only an empty vector.
        results.swap(mOfferedResults->results);
        // Of two sets let go of, the older is freed here (outside the lock), the newer kept.
        older.swap(mRetiredResults);
        mRetiredResults.swap(mOfferedResults->results);
        mOfferedResults.reset();
    }
    return true;
}

// The pointer leads into mRows and holds only until the next Refresh.
const PresetLibraryView::Row* PresetLibraryView::Find(std::int64_t key) const
{
    const auto found = mIndex.find(key);
    return found != mIndex.end() ? &mRows[found->second] : nullptr;
}

bool PresetLibraryView::Sorts(int code) const
{
    return HasExpression(code) && (code != kSortFavorite || mFavoritesSortable);
}

void PresetLibraryView::Sort(std::vector<const Row*>& rows, int firstCode, bool firstDescending,
                             int secondCode, bool secondDescending)
{
    // An out-of-range second code must not reach CompareKeys, which would read outside `ranks`.
    // The first code is not checked here.
    const bool second = HasExpression(secondCode);
    std::sort(rows.begin(), rows.end(), [&](const Row* left, const Row* right) {
        int compared = CompareKeys(*left, *right, firstCode);
        if (compared != 0)
            return firstDescending ? compared > 0 : compared < 0;
        if (second)
        {
            compared = CompareKeys(*left, *right, secondCode);
            if (compared != 0)
                return secondDescending ? compared > 0 : compared < 0;
        }
        // Preset keys differ, so no two rows tie and the order is the same on every run, although
        // std::sort is not stable. Descending does not turn this step round: of two equal rows
        // with keys 7 and 4, 4 comes first either way.
        return left->entry.presetKey < right->entry.presetKey;
    });
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
