// MidiConfigManager's files and records: the MIDI configuration files (read with RapidXML,
// written as text), the start-up sequence, and the reload record that carries the whole user
// list to the processor.

#include "jucemeridanelib/Midi/MidiConfigManager.h"

#include "jucemeridanelib/Midi/MidiConfigManagerScopes.h"
#include "jucemeridanelib/Midi/MidiLog.h"

#include "basictools/CException.h"
#include "basictools/platform/Platform.h"
#include "basictools/xml/XmlTools.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace fs = std::filesystem;

// Also logged by the helpers LoadConfigsDocument and ReadConfigNode, so a failed load shows
// LoadMIDIConfigs as its place whichever of the three found the problem.
constexpr const char* kLoadFunction =
    "Meridane::JuceMeridaneLib::MidiConfigManager::LoadMIDIConfigs";
constexpr const char* kSaveFunction =
    "Meridane::JuceMeridaneLib::MidiConfigManager::SaveMIDIConfigs";
constexpr const char* kReloadFunction =
    "Meridane::JuceMeridaneLib::MidiConfigManager::ApplyReloadRecord";

constexpr int kNbSlots = MidiAssignmentConfig::kNbAssignableControllers;
// Slots lie channel after channel in one array: index = controller + channel * kPerChannel. With
// 130 controllers per channel, index 267 is controller 267 % 130 = 7 on channel 267 / 130 = 2.
constexpr int kPerChannel = MidiAssignmentConfig::kNbControllersPerChannel;

// Element and attribute names of the files.
constexpr const char* kConfigNode = "midiconfig";
constexpr const char* kAssignmentNode = "assignment";
constexpr const char* kDefaultConfigNode = "defaultmidiconfig";
constexpr const char* kNameAttr = "name";
constexpr const char* kControllerAttr = "controller";
constexpr const char* kChannelAttr = "channel";
constexpr const char* kParamIdAttr = "paramid";
constexpr const char* kParamAttr = "param";
constexpr const char* kMinAttr = "min";
constexpr const char* kMaxAttr = "max";
constexpr const char* kRelativeAttr = "isrelative";
constexpr const char* kTakeoverAttr = "takeover";

// Reload record limits: far above any real use, low enough that a corrupt count cannot make
// the reader reserve much.
constexpr uint32_t kMaxReloadNameLength = 4096;
constexpr uint32_t kMaxReloadConfigs = 1024;

bool CanOpenForReading(const std::string& path)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    return file.is_open();
}

// The error_code overload answers false when the query itself fails instead of throwing.
// LoadMIDIConfigs calls this after its try block, where an exception would reach the caller.
bool FileExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// The key under which a file is remembered as unreadable: absolute, normalised, links
// resolved as far as they exist.
std::string FileKey(const std::string& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        absolute = fs::path(path);
    // Two spellings of one file must give one key, or the protection could be missed:
    // /a/../b/x.xml and /b/x.xml both become /b/x.xml when no links are involved. If resolving
    // fails, the path is only normalised as text.
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : canonical).string();
}

// Null when the attribute is absent; callers use that to tell a missing attribute from an empty
// one.
const XmlAttribute* Attribute(const XmlNode& node, const char* name)
{
    return node.first_attribute(name);
}

// A stored range end as the C format "%f" prints it, whatever the process's locale.
void AppendRangeValue(std::string& out, int32_t stored)
{
    char text[32];
    // Only the low byte of the stored value counts. 127 gives 1.000000 and 64 gives 0.503937; the
    // largest possible result, 255 / 127, takes 8 characters, so the 32-byte buffer cannot
    // overflow and the conversion result needs no test.
    const double value = static_cast<double>(stored & 0xFF) / 127.0;
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
    out.append(text, written.ptr);
}

// The leading space lets a call follow an element name or another attribute directly. Only the
// value is escaped; the name must be one of the plain constants above.
void AppendAttribute(std::string& out, const char* name, const std::string& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    AppendXmlEscaped(out, value);
    out += '"';
}

// Builds the whole file in memory so that SaveMIDIConfigs can compare it with the file on disk
// before writing. Configurations go out in list order and slots in index order, so unchanged data
// gives identical text and that comparison works.
std::string ConfigsText(const std::vector<MidiAssignmentConfig>& configs,
                        const std::string& currentName, const std::string& onlyName)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    out += "<rootnode>\n";
    out += "\t<defaultmidiconfig";
    // Written for a single-configuration file too, because LoadConfigsDocument fails on a file
    // that lacks this element or its name.
    AppendAttribute(out, kNameAttr, currentName);
    out += "/>\n";
    for (const MidiAssignmentConfig& config : configs)
    {
        if (!onlyName.empty() && !config.HasName(onlyName))
            continue;
        std::string assignments;
        for (int index = 0; index < kNbSlots; ++index)
        {
            const MidiAssignment& slot = config.mAssignments[index];
            // A controller marked relative keeps its mark without a parameter (paramid -1).
            const bool hasParam = slot.mAssigned && slot.mParamId != -1;
            // A slot skipped here leaves nothing in the file, so a range or takeover mode stored
            // in a slot with neither parameter nor relative mark does not come back on loading.
            if (!hasParam && slot.mRelative != 1)
                continue;
            assignments += "\t\t<assignment";
            AppendAttribute(assignments, kControllerAttr, std::to_string(index % kPerChannel));
            AppendAttribute(assignments, kChannelAttr, std::to_string(index / kPerChannel));
            // An unassigned slot may hold 0 in mParamId, which is a possible parameter id. Writing
            // -1 instead keeps the next load from tying the controller to parameter 0.
            AppendAttribute(assignments, kParamIdAttr,
                            std::to_string(hasParam ? slot.mParamId : -1));
            assignments += " min=\"";
            AppendRangeValue(assignments, slot.mMin);
            assignments += "\" max=\"";
            AppendRangeValue(assignments, slot.mMax);
            assignments += '"';
            AppendAttribute(assignments, kRelativeAttr, slot.mRelative == 1 ? "1" : "0");
            // A mode without a keyword gets no attribute, and ReadConfigNode takes a missing
            // attribute as kTakeoverNone.
            if (const char* keyword = TakeoverModeKeyword(slot.mTakeover))
                AppendAttribute(assignments, kTakeoverAttr, keyword);
            assignments += "/>\n";
        }
        out += "\t<midiconfig";
        AppendAttribute(out, kNameAttr, config.GetName());
        // A configuration without written slots still gets its element, so its name survives a
        // save and a load.
        if (assignments.empty())
        {
            out += "/>\n";
            continue;
        }
        out += ">\n";
        out += assignments;
        out += "\t</midiconfig>\n";
    }
    out += "</rootnode>\n";
    return out;
}

// Writes `text` to a new file beside `path` and renames it over `path`, so that the target is
// either the old file or the complete new one. Creates the folder when it is missing.
bool WriteFileReplacing(const std::string& path, const std::string& text)
{
    // Shared by every instance in the process and increased atomically, so two instances saving at
    // once get different temporary names; the process id in the name separates processes.
    static std::atomic<unsigned> sCounter{0};
    const fs::path target(path);
    // An empty path or one ending in a separator names no file, and is refused before any folder
    // is created.
    if (target.filename().empty())
        return false;
    // The outcome of creating the folder is not tested: if the folder is still missing, the open
    // below fails and the function returns false.
    std::error_code error;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), error);

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        // The temporary file sits in the target's own folder because rename replaces a file in one
        // step only within one file system. A name looks like x.xml.tmp-4242-0.
        temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(sCounter++);
        // O_EXCL makes the open fail when the name is already taken, so a file left by another
        // writer is not overwritten. O_CLOEXEC closes the descriptor in programs started by the
        // host.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken name is worth another attempt with the next counter value; any other error,
        // such as a missing folder or no permission, would just repeat.
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool written = true;
    std::size_t offset = 0;
    // write may accept only part of the data: of 5000 bytes it may take 4096, and the next turn
    // sends the remaining 904. An interrupted call is repeated, while a return of 0 counts as
    // failure so the loop cannot spin forever.
    while (written && offset < text.size())
    {
        const ssize_t count = ::write(fd, text.data() + offset, text.size() - offset);
        if (count > 0)
            offset += static_cast<std::size_t>(count);
        else if (count < 0 && errno == EINTR)
            continue;
        else
            written = false;
    }
    // The data is forced to disk before the rename; otherwise a crash soon after could leave the
    // new name on an incomplete file.
    written = written && ::fsync(fd) == 0;
    // close stands first in the expression so that it runs even when writing failed; with the
    // operands swapped, a failed write would leak the descriptor.
    written = ::close(fd) == 0 && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

// Little-endian fields of the reload record.
void AppendU32(std::string& out, uint32_t value)
{
    // The bytes are copied as they lie in memory and RecordReader copies them back the same way,
    // so the sending and receiving sides must share one byte order.
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

// The conversion to unsigned keeps the bit pattern: -1 travels as four 0xFF bytes and is -1 again
// when copied into an int32_t.
void AppendI32(std::string& out, int32_t value)
{
    AppendU32(out, static_cast<uint32_t>(value));
}

// A forward cursor over memory it neither copies nor owns; the data must outlive the reader.
// mOffset stays at or below mSize, because it moves only after Read has checked the remaining
// length.
class RecordReader
{
public:
    RecordReader(const char* data, std::size_t size) : mData(data), mSize(size) {}
    bool Read(void* out, std::size_t count)
    {
        // Comparing with the bytes left, rather than adding count to mOffset, cannot overflow for
        // a huge count. A refused read leaves both the output and the position unchanged.
        if (count > mSize - mOffset)
            return false;
        std::memcpy(out, mData + mOffset, count);
        mOffset += count;
        return true;
    }
    std::size_t Remaining() const { return mSize - mOffset; }

private:
    const char* mData;
    std::size_t mSize;
    std::size_t mOffset = 0;
};

// Bytes of one slot in the reload record: index (uint16), assigned (uint8), a zero byte and
// five int32 fields.
constexpr std::size_t kRecordSlotSize = 2 + 1 + 1 + 5 * 4;
// Bytes of a configuration without slots: its name and the slot count.
constexpr std::size_t kRecordConfigSize = MidiAssignmentConfig::kNameSize + 4;

// BuildReloadRecord omits slots for which this is true, and the parser starts from fresh
// configurations, so omitted slots come back as zero. An unassigned slot marked relative is not
// zero and therefore travels.
bool IsZero(const MidiAssignment& slot)
{
    return !slot.mAssigned && slot.mParamId == 0 && slot.mRelative == 0 && slot.mMin == 0 &&
           slot.mMax == 0 && slot.mTakeover == 0;
}

// Reads the layout described above BuildReloadRecord, checking each length or count against the
// bytes left before using it. On false, configs and currentName may be partly filled, so the
// caller must discard them; reason then says what was wrong.
bool ParseReloadRecord(const void* data, std::size_t size,
                       std::vector<MidiAssignmentConfig>& configs, std::string& currentName,
                       std::string& reason)
{
    RecordReader reader(static_cast<const char*>(data), size);
    char signature[sizeof(MidiConfigManager::kReloadSignature)];
    uint32_t count = 0;
    uint32_t nameLength = 0;
    if (!reader.Read(signature, sizeof(signature)) ||
        std::memcmp(signature, MidiConfigManager::kReloadSignature, sizeof(signature)) != 0)
    {
        reason = "no reload signature";
        return false;
    }
    if (!reader.Read(&count, 4) || !reader.Read(&nameLength, 4))
    {
        reason = "truncated header";
        return false;
    }
    if (nameLength > kMaxReloadNameLength || nameLength > reader.Remaining())
    {
        reason = "bad current name length " + std::to_string(nameLength);
        return false;
    }
    currentName.assign(nameLength, '\0');
    // The length was checked against the remaining bytes just above, so this read cannot fall
    // short.
    reader.Read(currentName.data(), nameLength);
    // Dividing the bytes left avoids the overflow a multiplication by count could bring. A
    // configuration needs at least 128 + 4 = 132 bytes, so with 300 bytes left at most 2 fit, and
    // a count of 3 is refused before memory is reserved for it.
    if (count > kMaxReloadConfigs || count > reader.Remaining() / kRecordConfigSize)
    {
        reason = "bad configuration count " + std::to_string(count);
        return false;
    }
    configs.assign(count, MidiAssignmentConfig());
    for (uint32_t i = 0; i < count; ++i)
    {
        MidiAssignmentConfig& config = configs[i];
        char name[MidiAssignmentConfig::kNameSize];
        uint32_t slotCount = 0;
        if (!reader.Read(name, sizeof(name)) || !reader.Read(&slotCount, 4))
        {
            reason = "truncated configuration " + std::to_string(i);
            return false;
        }
        // The received name may fill all its bytes without a terminator; forcing one keeps SetName
        // from reading past the array.
        name[sizeof(name) - 1] = '\0';
        config.SetName(name);
        // A slot takes 24 bytes, so 100 remaining bytes allow at most 4 slots. This check covers
        // the whole loop below, which is why the reads there ignore their results.
        if (slotCount > static_cast<uint32_t>(kNbSlots) ||
            slotCount > reader.Remaining() / kRecordSlotSize)
        {
            reason = "bad slot count " + std::to_string(slotCount);
            return false;
        }
        for (uint32_t s = 0; s < slotCount; ++s)
        {
            uint16_t index = 0;
            uint8_t flags[2] = {};
            int32_t fields[5] = {};
            reader.Read(&index, 2);
            reader.Read(flags, 2);
            reader.Read(fields, sizeof(fields));
            // The index is used directly on the slot array, so it must be below kNbSlots. The byte
            // after the assigned flag is read only to step over it. When an index appears twice,
            // the later entry wins.
            if (index >= kNbSlots || flags[0] > 1)
            {
                reason = "bad slot " + std::to_string(index);
                return false;
            }
            MidiAssignment& slot = config.mAssignments[index];
            slot.mAssigned = flags[0] == 1;
            slot.mParamId = fields[0];
            slot.mRelative = fields[1];
            slot.mMin = fields[2];
            slot.mMax = fields[3];
            slot.mTakeover = fields[4];
        }
    }
    // The counts must use up the record exactly; leftover bytes mean that the sender's layout
    // differs from this one.
    if (reader.Remaining() != 0)
    {
        reason = "trailing bytes";
        return false;
    }
    return true;
}

}  // namespace

namespace MidiConfigFiles {

std::string FactoryFilePath(const std::string& resourcesFolder)
{
    return resourcesFolder.empty() ? std::string()
                                   : RemoveTrailingSeparators(resourcesFolder) + kFactoryFile;
}

// A folder /a/Resources gives /a/tmp/plugin.prefmidi.xml: the parent is used, not the resources
// folder itself.
std::string UserFilePath(const std::string& resourcesFolder)
{
    const std::string parent = GetParentFolder(resourcesFolder);
    return parent.empty() ? std::string() : parent + kUserFile;
}

std::string ControllersFilePath(const std::string& resourcesFolder)
{
    return resourcesFolder.empty() ? std::string()
                                   : RemoveTrailingSeparators(resourcesFolder) + kControllersFile;
}

}  // namespace MidiConfigFiles

// --- Loading -------------------------------------------------------------------------------

bool MidiConfigManager::LoadMIDIConfigs(const std::string& path, bool toDefault,
                                        ParamNameResolver resolver)
{
    // The scope encloses the whole load, so the stores and the selection made inside count as one
    // operation, and OnConfigurationsChanged runs at most once for the file rather than once per
    // configuration.
    EditScope scope(*this);
    bool loaded = false;
    try
    {
        loaded = LoadConfigsDocument(path, toDefault, resolver);
    }
    catch (const std::exception& e)
    {
        const std::string text = e.what();
        MIDI_LOG_LOCATED(kLogDescription, CLog::kError, kLoadFunction,
                         "[XML] Error on parse midi config file ", path,
                         text.empty() ? std::string() : " : " + text);
    }
    catch (...)
    {
        MIDI_LOG_LOCATED(kLogDescription, CLog::kError, kLoadFunction,
                         "[XML] Error on parse midi config file ", path);
    }
    // A file that exists but did not read is the user's to repair: never written over.
    if (loaded)
        mUnreadableFiles.erase(FileKey(path));
    else if (FileExists(path))
        mUnreadableFiles.insert(FileKey(path));
    return loaded;
}

// Stores the configurations one at a time, then makes the selection. Failures leave in two ways:
// false, already logged here or in ReadConfigNode, or an exception, which LoadMIDIConfigs logs and
// turns into false.
bool MidiConfigManager::LoadConfigsDocument(const std::string& path, bool toDefault,
                                            const ParamNameResolver& resolver)
{
    // RapidXML nodes belong to the document and point into the parsed text, so both objects must
    // live as long as any node is used.
    XmlDocument document;
    std::string buffer;
    const XmlNode* root = LoadXmlRootNode(path, document, buffer);
    if (root == nullptr)
    {
        MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kLoadFunction,
                         " Error on opening XML file : filename_plug_prefmidi = ", path);
        return false;
    }
    ConfigList& list = toDefault ? mDefaultConfigs : mConfigs;
    // One configuration holds kNbSlots slots; allocating it keeps that array off the stack, and
    // the same object is refilled for each element.
    auto config = std::make_unique<MidiAssignmentConfig>();
    for (const XmlNode* node = root->first_node(kConfigNode); node != nullptr;
         node = node->next_sibling(kConfigNode))
    {
        switch (ReadConfigNode(*node, resolver, *config))
        {
        case ConfigNodeResult::kRead:
            break;
        case ConfigNodeResult::kMissingName:
            MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kLoadFunction, "Attribute (", kNameAttr,
                             ") required not defined in ", kConfigNode, " of ", path);
            return false;
        case ConfigNodeResult::kRefused:
            return false;
        }
        // When a name occurs twice in a file, or is already in the list, the configuration read
        // last replaces the earlier one.
        StoreConfig(config->GetName(), *config, list);
    }

    // The selection waits until the configurations are stored, although saved files put this
    // element first: SetCurrentConfig and SetDefaultConfig accept only a name their list already
    // holds, and would otherwise select nothing.
    const XmlNode* selection = root->first_node(kDefaultConfigNode);
    if (selection == nullptr)
        THROW_CEXCEPTION(std::string("Node (") + kDefaultConfigNode + ") required not defined ");
    const XmlAttribute* name = Attribute(*selection, kNameAttr);
    // name can be null here and the next statement dereferences it, so this check must stay in
    // front.
    CheckRequiredAttribute(name, __FILE__, __LINE__, kNameAttr);
    const std::string selected = MakeConfigName(AttributeValue(*name));
    if (toDefault)
        SetDefaultConfig(selected);
    else
        SetCurrentConfig(selected);
    return true;
}

MidiConfigManager::ConfigNodeResult MidiConfigManager::ReadConfigNode(
    const XmlNode& node, const ParamNameResolver& resolver, MidiAssignmentConfig& config)
{
    const XmlAttribute* name = Attribute(node, kNameAttr);
    if (name == nullptr)
        return ConfigNodeResult::kMissingName;
    // The caller passes the same object for each element; without this reset, slots of the
    // previous configuration would show up in this one.
    config = MidiAssignmentConfig();
    config.SetName(AttributeValue(*name));

    for (const XmlNode* assignment = node.first_node(kAssignmentNode); assignment != nullptr;
         assignment = assignment->next_sibling(kAssignmentNode))
    {
        // Range ends outside 0..1 (and non-numbers) would drive parameters out of their range:
        // both ends are held to 0..1.
        float min = 0.0f;
        if (const XmlAttribute* attribute = Attribute(*assignment, kMinAttr))
            min = ParseLenientReal(AttributeValue(*attribute));
        // Written as a negated comparison so that a NaN also lands here: NaN and -0.5 give 0, 1.7
        // gives 1.
        if (!(min > 0.0f))
            min = 0.0f;
        else if (min > 1.0f)
            min = 1.0f;
        float max = 1.0f;
        if (const XmlAttribute* attribute = Attribute(*assignment, kMaxAttr))
            max = ParseLenientReal(AttributeValue(*attribute));
        // The same form as for min, but a NaN becomes 1, the default upper end. The two ends are
        // not put in order: min 0.8 with max 0.2 is kept as read.
        if (!(max < 1.0f))
            max = 1.0f;
        else if (max < 0.0f)
            max = 0.0f;
        const XmlAttribute* controllerAttr = Attribute(*assignment, kControllerAttr);
        const XmlAttribute* channelAttr = Attribute(*assignment, kChannelAttr);
        // A missing controller or channel becomes -1, which is out of range and fails the
        // assertion reached through SetAssignment below.
        const int controller =
            controllerAttr ? ParseLenientInt(AttributeValue(*controllerAttr)) : -1;
        const int channel = channelAttr ? ParseLenientInt(AttributeValue(*channelAttr)) : -1;

        const XmlAttribute* paramIdAttr = Attribute(*assignment, kParamIdAttr);
        const XmlAttribute* paramAttr = Attribute(*assignment, kParamAttr);
        // With neither attribute the slot has no parameter, the same as the paramid -1 that
        // ConfigsText writes for a controller that is only marked relative.
        int paramId = -1;
        if (paramIdAttr != nullptr && paramAttr != nullptr)
        {
            MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kLoadFunction,
                             " Can't have both 'param' and 'paramid' attributes.");
            return ConfigNodeResult::kRefused;
        }
        if (paramAttr != nullptr)
        {
            // User files and imports are loaded without a resolver, so there a parameter given by
            // name refuses the configuration and ends the load.
            if (!resolver)
            {
                MIDI_LOG_LOCATED(
                    kLogMidi, CLog::kError, kLoadFunction,
                    "Can't use a param name in that context. Please use paramid instead.");
                return ConfigNodeResult::kRefused;
            }
            // An unknown name resolves to (unsigned)-1 and becomes -1 here: the slot is left
            // without a parameter and the load goes on.
            paramId = static_cast<int>(resolver(AttributeValue(*paramAttr)));
        }
        else if (paramIdAttr != nullptr)
        {
            paramId = ParseLenientInt(AttributeValue(*paramIdAttr));
        }

        const XmlAttribute* relativeAttr = Attribute(*assignment, kRelativeAttr);
        // Only the value 1 means relative; a missing attribute, 0 or 2 all give absolute.
        const bool relative =
            relativeAttr != nullptr && ParseLenientInt(AttributeValue(*relativeAttr)) == 1;
        int32_t takeover = kTakeoverNone;
        if (const XmlAttribute* attribute = Attribute(*assignment, kTakeoverAttr))
        {
            const std::string keyword = AttributeValue(*attribute);
            if (!ParseTakeoverModeKeyword(keyword, takeover))
            {
                MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kLoadFunction,
                                 " Unknown takeover mode : ", keyword);
                return ConfigNodeResult::kRefused;
            }
        }

        // Must come before the array access below, which relies on the controller and channel this
        // call checks. The other fields are filled in afterwards; if an element names the same
        // slot again, its values replace these.
        config.SetAssignment(controller, channel, paramId);
        MidiAssignment& slot = config.mAssignments[controller + channel * kPerChannel];
        slot.mMin = ToStoredRangeValue(min);
        slot.mMax = ToStoredRangeValue(max);
        slot.mRelative = relative ? 1 : 0;
        slot.mTakeover = takeover;
    }
    return ConfigNodeResult::kRead;
}

bool MidiConfigManager::LoadStartupConfigs(const std::string& resourcesFolder)
{
    bool allRead = true;
    // The order decides who wins: the user file comes second, so its configurations replace
    // factory ones of the same name and its selection is the one that remains.
    for (const std::string& path : {MidiConfigFiles::FactoryFilePath(resourcesFolder),
                                    MidiConfigFiles::UserFilePath(resourcesFolder)})
    {
        if (path.empty() || !CanOpenForReading(path))
            continue;
        // The load stands left of && so that the user file is still read after the factory file
        // has failed.
        allRead = LoadMIDIConfigsFromFile(path) && allRead;
    }
    return allRead;
}

// --- Saving --------------------------------------------------------------------------------

bool MidiConfigManager::SaveMIDIConfigs(const std::string& path, const std::string& configName)
{
    try
    {
        // Tested before anything is built or written. The block on a path ends when a later
        // LoadMIDIConfigs of that file succeeds and removes its key.
        if (IsProtectedFile(path))
        {
            MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kSaveFunction,
                             " Failed to save midi config pref on file ", path,
                             " : the file did not load and is kept as it is");
            return false;
        }
        const std::string text = ConfigsText(mConfigs, mCurrentConfigName, configName);
        if (FileHoldsContent(path, text))
            return true;  // nothing changed: the file stays as it is
        if (!WriteFileReplacing(path, text))
        {
            MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kSaveFunction,
                             " Failed to save midi config pref on file ", path);
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        const std::string text = e.what();
        MIDI_LOG_LOCATED(kLogDescription, CLog::kError, kSaveFunction,
                         "[XML] Error on write midi config file ", path,
                         text.empty() ? std::string() : " : " + text);
    }
    catch (...)
    {
        MIDI_LOG_LOCATED(kLogDescription, CLog::kError, kSaveFunction,
                         "[XML] Error on write midi config file ", path);
    }
    return false;
}

bool MidiConfigManager::ExportCurrentConfig(const std::string& path)
{
    return SaveMIDIConfigs(path, mCurrentConfigName);
}

// The test for an empty set avoids resolving the path through the file system when no load has
// failed.
bool MidiConfigManager::IsProtectedFile(const std::string& path) const
{
    return !mUnreadableFiles.empty() && mUnreadableFiles.count(FileKey(path)) != 0;
}

// --- Reload record -------------------------------------------------------------------------
//   signature        8 bytes  kReloadSignature
//   count            uint32   number of configurations
//   name length      uint32   then the current name's bytes
//   per configuration:
//     name           128 bytes, zero-padded
//     slot count     uint32   then per slot that differs from zero:
//       index uint16, assigned uint8, 0 uint8, paramid, relative, min, max, takeover (int32)

std::string MidiConfigManager::BuildReloadRecord() const
{
    // The length is passed explicitly because kReloadSignature has no terminating zero.
    std::string out(kReloadSignature, sizeof(kReloadSignature));
    AppendU32(out, static_cast<uint32_t>(mConfigs.size()));
    // Cut to the longest name ParseReloadRecord accepts; a longer one would make the receiver
    // refuse the whole record.
    const std::string current = mCurrentConfigName.substr(0, kMaxReloadNameLength);
    AppendU32(out, static_cast<uint32_t>(current.size()));
    out += current;
    for (const MidiAssignmentConfig& config : mConfigs)
    {
        char name[MidiAssignmentConfig::kNameSize] = {};
        const std::string text = config.GetName();
        // At most kNameSize - 1 bytes are copied into the zeroed array, so the field is always
        // padded and terminated.
        std::memcpy(name, text.data(), std::min(text.size(), sizeof(name) - 1));
        out.append(name, sizeof(name));
        // The count precedes the slots in the record, so they are counted in a first pass. Both
        // passes must use the same IsZero test, or the receiver would misread everything after
        // this configuration.
        uint32_t slotCount = 0;
        for (const MidiAssignment& slot : config.mAssignments)
            slotCount += IsZero(slot) ? 0 : 1;
        AppendU32(out, slotCount);
        for (int index = 0; index < kNbSlots; ++index)
        {
            const MidiAssignment& slot = config.mAssignments[index];
            if (IsZero(slot))
                continue;
            const uint16_t slotIndex = static_cast<uint16_t>(index);
            out.append(reinterpret_cast<const char*>(&slotIndex), 2);
            out += static_cast<char>(slot.mAssigned ? 1 : 0);
            out += '\0';
            AppendI32(out, slot.mParamId);
            AppendI32(out, slot.mRelative);
            AppendI32(out, slot.mMin);
            AppendI32(out, slot.mMax);
            AppendI32(out, slot.mTakeover);
        }
    }
    return out;
}

bool MidiConfigManager::ApplyReloadRecord(const void* data, std::size_t size)
{
    // Parsing fills these locals, and the members are touched only after the whole record has been
    // accepted; a refused record therefore changes nothing.
    ConfigList configs;
    std::string current;
    std::string reason;
    bool parsed = false;
    try
    {
        parsed = data != nullptr && ParseReloadRecord(data, size, configs, current, reason);
        if (data == nullptr)
            reason = "no data";
    }
    catch (const std::exception& e)
    {
        reason = e.what();
    }
    if (!parsed)
    {
        MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kReloadFunction,
                         "MIDI configuration reload record refused (", size, " bytes): ", reason);
        return false;
    }
    // Declared before the EditScope so that it is destroyed after it: notices are still suppressed
    // when the scope closes. In the other order the receiver could announce the change it has just
    // received. A count rather than a flag allows nesting.
    struct SuppressNotices
    {
        explicit SuppressNotices(int& count) : mCount(count) { ++mCount; }
        ~SuppressNotices() { --mCount; }
        int& mCount;
    } suppress(mNoticesSuppressed);
    EditScope scope(*this);
    // The swap copies no configuration; the old list ends up in the local variable and is freed on
    // return.
    mConfigs.swap(configs);
    // Needed even though SetCurrentConfig follows: the current name may be the same as before
    // while the configuration behind it is new, and the audio path must still get a fresh
    // snapshot.
    MarkChanged(true);
    // Runs after the swap because the name is looked up in the new list; a name missing there
    // leaves the current name empty. If the name is unchanged, the takeover states are kept.
    SetCurrentConfig(current);
    return true;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
