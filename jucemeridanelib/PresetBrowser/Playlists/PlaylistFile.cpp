/*
 * Keeps the playlists in an XML file in step with the playlist database. InitPlaylistFile creates
 * the user's file from the factory one on first use, ParseFromFile reads it into records,
 * CleaningPlaylistDB and LoadFromFileIntoDB apply such records to the database, and Save writes
 * the database back to the file. Presets under the presets root are stored relative to it:
 * StoredPlaylistPath shortens a path on the way out and ResolvePlaylistPath completes it on the
 * way in. Reading and writing report failures through the log and a false or empty result.
 */
#include "jucemeridanelib/PresetBrowser/Playlists/PlaylistFile.h"

#include "basictools/StringTools.h"
#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/Preset/FactoryPresetInstall.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/SafeFileWriter.h"
#include "jucemeridanelib/PresetBrowser/Database/Database.h"
#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"

#include <rapidxml/rapidxml_print.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMakerFolder = "Meridane";
// These names are the file format, shared by ReadRecords and PrintRecords. Changing one cuts off
// files already written: with another playlist element name, an old file would read successfully
// but yield no playlists.
constexpr const char* kRootElement = "rootnode";
constexpr const char* kPlaylistElement = "playlist";
constexpr const char* kItemElement = "item";
constexpr const char* kIdxAttribute = "idx";
constexpr const char* kNameAttribute = "name";
constexpr const char* kFactoryAttribute = "factory";
constexpr const char* kPathAttribute = "path";

CLog* Log()
{
    return CSingleton<CLog>::GetInstance();
}

// Uses the error_code overload, so a path that cannot be examined counts as absent instead of
// throwing. Paths are taken as UTF-8.
bool Exists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(fs::u8path(path), error);
}

// Stricter than Exists: a preset that is present but not readable by this process fails too.
bool CanBeOpened(const std::string& path)
{
    std::ifstream file(fs::u8path(path), std::ios::binary);
    return file.is_open();
}

// Why a file could not be read; empty when it was.
struct ReadFailure
{
    std::string message;
};

// The dereference relies on CheckRequiredAttribute not returning when the attribute is null.
const XmlAttribute& Required(const XmlNode& node, const char* attribute)
{
    const XmlAttribute* found = node.first_attribute(attribute);
    CheckRequiredAttribute(found, __FILE__, __LINE__, attribute);
    return *found;
}

// Reads the records; returns false with the reason in `failure`. Logs nothing except, with
// `log`, the missing factory attribute.
bool ReadRecords(const std::string& path, std::vector<PlaylistRecord>& records, bool firstOnly,
                 bool log, ReadFailure& failure)
{
    // Cleared at the start but not on failure: if the third playlist lacks a name, the first two
    // stay in records while the result is false. Callers have to look at the result before using
    // them.
    records.clear();
    records.reserve(kMaxPlaylistCount);
    if (!Exists(path))
    {
        failure.message = " File not found : " + path;
        return false;
    }
    try
    {
        // rapidxml nodes point into the parsed text rather than owning it, so document and buffer
        // both stay alive for the whole walk. The records take their own copies of the values.
        XmlDocument document;
        std::string buffer;
        XmlNode* root = LoadXmlRootNode(path, document, buffer);
        if (root == nullptr)
        {
            failure.message = " Error on opening playlist XML file : " + path;
            return false;
        }
        for (const XmlNode* node = root->first_node(kPlaylistElement); node != nullptr;
             node = node->next_sibling(kPlaylistElement))
        {
            PlaylistRecord record;
            const XmlAttribute& idx = Required(*node, kIdxAttribute);
            const XmlAttribute& name = Required(*node, kNameAttribute);
            record.idx = ParseLenientInt(AttributeValue(idx));
            record.name = AttributeValue(name);
            // A missing factory attribute does not fail the read; the record keeps its default
            // value. A missing idx, name or path, by contrast, goes through Required.
            if (const XmlAttribute* factory = node->first_attribute(kFactoryAttribute))
                record.factory = GetBoolAttribute(factory, kPlaylistElement);
            else if (log)
                Log()->Log(kLogGui, CLog::kError,
                           "[XML] Playlist file : you should define a factory attribute for "
                           "each playlist");
            record.items.reserve(kPlaylistSlotCount);
            for (const XmlNode* item = node->first_node(kItemElement); item != nullptr;
                 item = item->next_sibling(kItemElement))
            {
                const XmlAttribute& slot = Required(*item, kIdxAttribute);
                const XmlAttribute& itemPath = Required(*item, kPathAttribute);
                record.items.push_back(
                    {ParseLenientInt(AttributeValue(slot)), AttributeValue(itemPath)});
                // With firstOnly the result is at most one playlist holding at most one item,
                // which is all InitPlaylistFile needs.
                if (firstOnly)
                    break;
            }
            records.push_back(std::move(record));
            if (firstOnly)
                break;
        }
        // A root without playlist elements is a success with no records, not a failure.
        return true;
    }
    catch (const std::exception& error)
    {
        failure.message = "[XML] Error on parse playlist file " + path + " : " + error.what();
    }
    catch (...)
    {
        failure.message = "[XML] Error on parse playlist file " + path;
    }
    return false;
}

// rapidxml stores the pointers it is given, so the text is copied into the document's memory pool
// and lives as long as the document. The extra character is the terminating zero.
char* Copy(XmlDocument& document, const std::string& text)
{
    return document.allocate_string(text.c_str(), text.size() + 1);
}

// Only the value is copied. The name is stored as a bare pointer, so it must outlive the document;
// the callers pass literals and constants.
void AddAttribute(XmlDocument& document, XmlNode& node, const char* name, const std::string& value)
{
    node.append_attribute(document.allocate_attribute(name, Copy(document, value)));
}

// Builds the whole file in memory, so WritePlaylistFile has the exact text to compare against.
// Records and items keep the order given, and rapidxml escapes characters such as & and < in names
// and paths.
std::string PrintRecords(const std::vector<PlaylistRecord>& records)
{
    XmlDocument document;
    XmlNode* declaration = document.allocate_node(rapidxml::node_declaration);
    AddAttribute(document, *declaration, "version", "1.0");
    AddAttribute(document, *declaration, "encoding", "utf-8");
    document.append_node(declaration);
    XmlNode* root = document.allocate_node(rapidxml::node_element, kRootElement);
    document.append_node(root);
    for (const PlaylistRecord& record : records)
    {
        XmlNode* playlist = document.allocate_node(rapidxml::node_element, kPlaylistElement);
        AddAttribute(document, *playlist, kIdxAttribute, std::to_string(record.idx));
        AddAttribute(document, *playlist, kNameAttribute, record.name);
        AddAttribute(document, *playlist, kFactoryAttribute, record.factory ? "1" : "0");
        for (const PlaylistItem& item : record.items)
        {
            XmlNode* node = document.allocate_node(rapidxml::node_element, kItemElement);
            AddAttribute(document, *node, kIdxAttribute, std::to_string(item.idx));
            AddAttribute(document, *node, kPathAttribute, item.path);
            playlist->append_node(node);
        }
        root->append_node(playlist);
    }
    std::string text;
    rapidxml::print(std::back_inserter(text), document);
    return text;
}

// "//Bank/a" becomes "Bank/a"; a path made only of slashes becomes empty, which
// ResolvePlaylistPath tests for.
std::string StripLeadingSeparators(const std::string& path)
{
    const std::size_t first = path.find_first_not_of('/');
    return first == std::string::npos ? std::string() : path.substr(first);
}

// The root "/" already ends in a separator, so it is handled apart: "/" and "a" give "/a", not
// "//a", while "/presets" and "a" give "/presets/a".
std::string UnderRoot(const std::string& canonicalRoot, const std::string& relative)
{
    return canonicalRoot == "/" ? "/" + relative : canonicalRoot + "/" + relative;
}

}  // namespace

// A location that cannot be worked out stays empty, and InitPlaylistFile and Save test for that.
// Without the guards an unknown data folder would give a path starting at the filesystem root.
PlaylistFileLocation GetDefaultPlaylistFileLocation()
{
    PlaylistFileLocation location;
    const Resources& resources = *CSingleton<Resources>::GetInstance();
    const std::string resourcesFolder = RemoveTrailingSeparators(resources.GetResourcesFolder());
    if (!resourcesFolder.empty())
        location.factoryFile = resourcesFolder + "/" + kPlaylistFileName;
    const std::string dataFolder = RemoveTrailingSeparators(resources.GetProgramDataFolder());
    const std::string product = resources.GetProductName();
    if (!dataFolder.empty() && !product.empty())
        location.userFile = dataFolder + "/" + kMakerFolder + "/" + product + "/" +
                            kPlaylistUserFolder + "/" + kPlaylistFileName;
    location.presetsRoot = GetPresetsRootFolder();
    return location;
}

// A file that does not exist is logged as information only, since that is normal before first use;
// one that exists but cannot be read is an error. On false, records may hold a partial result.
bool ParsePlaylistFile(const std::string& path, std::vector<PlaylistRecord>& records,
                       bool firstOnly)
{
    ReadFailure failure;
    if (ReadRecords(path, records, firstOnly, true, failure))
        return true;
    Log()->Log(kLogGui, Exists(path) ? CLog::kError : CLog::kInfo, failure.message);
    return false;
}

// Replaces the file as a whole. A file that has content but cannot be parsed is left alone and the
// save fails, so playlists in a damaged or hand-edited file are not lost. An absent or empty file
// has nothing to protect and is written directly.
bool WritePlaylistFile(const std::string& path, const std::vector<PlaylistRecord>& records)
{
    std::error_code error;
    // On failure file_size returns the largest possible value, which would pass the > 0 test,
    // hence the look at error as well.
    if (Exists(path) && fs::file_size(fs::u8path(path), error) > 0 && !error)
    {
        std::vector<PlaylistRecord> current;
        ReadFailure failure;
        // Read only to see whether it parses; logging is off so that a missing factory attribute
        // is not reported on every save.
        if (!ReadRecords(path, current, false, false, failure))
        {
            Log()->Log(kLogGui, CLog::kError, " Failed to save playlist on file ", path,
                       ": the file cannot be read, it is kept as it is (", failure.message, ")");
            return false;
        }
    }
    const std::string text = PrintRecords(records);
    const std::string folder = GetParentFolder(path);
    if (!folder.empty())
        fs::create_directories(fs::u8path(folder), error);
    // The first callback writes the text, the second reads a stream back and accepts it only if it
    // equals that text exactly.
    const SafeWriteResult result = ReplaceFileSafely(
        path, [&](std::ostream& out) { out << text; },
        [&](std::istream& in) {
            return std::string(std::istreambuf_iterator<char>(in), {}) == text;
        });
    if (result.Succeeded())
        return true;
    Log()->Log(kLogGui, CLog::kError, " Failed to save playlist on file ", path,
               result.mError.empty() ? "" : " : ", result.mError);
    return false;
}

// StoredPlaylistPath and ResolvePlaylistPath add the separator themselves, so they expect a root
// in this form, with no trailing slash unless it is "/" itself.
std::string CanonicalPresetsRoot(const std::string& presetsRoot)
{
    return NormalizePresetPath(presetsRoot);
}

// With root "/presets", "/presets/Bank/a" is stored as "Bank/a". The slash in the prefix keeps
// "/presets2/a" whole, and "/presets/" alone also stays, as it has nothing after the prefix. Paths
// outside the root are stored in full.
std::string StoredPlaylistPath(const std::string& canonicalRoot, const std::string& path)
{
    if (canonicalRoot.empty())
        return path;
    const std::string prefix = canonicalRoot == "/" ? "/" : canonicalRoot + "/";
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
        return path.substr(prefix.size());
    return path;
}

// Turns a path from the file into a full one. With root "/presets", "Bank\a" becomes
// "/presets/Bank/a" whether or not that file exists, so callers check it themselves. "/Bank/a" is
// ambiguous: it is kept if it exists as an absolute path, otherwise tried under the root, and
// returned unchanged if it is not there either.
std::string ResolvePlaylistPath(const std::string& canonicalRoot, const std::string& stored)
{
    if (stored.empty() || canonicalRoot.empty())
        return stored;
    // Tested before the root, so a real absolute path is not redirected to a file of the same name
    // under the presets root.
    if (stored[0] == '/' && Exists(stored))
        return stored;
    // Backslashes become slashes first, so that leading separators of both kinds are stripped.
    const std::string relative = StripLeadingSeparators(ReplaceAll(stored, "\\", "/"));
    if (relative.empty())
        return stored;
    const bool leadingSeparator = stored[0] == '/' || stored[0] == '\\';
    const std::string underRoot = UnderRoot(canonicalRoot, relative);
    if (leadingSeparator && !Exists(underRoot))
        return stored;  // a path outside the root stays whole
    return underRoot;
}

// Makes sure the user's file exists, then returns the first item of its first playlist in stored
// form, or an empty string when there is none or a step fails.
std::string InitPlaylistFile(const PlaylistFileLocation& location)
{
    try
    {
        if (location.userFile.empty())
        {
            Log()->Log(kLogGui, CLog::kError, " No playlist file: the user data folder is unknown");
            return {};
        }
        std::error_code error;
        const std::string folder = GetParentFolder(location.userFile);
        if (!folder.empty() && !fs::is_directory(fs::u8path(folder), error))
        {
            fs::create_directories(fs::u8path(folder), error);
            if (error)
            {
                Log()->Log(kLogGui, CLog::kError, " Cannot create the playlist folder ", folder,
                           " : ", error.message());
                return {};
            }
        }
        const bool userFileExists = fs::exists(fs::u8path(location.userFile), error);
        // An absent file leaves error clear, while a check that failed sets it. Testing both
        // prevents copying the factory playlists over a user file that merely could not be
        // examined.
        if (!userFileExists && !error && Exists(location.factoryFile))
        {
            Log()->Log(kLogGui, CLog::kNotice,
                       "The Playlist has never been used, copy them from Factory on first use");
            // The factory file needs no factory attributes: every playlist copied is marked.
            std::vector<PlaylistRecord> factory;
            ReadFailure failure;
            if (ReadRecords(location.factoryFile, factory, false, false, failure))
            {
                for (PlaylistRecord& record : factory)
                    record.factory = true;
                // The result is not needed here: the function logs its own failure, and the parse
                // below decides what is returned.
                WritePlaylistFile(location.userFile, factory);
            }
            else
                Log()->Log(kLogGui, CLog::kError, " The factory playlist file ",
                           location.factoryFile,
                           " cannot be read, no user playlist file made: ", failure.message);
        }

        std::vector<PlaylistRecord> records;
        if (!ParsePlaylistFile(location.userFile, records, true))
            return {};
        if (records.empty() || records.front().items.empty())
            return {};
        const std::string root = CanonicalPresetsRoot(location.presetsRoot);
        // Resolving and then shortening brings the different spellings to one form: with the
        // preset present under the root, "\Bank\a" and "Bank/a" both return "Bank/a".
        return StoredPlaylistPath(root,
                                  ResolvePlaylistPath(root, records.front().items.front().path));
    }
    catch (const std::exception& error)
    {
        Log()->Log(kLogGui, CLog::kError, " Playlist file not prepared: ", error.what());
    }
    return {};
}

// Installs into the same presets root that the playlist paths are then resolved against.
std::string InitPlaylistFile()
{
    const PlaylistFileLocation location = GetDefaultPlaylistFileLocation();
    // The first entry names a factory preset: the factory tree must be in the presets root.
    const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    InstallFactoryPresets(GetShippedFactoryPresetsFolder(resources), location.presetsRoot);
    return InitPlaylistFile(location);
}

// --- PlaylistFile ------------------------------------------------------------------------------

PlaylistFile::PlaylistFile(PlaylistFileLocation location, PresetPlaylists& playlists)
    : mLocation(std::move(location)), mPlaylists(playlists)
{
}

// Replaces the contents of mRecords even when it returns false, so earlier records are gone after
// a failed read.
bool PlaylistFile::ParseFromFile()
{
    return ParsePlaylistFile(mLocation.userFile, mRecords, false);
}

// The database is the source: the file is rebuilt from it in full and mRecords is not consulted. A
// playlist with no filled slots is still written, without items.
bool PlaylistFile::Save()
{
    if (mLocation.userFile.empty())
    {
        Log()->Log(kLogGui, CLog::kError,
                   " Cannot save playlist to file because sPlaylistConfFile is empty");
        return false;
    }
    try
    {
        const std::string root = CanonicalPresetsRoot(mLocation.presetsRoot);
        std::vector<PlaylistRecord> records;
        const std::vector<std::pair<int, PlaylistItem>> filled = mPlaylists.GetFilledSlots();
        auto next = filled.begin();
        for (const PlaylistInfo& playlist : mPlaylists.GetPlaylists())
        {
            // Both lists run by playlist idx.
            PlaylistRecord record{playlist.name, playlist.idx, playlist.factory, {}};
            // Merges the two lists in one pass, which needs both in ascending idx order. With
            // playlists 1 and 3 and slots for 1, 2 and 3, playlist 1 takes its slot; for playlist
            // 3 this loop skips the slots of 1 and 2. Slots whose playlist is not listed are thus
            // dropped.
            while (next != filled.end() && next->first < playlist.idx)
                ++next;
            for (auto slot = next; slot != filled.end() && slot->first == playlist.idx; ++slot)
                record.items.push_back(
                    {slot->second.idx, StoredPlaylistPath(root, slot->second.path)});
            records.push_back(std::move(record));
        }
        return WritePlaylistFile(mLocation.userFile, records);
    }
    catch (const std::exception& error)
    {
        Log()->Log(kLogGui, CLog::kError, "[XML] Error on write playlist file ", mLocation.userFile,
                   " : ", error.what());
    }
    return false;
}

// Removes from the database what the given records no longer contain: whole playlists first, then
// single slots. It only deletes; LoadFromFileIntoDB does the adding. An empty record list
// therefore deletes each playlist ahead of the first factory one.
void PlaylistFile::CleaningPlaylistDB(const std::vector<PlaylistRecord>& records)
{
    for (const PlaylistInfo& playlist : mPlaylists.GetPlaylists())
    {
        if (playlist.factory)
            break;  // factory playlists, and those after one, are the factory content's
        // Matched by idx, not by name, so a playlist renamed in the file still counts as found.
        const auto record =
            std::find_if(records.begin(), records.end(),
                         [&](const PlaylistRecord& r) { return r.idx == playlist.idx; });
        if (record == records.end())
        {
            Log()->Log(kLogPreset, CLog::kError, "[Playlist Cleaning] Playlist ", playlist.name,
                       " [idx:", playlist.idx, "] on db not found on file : Delete");
            mPlaylists.DeletePlaylist(playlist.idx);
            continue;
        }
        // One transaction per playlist, so its cleared slots are committed together.
        DatabaseTransaction transaction = mPlaylists.GetDatabase().BeginTransaction();
        for (const PlaylistItem& slot : mPlaylists.GetPlaylistContent(playlist.idx))
        {
            if (slot.path.empty())
                continue;
            // Compares the slot number only; a different path in the file for the same slot does
            // not clear it.
            const bool inFile =
                std::any_of(record->items.begin(), record->items.end(),
                            [&](const PlaylistItem& item) { return item.idx == slot.idx; });
            // The slot's path is opened as it stands, without the presets root, so the database
            // has to hold full paths.
            if (inFile && CanBeOpened(slot.path))
                continue;
            Log()->Log(kLogPreset, CLog::kError, "[Playlist Cleaning] Preset ", slot.path,
                       " [playlist idx:", playlist.idx, "] on db not found ",
                       inFile ? "filesystem" : "on file", " : Delete");
            mPlaylists.ClearPlaylistSlot(playlist.idx, slot.idx);
        }
        transaction.Commit();
    }
}

// With relativePaths, each path is resolved against the presets root and presets that cannot be
// opened are left out. Without it, paths go into the database exactly as the records give them,
// with no check on disk.
void PlaylistFile::LoadFromFileIntoDB(const std::vector<PlaylistRecord>& records,
                                      bool relativePaths)
{
    const std::string root = CanonicalPresetsRoot(mLocation.presetsRoot);
    for (const PlaylistRecord& record : records)
    {
        DatabaseTransaction transaction = mPlaylists.GetDatabase().BeginTransaction();
        // A playlist that cannot be added is skipped before Commit, and the loop goes on with the
        // next record.
        if (!mPlaylists.AddPlaylist(record.name, record.idx, record.factory))
            continue;
        std::vector<PlaylistItem> items;
        items.reserve(record.items.size());
        for (const PlaylistItem& item : record.items)
        {
            std::string path = item.path;
            if (relativePaths)
            {
                path = ResolvePlaylistPath(root, item.path);
                if (!CanBeOpened(path))
                {
                    Log()->Log(kLogPreset, CLog::kError, "[Playlist] Preset ", path,
                               " not found on filesystem for playlist ", record.name);
                    // Skipping does not renumber the rest: if slot 1 of 0, 1 and 2 is missing, the
                    // others keep 0 and 2.
                    continue;
                }
            }
            items.push_back({item.idx, std::move(path)});
        }
        mPlaylists.FillPlaylistSlots(record.idx, items);
        transaction.Commit();
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
