#pragma once
// An in-memory zip archive of stored (uncompressed) entries: the format of preset export and
// import. Writes local file headers, the central directory and the end-of-central-directory
// record, all little-endian, with compression method 0 and no data descriptors, extra fields,
// comments, ZIP64 records or multiple disks. The reader accepts exactly that subset. Entry
// names are UTF-8: a name with non-ASCII bytes carries the UTF-8 flag (bit 11) so that other
// tools show it as written.
//
// The reader trusts nothing in the file: every count, size and offset is bounded by the
// stream's length, only stored entries are accepted, each entry's CRC-32 is verified and entry
// names must be unique. A malformed archive gives a logged error and a CException; a failed
// read leaves the archive as it was.
//
// Limits: archive and entries below 4 GiB, names up to 65535 bytes, 65535 entries.
// One thread at a time uses an archive.

#include <cstdint>
#include <ctime>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace Meridane {
namespace zip {

class ZipFile
{
public:
    // The fields of one central-directory entry. The name, extra and comment lengths are the
    // lengths of the three strings.
    struct CentralDirEntry
    {
        uint16_t mVersionMadeBy = 0;
        uint16_t mVersionNeeded = 0;
        uint16_t mFlags = 0;
        uint16_t mCompressionMethod = 0;
        uint16_t mModificationTime = 0;  // DOS format
        uint16_t mModificationDate = 0;  // DOS format
        uint32_t mCrc32 = 0;
        uint32_t mCompressedSize = 0;
        uint32_t mUncompressedSize = 0;
        uint16_t mDiskNumberStart = 0;
        uint16_t mInternalAttributes = 0;
        uint32_t mExternalAttributes = 0;
        uint32_t mLocalHeaderOffset = 0;
        std::string mName;
        std::string mExtraField;
        std::string mComment;
    };

    // Fills `time` with the current local time; false when it cannot be read.
    using LocalTimeSource = std::function<bool(std::tm& time)>;

    ZipFile();
    // An empty archive followed by ReadFromStream (which may throw).
    explicit ZipFile(std::istream& input);

    // Adds the archive held by `input` to this one. A stream that does not begin with a local
    // file header gives no entries and a warning. Any other malformation throws CException
    // after an error line; nothing is added then.
    void ReadFromStream(std::istream& input);

    // Adds the whole content of `input` as a new stored entry stamped with the local time.
    // False, after a log line and with the archive unchanged, when the name is already present,
    // when the stream cannot be read, when a limit would be passed or when the time cannot be
    // read.
    bool AddFile(const std::string& name, std::istream& input);

    // Writes the archive from the stream's beginning, entries in directory order. Throws
    // CException when a directory entry has no bytes (nothing is written then). Write errors
    // are left in the stream's state.
    std::ostream& WriteToStream(std::ostream& output) const;

    // Replaces the clock that AddFile reads (tests use a fixed time).
    void SetLocalTimeSource(LocalTimeSource source);

    // Entry name -> entry bytes, ordered by name; read it directly to walk the archive.
    std::map<std::string, std::string> mContents;
    // Entries in the order they were added or read; the order of writing.
    std::vector<CentralDirEntry> mDirectory;

    class StreamReader;

private:
    static CentralDirEntry ReadCentralDirEntry(StreamReader& input);
    static std::string ReadLocalEntry(const CentralDirEntry& entry, StreamReader& input);
    static void WriteLocalHeader(const CentralDirEntry& entry, std::ostream& output);
    static void WriteCentralDirEntry(const CentralDirEntry& entry, uint32_t localHeaderOffset,
                                     std::ostream& output);

    LocalTimeSource mLocalTime;
};

// True when an entry name may be used as a file name by an importer: not empty, no "..",
// no absolute path or drive prefix, no '/' or '\\' separators and no control characters.
bool IsSafeEntryName(const std::string& name);

}  // namespace zip
}  // namespace Meridane
