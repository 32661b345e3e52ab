/*
 * Reads, builds and writes a zip archive held in memory as two parallel members: mDirectory gives
 * the order and header fields, mContents maps each name to its bytes. Reading makes two passes
 * over the stream: the first hops from record to record to find the central directory, the second
 * loads that directory and fetches each entry's bytes through it. Results gather in local
 * containers and join the members last. AddFile appends one stored entry, and WriteToStream lays
 * everything out again with freshly computed offsets. Reading goes through StreamReader, which
 * checks each access against the stream's length.
 */
#include "ziptool/ZipFile.h"

#include "basictools/CException.h"
#include "basictools/log/CLog.h"

#include <boost/crc.hpp>

#include <algorithm>
#include <limits>
#include <sstream>

namespace Meridane {
namespace zip {

namespace {

// Signatures are compared and written as little-endian 32-bit values, so 0x04034B50 is the byte
// sequence 50 4B 03 04 in the file.
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralDirSignature = 0x02014B50;
constexpr uint32_t kEndOfCentralDirSignature = 0x06054B50;
// Sizes of the fixed parts of the two records. They must equal what WriteLocalHeader and
// WriteCentralDirEntry emit before the variable strings, because offsets are computed from them
// rather than asked of the stream.
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint64_t kCentralDirEntrySize = 46;
// Held as 64-bit values so that sums compared with them are computed in 64 bits and cannot wrap
// before the test.
constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();
constexpr uint64_t kMax16 = std::numeric_limits<uint16_t>::max();
// General-purpose flag bit 11: the entry name is UTF-8.
constexpr uint16_t kUtf8NameFlag = 0x0800;

template <typename... Args>
void Log(const char* category, int level, const Args&... args)
{
    CSingleton<CLog>::GetInstance()->Log(category, level, args...);
}

// Logs first, then throws, so the error line exists even if a caller swallows the exception.
// Callers pass their own __LINE__, which makes the exception point at the check that failed.
[[noreturn]] void Fail(const std::string& message, int line)
{
    Log(kLogCommon, 4, message);
    throw CException(message, __FILE__, line);
}

uint32_t Crc32(const std::string& bytes)
{
    // boost's crc_32_type is the CRC-32 variant that zip uses. Empty input gives 0.
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

void Put16(std::ostream& output, uint16_t value)
{
    // Shifting the value instead of copying its memory makes the output little-endian on any host:
    // 0x0800 becomes 00 08.
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    output.write(bytes, 2);
}

void Put32(std::ostream& output, uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF),
                           static_cast<char>((value >> 24) & 0xFF)};
    output.write(bytes, 4);
}

bool ReadLocalTime(std::tm& time)
{
    // localtime_r fills the caller's struct, unlike localtime, which returns a shared static
    // buffer.
    const std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && localtime_r(&now, &time) != nullptr;
}

}  // namespace

// Reads little-endian fields from a seekable stream of known length; any read or seek beyond
// the end throws (after its error line) instead of reading past the data.
class ZipFile::StreamReader
{
public:
    explicit StreamReader(std::istream& input) : mInput(input)
    {
        // A stream that was already read to its end may carry fail bits, and seekg does nothing
        // while the fail bit is set.
        mInput.clear();
        mInput.seekg(0, std::ios::end);
        const std::streamoff end = mInput.tellg();
        // tellg returns -1 when the stream cannot seek. The length then stays 0, and
        // ReadFromStream takes its "no data" path instead of throwing.
        mValid = end >= 0 && !mInput.fail();
        mLength = mValid ? static_cast<uint64_t>(end) : 0;
        mInput.seekg(0, std::ios::beg);
    }

    bool IsValid() const { return mValid; }
    uint64_t Length() const { return mLength; }
    uint64_t Position() const { return mPosition; }

    void Seek(uint64_t position, const char* what)
    {
        // A count of 0 allows a position equal to the length. That is needed when a record ends
        // exactly at the end of the stream, as with an empty archive comment.
        Require(position, 0, what);
        mPosition = position;
        mInput.clear();
        mInput.seekg(static_cast<std::streamoff>(position), std::ios::beg);
    }

    // Relative to the tracked position, and checked by Seek like an absolute move.
    void Skip(uint64_t count, const char* what) { Seek(mPosition + count, what); }

    uint16_t U16(const char* what)
    {
        unsigned char bytes[2];
        Read(bytes, 2, what);
        // The operands are promoted to int, which holds the largest result, 65535, so no casts are
        // needed before the shift.
        return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    }

    uint32_t U32(const char* what)
    {
        unsigned char bytes[4];
        Read(bytes, 4, what);
        // Each byte is widened to uint32_t first. A top byte of 0x80 or more shifted left by 24 as
        // an int would not fit.
        return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
               (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    }

    std::string Bytes(uint64_t count, const char* what)
    {
        // Checked before the allocation, so a length field that claims gigabytes in a short stream
        // throws here rather than reserving that memory.
        Require(mPosition, count, what);
        std::string bytes(static_cast<std::size_t>(count), '\0');
        if (count != 0)
            Read(bytes.data(), count, what);
        return bytes;
    }

private:
    void Require(uint64_t position, uint64_t count, const char* what) const
    {
        // Subtracting on the right avoids an overflow in position + count, and the first test
        // guarantees that the subtraction does not wrap. With a length of 100, position 90 and
        // count 20, 20 > 10 fails.
        if (position > mLength || count > mLength - position)
            Fail(std::string("zip file truncated: ") + what + " needs bytes up to " +
                     std::to_string(position + count) + " but the stream holds " +
                     std::to_string(mLength),
                 __LINE__);
    }

    void Read(void* destination, uint64_t count, const char* what)
    {
        Require(mPosition, count, what);
        mInput.read(static_cast<char*>(destination), static_cast<std::streamsize>(count));
        // The length was measured once at construction, so a read can still come up short if the
        // stream fails later.
        if (static_cast<uint64_t>(mInput.gcount()) != count)
            Fail(std::string("zip file could not be read: ") + what, __LINE__);
        mPosition += count;
    }

    // Borrowed, not owned: the stream must outlive the reader, and nothing else may move its read
    // position meanwhile.
    std::istream& mInput;
    uint64_t mLength = 0;
    // Mirrors the stream's read position, so bounds checks need no tellg. Seek and Read must keep
    // the two in step.
    uint64_t mPosition = 0;
    bool mValid = false;
};

ZipFile::ZipFile() : mLocalTime(ReadLocalTime) {}

// Delegating to the default constructor sets the clock before the read starts.
ZipFile::ZipFile(std::istream& input) : ZipFile()
{
    ReadFromStream(input);
}

void ZipFile::SetLocalTimeSource(LocalTimeSource source)
{
    // An empty function restores the system clock, which keeps mLocalTime callable. AddFile
    // invokes it without testing it.
    mLocalTime = source ? std::move(source) : LocalTimeSource(ReadLocalTime);
}

void ZipFile::ReadFromStream(std::istream& input)
{
    StreamReader reader(input);
    // The length test comes before U32, which would throw on fewer than 4 bytes. An archive
    // written with no entries starts with the end record, so it also takes this branch and adds
    // nothing.
    if (!reader.IsValid() || reader.Length() < 4 ||
        reader.U32("first signature") != kLocalHeaderSignature)
    {
        Log(kLogCommon, 3, "there is no data in this zip, or it is corrupted");
        return;
    }

    // Walk the local entries to find where the central directory starts.
    uint32_t signature = kLocalHeaderSignature;
    // Offset of the record being examined, counted from the start of the stream.
    uint64_t record = 0;
    while (signature == kLocalHeaderSignature)
    {
        // The compressed size is at offset 18 of a local header. Skipping the 4-byte uncompressed
        // size leads to the name length at 26.
        reader.Seek(record + 18, "local header");
        const uint32_t compressedSize = reader.U32("local header");
        reader.Skip(4, "local header");
        const uint16_t nameLength = reader.U16("local header");
        // A 5-byte name with 10 bytes of data moves record from 0 to 45, where the next signature
        // is read. Each step advances at least 30 bytes and Seek is bounded by the length, so the
        // loop must end.
        record += kLocalHeaderSize + nameLength + compressedSize;
        reader.Seek(record, "local entry data");
        signature = reader.U32("signature after a local entry");
    }
    const uint64_t centralDirStart = record;
    while (signature == kCentralDirSignature)
    {
        // The name, extra and comment lengths lie side by side from offset 28. Only they are
        // needed here to hop on; the fields are loaded in the second pass.
        reader.Seek(record + 28, "central directory entry");
        const uint16_t nameLength = reader.U16("central directory entry");
        const uint16_t extraLength = reader.U16("central directory entry");
        const uint16_t commentLength = reader.U16("central directory entry");
        record += kCentralDirEntrySize + nameLength + extraLength + commentLength;
        reader.Seek(record, "central directory entry");
        signature = reader.U32("signature after a central directory entry");
    }
    if (signature != kEndOfCentralDirSignature)
        Fail("incorrect file format, signature of end dir central in zip file is " +
                 std::to_string(signature),
             __LINE__);

    // The reader stands just after the end record's signature, so the remaining fields are read in
    // file order.
    const uint16_t disk = reader.U16("end of central directory");
    const uint16_t centralDirDisk = reader.U16("end of central directory");
    if (disk != 0 || centralDirDisk != 0)
        Fail("We dont support more than one disk, this disk id is " + std::to_string(disk) +
                 "the central dir records start on disk " + std::to_string(centralDirDisk),
             __LINE__);
    const uint16_t entriesOnDisk = reader.U16("end of central directory");
    const uint16_t totalEntries = reader.U16("end of central directory");
    if (entriesOnDisk != totalEntries)
        Fail("We dont support more than one disk, this disk id is ", __LINE__);
    // The directory's size is read only to move past it.
    reader.U32("end of central directory");
    const uint32_t centralDirOffset = reader.U32("end of central directory");
    const uint16_t commentLength = reader.U16("end of central directory");
    reader.Skip(commentLength, "archive comment");
    // A mismatch is logged but does not stop the read: the position found by walking is the one
    // used below.
    if (centralDirOffset != centralDirStart)
        Log(kLogCommon, 4,
            "the position of the central directory computed by parsing the file and the one "
            "using the end central dir are different");

    std::vector<CentralDirEntry> directory;
    // Every entry takes at least 46 bytes of the stream, whatever the count claims.
    directory.reserve(std::min<uint64_t>(totalEntries, reader.Length() / kCentralDirEntrySize));
    // Goes back to load the entries. If the end record claims more entries than exist,
    // ReadCentralDirEntry meets a different signature and throws.
    reader.Seek(centralDirStart, "central directory");
    for (uint16_t i = 0; i < totalEntries; ++i)
        directory.push_back(ReadCentralDirEntry(reader));

    // Collected apart from mContents, so an exception on a later entry leaves the archive
    // untouched.
    std::map<std::string, std::string> contents;
    for (const CentralDirEntry& entry : directory)
    {
        // The first test catches a name this archive already held, the second a name repeated
        // within the stream.
        if (mContents.count(entry.mName) != 0 || contents.count(entry.mName) != 0)
            Fail("duplicate entry " + entry.mName + " in zip file", __LINE__);
        contents.emplace(entry.mName, ReadLocalEntry(entry, reader));
    }

    // Members change only from here on, after every entry has passed its checks.
    mDirectory.insert(mDirectory.end(), directory.begin(), directory.end());
    // merge moves the map nodes without copying the entry bytes. It would leave duplicates behind,
    // but the loop above has ruled them out.
    mContents.merge(contents);
}

ZipFile::CentralDirEntry ZipFile::ReadCentralDirEntry(StreamReader& input)
{
    const char* what = "central directory entry";
    const uint32_t signature = input.U32(what);
    if (signature != kCentralDirSignature)
        Fail("incorrect file format, signature of dir central in zip file is " +
                 std::to_string(signature),
             __LINE__);
    CentralDirEntry entry;
    entry.mVersionMadeBy = input.U16(what);
    entry.mVersionNeeded = input.U16(what);
    entry.mFlags = input.U16(what);
    entry.mCompressionMethod = input.U16(what);
    entry.mModificationTime = input.U16(what);
    entry.mModificationDate = input.U16(what);
    entry.mCrc32 = input.U32(what);
    entry.mCompressedSize = input.U32(what);
    entry.mUncompressedSize = input.U32(what);
    // The three lengths come well before the strings they describe, so they wait in locals until
    // the fixed fields are read. The strings then keep their sizes themselves.
    const uint16_t nameLength = input.U16(what);
    const uint16_t extraLength = input.U16(what);
    const uint16_t commentLength = input.U16(what);
    entry.mDiskNumberStart = input.U16(what);
    entry.mInternalAttributes = input.U16(what);
    entry.mExternalAttributes = input.U32(what);
    entry.mLocalHeaderOffset = input.U32(what);
    entry.mName = input.Bytes(nameLength, what);
    entry.mExtraField = input.Bytes(extraLength, what);
    entry.mComment = input.Bytes(commentLength, what);
    return entry;
}

// Returns the entry's bytes after checking the local header against the directory entry. The order
// matters: sizes and method are settled before any data is read, and the CRC is computed last.
std::string ZipFile::ReadLocalEntry(const CentralDirEntry& entry, StreamReader& input)
{
    const char* what = "local header";
    input.Seek(entry.mLocalHeaderOffset, what);
    const uint32_t signature = input.U32(what);
    if (signature != kLocalHeaderSignature)
        Fail("incorrect file format, signature of local header in zip file is " +
                 std::to_string(signature),
             __LINE__);
    input.U16(what);  // version needed
    input.U16(what);  // flags
    const uint16_t method = input.U16(what);
    input.U16(what);  // time
    input.U16(what);  // date
    const uint32_t crc = input.U32(what);
    const uint32_t compressedSize = input.U32(what);
    const uint32_t uncompressedSize = input.U32(what);
    const uint16_t nameLength = input.U16(what);
    const uint16_t extraLength = input.U16(what);
    const std::string name = input.Bytes(nameLength, what);
    // The local extra field is passed over, not kept; the data begins right after it.
    input.Skip(extraLength, what);

    // Time, date, flags and version are not compared; these five fields decide which bytes are
    // read and how they are checked.
    if (crc != entry.mCrc32 || compressedSize != entry.mCompressedSize ||
        uncompressedSize != entry.mUncompressedSize || method != entry.mCompressionMethod ||
        name != entry.mName)
    {
        std::ostringstream message;
        message << "incorrect local header always <local value>[<directory value>]\n"
                << "crc32, compressedsize, uncompressed, compressmethod, filename \n"
                << crc << "[" << entry.mCrc32 << "]\n"
                << compressedSize << "[" << entry.mCompressedSize << "]\n"
                << uncompressedSize << "[" << entry.mUncompressedSize << "]\n"
                << method << "[" << entry.mCompressionMethod << "]\n"
                << name << "[" << entry.mName << "]\n";
        Fail(message.str(), __LINE__);
    }
    if (method != 0)
        Fail("unsupported compression method " + std::to_string(method) + " for entry " + name +
                 ", only stored entries can be read",
             __LINE__);
    // Stored data is not transformed, so the two sizes must agree. Either could then serve as the
    // byte count below.
    if (compressedSize != uncompressedSize)
        Fail("stored entry " + name + " has a compressed size of " +
                 std::to_string(compressedSize) + " and an uncompressed size of " +
                 std::to_string(uncompressedSize),
             __LINE__);

    std::string bytes = input.Bytes(compressedSize, "entry data");
    const uint32_t computed = Crc32(bytes);
    if (computed != crc)
        Fail("CRC mismatch for entry " + name + ": stored " + std::to_string(crc) + ", computed " +
                 std::to_string(computed),
             __LINE__);
    return bytes;
}

bool ZipFile::AddFile(const std::string& name, std::istream& input)
{
    if (mContents.count(name) != 0)
    {
        Log(kLogCommon, 3, "This file ", name, " is already in the ZipFile");
        return false;
    }
    // Both values must fit 16-bit fields. With 65535 entries present, another is refused, since
    // the end record could not count it.
    if (name.size() > kMax16 || mDirectory.size() >= kMax16)
    {
        Log(kLogCommon, 4, "Cannot add ", name,
            " to the ZipFile: names are limited to 65535 bytes and archives to 65535 entries");
        return false;
    }

    // The whole stream is taken from its beginning, wherever its read position stood. An empty
    // stream is accepted and gives an entry of 0 bytes.
    input.clear();
    input.seekg(0, std::ios::end);
    const std::streamoff end = input.tellg();
    if (end < 0 || input.fail())
    {
        Log(kLogCommon, 4, "Cannot read the content of ", name, " to add it to the ZipFile");
        return false;
    }
    if (static_cast<uint64_t>(end) > kMax32)
    {
        Log(kLogCommon, 4, "Cannot add ", name, " to the ZipFile: entries are limited to 4 GiB");
        return false;
    }
    input.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(end), '\0');
    input.read(bytes.data(), end);
    if (input.gcount() != end)
    {
        Log(kLogCommon, 4, "Cannot read the content of ", name, " to add it to the ZipFile");
        return false;
    }

    CentralDirEntry entry;
    // The cast cannot lose bits because larger streams were refused above.
    entry.mCompressedSize = static_cast<uint32_t>(bytes.size());
    entry.mUncompressedSize = entry.mCompressedSize;
    entry.mCrc32 = Crc32(bytes);
    entry.mName = name;
    // Names are UTF-8; other tools read names without the flag in their old code page.
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            entry.mFlags = kUtf8NameFlag;

    std::tm time{};
    if (!mLocalTime(time))
    {
        Log(kLogInternal, 4, "error retrieving localtime ", "ZipFile.cpp", ":", __LINE__, " [ ",
            "Meridane::zip::ZipFile::AddFile", " ] ");
        return false;
    }
    // Hours take the top 5 bits, minutes the next 6 and two-second units the low 5. 13:45:30 gives
    // 13*2048 + 45*32 + 15 = 28079; an odd second is rounded down.
    entry.mModificationTime =
        static_cast<uint16_t>(time.tm_hour * 2048 + time.tm_min * 32 + time.tm_sec / 2);
    // Years count from 1980 and months from 1, while std::tm counts from 1900 and 0. tm_year 124,
    // tm_mon 2 and tm_mday 15 give 44*512 + 3*32 + 15 = 22639.
    entry.mModificationDate = static_cast<uint16_t>((time.tm_year + 1900 - 1980) * 512 +
                                                    (time.tm_mon + 1) * 32 + time.tm_mday);

    // The new header follows all present entries, so its offset is the sum of their local records.
    // Summing actual sizes, not stored offsets, stays right after archives were merged.
    uint64_t offset = 0;
    for (const CentralDirEntry& previous : mDirectory)
    {
        const auto data = mContents.find(previous.mName);
        if (data == mContents.end())
        {
            Log(kLogCommon, 3, "This file ", previous.mName,
                " is in the directories entry but not in the data map");
            return false;
        }
        offset += kLocalHeaderSize + previous.mName.size() + data->second.size();
    }
    if (offset + kLocalHeaderSize + name.size() + bytes.size() > kMax32)
    {
        Log(kLogCommon, 4, "Cannot add ", name, " to the ZipFile: archives are limited to 4 GiB");
        return false;
    }
    entry.mLocalHeaderOffset = static_cast<uint32_t>(offset);

    // All checks are done and both members now gain the same name. Anything needing the size of
    // bytes must come before this move.
    mContents.emplace(name, std::move(bytes));
    mDirectory.push_back(std::move(entry));
    return true;
}

std::ostream& ZipFile::WriteToStream(std::ostream& output) const
{
    // Looks up every entry before the first write, so a missing one throws while the output is
    // untouched. The pointers match mDirectory by index and stay valid because the map is not
    // modified here.
    std::vector<const std::string*> data;
    data.reserve(mDirectory.size());
    for (const CentralDirEntry& entry : mDirectory)
    {
        const auto found = mContents.find(entry.mName);
        if (found == mContents.end())
            Fail("ZipFile is corrupted, a directory entry does not exist in datas", __LINE__);
        data.push_back(&found->second);
    }

    output.seekp(0, std::ios::beg);
    // Offsets are where the records really land, so an archive read from elsewhere or merged
    // from several streams is written consistently.
    std::vector<uint32_t> offsets;
    offsets.reserve(mDirectory.size());
    uint64_t position = 0;
    for (std::size_t i = 0; i < mDirectory.size(); ++i)
    {
        // With "a.txt" of 10 bytes and "b.txt" of 4, the offsets are 0 and 45, and the directory
        // starts at 45 + 39 = 84.
        offsets.push_back(static_cast<uint32_t>(position));
        WriteLocalHeader(mDirectory[i], output);
        output.write(data[i]->data(), static_cast<std::streamsize>(data[i]->size()));
        position += kLocalHeaderSize + mDirectory[i].mName.size() + data[i]->size();
    }
    const uint64_t centralDirStart = position;
    for (std::size_t i = 0; i < mDirectory.size(); ++i)
    {
        const CentralDirEntry& entry = mDirectory[i];
        WriteCentralDirEntry(entry, offsets[i], output);
        // Must add up exactly what WriteCentralDirEntry emits, since the directory size in the end
        // record is derived from it.
        position += kCentralDirEntrySize + entry.mName.size() + entry.mExtraField.size() +
                    entry.mComment.size();
    }

    Put32(output, kEndOfCentralDirSignature);
    // Both disk numbers are 0, and the entry count is written twice, for this disk and in total;
    // ReadFromStream requires the pair to match.
    Put16(output, 0);
    Put16(output, 0);
    Put16(output, static_cast<uint16_t>(mDirectory.size()));
    Put16(output, static_cast<uint16_t>(mDirectory.size()));
    Put32(output, static_cast<uint32_t>(position - centralDirStart));
    Put32(output, static_cast<uint32_t>(centralDirStart));
    // The archive comment length is 0: a comment met while reading is skipped and not written
    // back.
    Put16(output, 0);
    return output;
}

void ZipFile::WriteLocalHeader(const CentralDirEntry& entry, std::ostream& output)
{
    Put32(output, kLocalHeaderSignature);
    Put16(output, entry.mVersionNeeded);
    Put16(output, entry.mFlags);
    Put16(output, entry.mCompressionMethod);
    Put16(output, entry.mModificationTime);
    Put16(output, entry.mModificationDate);
    Put32(output, entry.mCrc32);
    Put32(output, entry.mCompressedSize);
    Put32(output, entry.mUncompressedSize);
    Put16(output, static_cast<uint16_t>(entry.mName.size()));
    // No local extra field is written, which is why WriteToStream counts only the header, name and
    // data. The directory's own extra field is kept separately.
    Put16(output, 0);
    output.write(entry.mName.data(), static_cast<std::streamsize>(entry.mName.size()));
}

void ZipFile::WriteCentralDirEntry(const CentralDirEntry& entry, uint32_t localHeaderOffset,
                                   std::ostream& output)
{
    Put32(output, kCentralDirSignature);
    Put16(output, entry.mVersionMadeBy);
    Put16(output, entry.mVersionNeeded);
    Put16(output, entry.mFlags);
    Put16(output, entry.mCompressionMethod);
    Put16(output, entry.mModificationTime);
    Put16(output, entry.mModificationDate);
    Put32(output, entry.mCrc32);
    Put32(output, entry.mCompressedSize);
    Put32(output, entry.mUncompressedSize);
    Put16(output, static_cast<uint16_t>(entry.mName.size()));
    Put16(output, static_cast<uint16_t>(entry.mExtraField.size()));
    Put16(output, static_cast<uint16_t>(entry.mComment.size()));
    Put16(output, entry.mDiskNumberStart);
    Put16(output, entry.mInternalAttributes);
    Put32(output, entry.mExternalAttributes);
    // Uses the offset computed during this write. entry.mLocalHeaderOffset may refer to the stream
    // the entry was read from.
    Put32(output, localHeaderOffset);
    output.write(entry.mName.data(), static_cast<std::streamsize>(entry.mName.size()));
    output.write(entry.mExtraField.data(), static_cast<std::streamsize>(entry.mExtraField.size()));
    output.write(entry.mComment.data(), static_cast<std::streamsize>(entry.mComment.size()));
}

// Neither ReadFromStream nor AddFile calls this, so code that turns entry names into file names
// has to do so itself.
bool IsSafeEntryName(const std::string& name)
{
    // Two dots are refused anywhere, so "a..b" fails as well as "..".
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (const char c : name)
    {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as below
        // 0x20. The cast lets non-ASCII names pass.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

}  // namespace zip
}  // namespace Meridane
