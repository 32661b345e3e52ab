// The archive text of PresetData, PresetDataId, PresetDataParseHelper and
// PresetDataFactoryModified (the field orders the PresetData header describes), with the
// stream operations built on it.

#include "jucemeridanelib/Preset/ArchiveCollections.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/Preset/PresetTextIArchive.h"

#include "basictools/log/CLog.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/split_free.hpp>

#include <locale.h>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

using ArchiveDetail::ArchivedMap;
using ArchiveDetail::ArchivedVector;
using ArchiveDetail::SavedMap;
using ArchiveDetail::SavedVector;

// Version-0 archives could say mode 2 for a multi preset; the record keeps 1 for all of them.
constexpr int32_t kOldMultiMode = 2;

void ThrowIfTooHigh(const char* inClassName, unsigned int inVersion)
{
    if (inVersion > PresetData::kArchiveVersion)
        throw std::runtime_error(std::string(inClassName) + " version " +
                                 std::to_string(inVersion) + " is too high. Can't read preset.");
}

// An 8-bit field: the library would silently wrap a larger number, so it is read wide and
// checked.
template <class Archive>
uint8_t LoadByte(Archive& ioArchive, const char* inField)
{
    unsigned int value = 0;
    ioArchive >> value;
    if (value > 255u)
        throw std::runtime_error(std::string("Preset archive: ") + inField + " is " +
                                 std::to_string(value) + ", above 255");
    return static_cast<uint8_t>(value);
}

// The head fields of a version-0 PresetData, kept aside until its id is read.
struct OldPresetHead
{
    uint8_t flag0 = 0;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
    int32_t mode = 0;
};

template <class Archive>
OldPresetHead LoadOldPresetHead(Archive& ioArchive)
{
    OldPresetHead head;
    head.flag1 = LoadByte(ioArchive, "flag1");
    head.flag0 = LoadByte(ioArchive, "flag0");
    head.flag2 = LoadByte(ioArchive, "flag2");
    ioArchive >> head.mode;
    bool dropped = false;
    ioArchive >> dropped;
    return head;
}

void ApplyOldPresetHead(const OldPresetHead& inHead, PresetDataId& ioId)
{
    ioId.flag0 = inHead.flag0;
    ioId.flag1 = inHead.flag1;
    ioId.flag2 = inHead.flag2;
    ioId.mode = inHead.mode >= kOldMultiMode ? PresetDataId::kModeMulti : inHead.mode;
}

// The text-to-float rule of version-0 data parameters: leading blanks skipped, a number
// followed by anything, refused when no number starts the text or it is outside the float
// range. Always in the C locale, whatever the host set. Non-finite results are refused as
// well: they could not be archived again.
std::optional<float> OldDataTextToFloat(const std::string& inText)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const char* begin = inText.c_str();
    char* end = nullptr;
    errno = 0;
    const float value = strtof_l(begin, &end, cLocale);
    if (end == begin || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void MoveOldNumericDataParams(PresetData& ioData)
{
    for (auto it = ioData.dataParams.begin(); it != ioData.dataParams.end();)
    {
        if (const std::optional<float> value = OldDataTextToFloat(it->second))
        {
            ioData.values[it->first] = *value;
            it = ioData.dataParams.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// Archives read and write in the classic locale with default number formats, whatever the
// stream carried; the stream gets its own back afterwards.
class StreamFormatScope
{
public:
    explicit StreamFormatScope(std::ios_base& ioStream)
        : mStream(ioStream),
          mLocale(ioStream.imbue(std::locale::classic())),
          mFlags(ioStream.flags(std::ios_base::dec | std::ios_base::skipws))
    {
    }
    ~StreamFormatScope()
    {
        mStream.flags(mFlags);
        mStream.imbue(mLocale);
    }
    StreamFormatScope(const StreamFormatScope&) = delete;
    StreamFormatScope& operator=(const StreamFormatScope&) = delete;

private:
    std::ios_base& mStream;
    std::locale mLocale;
    std::ios_base::fmtflags mFlags;
};

void CheckWritten(const std::ostream& inStream)
{
    if (inStream.fail())
        throw std::runtime_error("Preset archive: the stream failed while writing");
}

}  // namespace

// ---- PresetDataId

template <class Archive>
void save(Archive& ioArchive, const PresetDataId& inId, const unsigned int)
{
    ioArchive << inId.name << inId.pack << inId.instrument << inId.soundDesigner << inId.type;
    ioArchive << SavedVector(inId.characteristics);
    ioArchive << inId.factory << inId.favorite << inId.comment << inId.saveTime
              << inId.instrumentVersion;
    ioArchive << inId.flag0 << inId.flag1 << inId.flag2 << inId.mode;
}

template <class Archive>
void load(Archive& ioArchive, PresetDataId& outId, const unsigned int inVersion)
{
    ThrowIfTooHigh("PresetDataId", inVersion);
    if (inVersion == 0)
    {
        ioArchive >> outId.name >> outId.soundDesigner >> outId.type >> outId.factory;
        outId.pack = outId.factory ? "Factory" : "User";
        return;
    }
    ioArchive >> outId.name >> outId.pack >> outId.instrument >> outId.soundDesigner >> outId.type;
    ArchivedVector<std::vector<std::string>> characteristics{outId.characteristics};
    ioArchive >> characteristics;
    ioArchive >> outId.factory >> outId.favorite >> outId.comment >> outId.saveTime >>
        outId.instrumentVersion;
    if (inVersion >= 2)
    {
        outId.flag0 = LoadByte(ioArchive, "flag0");
        outId.flag1 = LoadByte(ioArchive, "flag1");
        outId.flag2 = LoadByte(ioArchive, "flag2");
        ioArchive >> outId.mode;
    }
}

template <class Archive>
void serialize(Archive& ioArchive, PresetDataId& ioId, const unsigned int inVersion)
{
    boost::serialization::split_free(ioArchive, ioId, inVersion);
}

// ---- PresetData

template <class Archive>
void save(Archive& ioArchive, const PresetData& inData, const unsigned int)
{
    ioArchive << inData.id;
    ioArchive << SavedVector(inData.slotChildren);
    ioArchive << SavedVector(inData.slotChildLists);
    ioArchive << SavedMap(inData.values);
    ioArchive << SavedMap(inData.dataParams);
}

template <class Archive>
void load(Archive& ioArchive, PresetData& outData, const unsigned int inVersion)
{
    ThrowIfTooHigh("PresetData", inVersion);
    OldPresetHead oldHead;
    if (inVersion == 0)
        oldHead = LoadOldPresetHead(ioArchive);
    ioArchive >> outData.id;
    if (inVersion == 0)
        ApplyOldPresetHead(oldHead, outData.id);
    ArchivedVector<std::vector<PresetDataId>> slotChildren{outData.slotChildren};
    ioArchive >> slotChildren;
    if (inVersion == 3)
    {
        ArchivedVector<std::vector<std::vector<PresetDataId>>> lists{outData.slotChildLists};
        ioArchive >> lists;
    }
    ArchivedMap<std::map<std::string, float>> values{outData.values};
    ioArchive >> values;
    ArchivedMap<std::map<std::string, std::string>> dataParams{outData.dataParams};
    ioArchive >> dataParams;
    if (inVersion == 0)
        MoveOldNumericDataParams(outData);
}

template <class Archive>
void serialize(Archive& ioArchive, PresetData& ioData, const unsigned int inVersion)
{
    boost::serialization::split_free(ioArchive, ioData, inVersion);
}

// ---- PresetDataParseHelper: the head of a PresetData, read only

template <class Archive>
void serialize(Archive& ioArchive, PresetDataParseHelper& ioHead, const unsigned int inVersion)
{
    ThrowIfTooHigh("PresetData", inVersion);
    OldPresetHead oldHead;
    if (inVersion == 0)
        oldHead = LoadOldPresetHead(ioArchive);
    ioArchive >> ioHead.id;
    if (inVersion == 0)
        ApplyOldPresetHead(oldHead, ioHead.id);
}

// ---- PresetDataFactoryModified

template <class Archive>
void serialize(Archive& ioArchive, PresetDataFactoryModified& ioMark, const unsigned int)
{
    ioArchive& ioMark.favorite;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane

BOOST_CLASS_VERSION(Meridane::JuceMeridaneLib::PresetData, 3)
BOOST_CLASS_VERSION(Meridane::JuceMeridaneLib::PresetDataId, 3)
BOOST_CLASS_VERSION(Meridane::JuceMeridaneLib::PresetDataParseHelper, 3)
BOOST_CLASS_VERSION(Meridane::JuceMeridaneLib::PresetDataFactoryModified, 3)
BOOST_CLASS_TRACKING(Meridane::JuceMeridaneLib::PresetData, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Meridane::JuceMeridaneLib::PresetDataId, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Meridane::JuceMeridaneLib::PresetDataParseHelper,
                     boost::serialization::track_never)
BOOST_CLASS_TRACKING(Meridane::JuceMeridaneLib::PresetDataFactoryModified,
                     boost::serialization::track_never)

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// Writes one archive whose top object is inObject.
template <class T>
void WriteArchive(std::ostream& outStream, const T& inObject)
{
    {
        StreamFormatScope format(outStream);
        boost::archive::text_oarchive archive(outStream);
        archive << inObject;
    }  // closing the archive writes the final line feed
    outStream.flush();
    CheckWritten(outStream);
}

// Where reading stopped, for error texts: " near byte <n>", or nothing when the stream cannot
// tell. The stream's state is kept.
std::string StopPosition(std::istream& ioStream)
{
    const std::ios_base::iostate state = ioStream.rdstate();
    ioStream.clear();
    const std::streamoff position = ioStream.tellg();
    ioStream.clear(state);
    return position < 0 ? std::string() : " near byte " + std::to_string(position);
}

// Reads one archive whose top object is outObject. The library's terse errors ("input stream
// error") become std::runtime_error texts that say what and where.
template <class T>
void ReadArchive(std::istream& inStream, T& outObject)
{
    StreamFormatScope format(inStream);
    try
    {
        PresetTextIArchive archive(inStream);
        archive >> outObject;
    }
    catch (const boost::archive::archive_exception& error)
    {
        const char* what = error.code == boost::archive::archive_exception::input_stream_error
                               ? "a missing or malformed token"
                               : error.what();
        throw std::runtime_error(std::string("Preset archive unreadable: ") + what +
                                 StopPosition(inStream));
    }
}

float FiniteDefault(const PresetData::DefaultValueLookup& inDefaults, const std::string& inName)
{
    const float value = inDefaults ? inDefaults(inName) : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

void PresetData::SaveToStream(std::ostream& outStream, const PresetData& inData,
                              const DefaultValueLookup& inDefaults)
{
    bool allFinite = true;
    for (const auto& [name, value] : inData.values)
        allFinite = allFinite && std::isfinite(value);
    if (allFinite)
    {
        WriteArchive(outStream, inData);
        return;
    }

    PresetData finite(inData);
    for (auto& [name, value] : finite.values)
    {
        if (std::isfinite(value))
            continue;
        const float replacement = FiniteDefault(inDefaults, name);
        Log().Log(kLogPreset, CLog::kWarning, "Preset ", inData.id.name, " : value of ", name,
                  " is not finite (", value, "), saved as ", replacement);
        value = replacement;
    }
    WriteArchive(outStream, finite);
}

void PresetData::LoadFromStream(PresetData& outData, std::istream& inStream)
{
    PresetData fresh;
    ReadArchive(inStream, fresh);
    outData = std::move(fresh);
}

void PresetData::LoadIdFromStream(PresetDataId& outId, std::istream& inStream)
{
    PresetDataParseHelper head;
    ReadArchive(inStream, head);
    outId = std::move(head.id);
}

void PresetDataFactoryModified::SaveToStream(std::ostream& outStream) const
{
    WriteArchive(outStream, *this);
}

void PresetDataFactoryModified::LoadFromStream(std::istream& inStream)
{
    PresetDataFactoryModified read;
    ReadArchive(inStream, read);
    *this = read;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
