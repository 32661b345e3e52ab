#pragma once
// PresetData: one preset, the record through which preset files, export archives, the VST3
// state of processor and controller, the preset widgets and the preset browser exchange
// sounds: the float parameter values, the text ("data") parameters, the identity
// (PresetDataId) and, for a multi preset, the identities of the presets in its slots.
//
// Parameter names: a parameter of slot 0 under its own name, a parameter of slot n >= 1 under
// "_Slot" + n + "_" + its name. Maps are ordered byte-wise by name.
//
// Archive text. Every persistent form of a preset is one Boost.Serialization text archive whose
// top object is a PresetData (class version 3; PresetDataId version 3):
//   header "22 serialization::archive <library version>", then tokens separated by single
//   blanks and one final line feed. Integers and bools in decimal, texts as their byte length,
//   one blank and the bytes as they are, floats in the library's notation (exact round trip),
//   each class's tracking flag "0" and class version before its first object, collections as
//   count, item version and elements, map entries as pairs (key, value).
// Field order of PresetData (version v): [v = 0: flag1 flag0 flag2 (8-bit) mode (int) and a
// dropped bool] id [v = 0: flags and mode move into id, mode 2 and above becoming 1]
// slotChildren [v = 3: slotChildLists] values dataParams [v = 0: every data parameter whose
// text reads as a finite float moves to values].
// Field order of PresetDataId (version v): v = 0: name soundDesigner type factory, the pack
// then being "Factory" or "User" by the factory flag; v >= 1: name pack instrument
// soundDesigner type characteristics factory favorite comment saveTime instrumentVersion;
// v >= 2 adds flag0 flag1 flag2 mode. Versions 0 to 3 are read; written is always 3.
//
// Reading trusts nothing in the text: counts and text lengths only grow memory as far as the
// input really holds elements and bytes, every number must fit its field, and a damaged or
// truncated archive raises an exception instead of giving a half-read preset. Every reading
// error is a std::runtime_error: "Preset archive unreadable: " + what (a missing or malformed
// token, invalid signature, unsupported version) + " near byte <n>" when the stream can tell,
// "Preset archive: ..." for texts cut short and numbers out of range, and for a class version
// above 3 "PresetData version <v> is too high. Can't read preset." (or "PresetDataId ...").
//
// Threads: plain values without locks; an archive is opened, read or written completely and
// closed within one call, on the calling thread (message thread for the controller and the
// preset files, the host's state thread for the processor).

#include "jucemeridanelib/Preset/PresetDataId.h"

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

struct PresetData
{
    // The class version that archives carry for PresetData and PresetDataId.
    static constexpr unsigned int kArchiveVersion = 3;

    // Float parameter values by parameter name.
    std::map<std::string, float> values;
    // Text parameters by name.
    std::map<std::string, std::string> dataParams;
    // Identity and catalogue record.
    PresetDataId id;
    // Identities of the presets in the slots of a multi preset (empty for a single preset):
    // child n - 1 is the preset in slot n.
    std::vector<PresetDataId> slotChildren;
    // Per slot, the slot children of the preset placed in that slot.
    std::vector<std::vector<PresetDataId>> slotChildLists;

    // Equal identities; the same value names with values closer than 0.00001; equal data
    // parameters, slot children and per-slot lists. The first differing value pair is logged
    // ("preset", info): "Preset are different <name> : <value> =/= <name> : <value>".
    bool operator==(const PresetData& inOther) const;
    bool operator!=(const PresetData& inOther) const { return !(*this == inOther); }

    // Copies every value and data parameter of inOther into this preset, replacing those of
    // the same name; id and slot vectors are untouched. Always true.
    bool MergeParams(const PresetData& inOther);

    // The identity's one-line description (PresetDataId::ToString).
    std::string ToString() const;

    // Gives the value that replaces a non-finite one, by parameter name (the parameter's
    // default); see SaveToStream.
    using DefaultValueLookup = std::function<float(const std::string& inName)>;

    // Writes inData as one archive (header, the preset, a line feed) and flushes the stream.
    // A NaN or infinite value would make the archive unreadable: each is written as the
    // value inDefaults gives for its name (0 without a lookup, or when the lookup gives a
    // non-finite value too) and logged ("preset", warning). The stream's locale and format
    // flags do not matter and are left as they were. A stream that fails raises an exception
    // derived from std::exception (the archive library's, or std::runtime_error).
    static void SaveToStream(std::ostream& outStream, const PresetData& inData,
                             const DefaultValueLookup& inDefaults = {});

    // Reads one archive from the stream's current position into outData. The whole preset is
    // read into a fresh record first and replaces outData only when the archive read
    // completely: on an exception outData keeps what it held, and a successful read leaves
    // nothing of the previous content (fields an older archive version lacks have their
    // defaults). Exceptions (see above) propagate. Bytes after the archive are not read.
    static void LoadFromStream(PresetData& outData, std::istream& inStream);

    // Reads only the head of a preset archive, up to and including the identity, into outId
    // (through PresetDataParseHelper); the parameters are not read. Same errors as
    // LoadFromStream; outId changes only on success.
    static void LoadIdFromStream(PresetDataId& outId, std::istream& inStream);

    // ---- Preset files (PresetFiles.cpp). Layout and names in PresetFolders.h.
    // Every write replaces its file safely (SafeFileWriter.h): a failed save never destroys
    // the previous file. Failures return false and are logged in category "preset"; nothing
    // here throws. Message thread.

    // Writes this preset to id.GetFilePath(inRoot), inRoot being an instrument's presets
    // folder. Refused (logged, false) when name or pack is empty ("can not save a preset that
    // has no pack nor preset name : " + description), when either could leave the folder
    // (IsSafePresetName), or when inRoot is empty.
    bool SaveToFile(const std::string& inRoot) const;

    // Writes inData to inPath (parent folders created), reads it back and compares it
    // (operator==, with non-finite values as the archive stores them); the file is replaced
    // only when the read-back is equal. Logs "The file exist but will be erased " + path
    // before replacing a file; refuses (false) to replace a file that is not writable or has
    // no write permission for anybody, since content installed read-only is never rewritten.
    static bool WritePresetFile(const std::string& inPath, const PresetData& inData);

    // Reads the preset file into outData, which changes only on success. With inCheck, a name
    // or folder that disagrees with the file's identity is repaired (CheckPresetDataAgainst-
    // FileSystem). A factory preset then takes the favourite mark of its sidecar, when there is
    // one. False, logged, when the file cannot be opened ("Could not read preset. File not
    // found: " + path) or read ("Invalid preset : could not read data " + folder + " " + name).
    static bool ReadPresetFile(const std::string& inPath, PresetData& outData, bool inCheck);

    // Reads only the identity at the head of the preset file (the parameters are not read),
    // repairs it against the file's name and folder and takes a factory preset's favourite
    // mark from its sidecar. False, without a log, when the file cannot be read; outId then
    // keeps its value.
    static bool ReadPresetDataIdFromFile(const std::string& inPath, PresetDataId& outId);

    // The file's name must be the identity's name and its folder's name the pack. When they
    // disagree (a file renamed or moved by hand), ioId takes the file's name and folder, and a
    // user preset's file is rewritten with the corrected identity, best effort (a failure is
    // logged and the repaired identity still holds in memory). A factory preset is repaired in
    // memory only. Never throws.
    static void CheckPresetDataAgainstFileSystem(const std::string& inPath, PresetDataId& ioId);

    // The favourite sidecar of the factory preset file inPresetPath: the folder four levels
    // above it (the presets root) + "/FactoryEdit/<instrument>/Factory/<pack>/<name>.info".
    // Empty when the path has fewer levels than that layout.
    static std::string GetInfoFilePath(const std::string& inPresetPath);

    // Sets ioId.favorite from the preset's sidecar. False, without a log and with ioId
    // unchanged, when there is no readable sidecar.
    static bool ReadInfoFile(const std::string& inPresetPath, PresetDataId& ioId);

    // Writes inId.favorite to the preset's sidecar, creating its folders. False, without a
    // log, when it cannot be written (the previous sidecar then stays).
    static bool WriteInfoFile(const std::string& inPresetPath, const PresetDataId& inId);

    // ---- Single and multi-slot conversions (PresetConversions.cpp).
    // A preset-player multi (instrument row 1) holds single presets of other instruments in
    // its slots 1 and 2: child n - 1 of slotChildren is the identity of slot n's preset,
    // slotChildLists[n - 1] that preset's own slot children, and slot n's values are named
    // "_Slot<n>_" + the parameter name. The conversions change the preset in place; a refusal
    // is a "preset" log line and false, with the preset unchanged. Slot and part numbers out of
    // range (negative ones included) are refused and never index the vectors.

    // Slot 0: the preset's instrument; slot n (1 .. number of slot children): child n - 1's;
    // otherwise 0, logged "Cannot get instrument on slot n - only c slots availables".
    int GetInstrumentOnSlot(int inSlot) const;

    // The instrument of a single preset: its own, or for a preset-player preset that of its
    // first slot child (0, logged, when it has none).
    int GetSingleInstrumentId() const;

    // Makes this preset slot inSlot (1 or 2) of a preset-player multi of mode inMode: two slot
    // children and per-slot lists, the former identity in child inSlot - 1 and its slot
    // children in list inSlot - 1, instrument row 1, every value renamed with the slot prefix.
    // Name, pack, type and the other identity fields stay.
    bool ConvertPresetToCorvaleSlot(int inSlot, int inMode);

    // Turns slot inSlot of a preset-player multi back into the single preset placed there:
    // the identity becomes child inSlot - 1, the slot children its per-slot list, and only the
    // values of that slot remain, without their prefix. A preset-player single converts from
    // slot 1 only.
    bool ConvertCorvaleSlotToPluginSingle(int inSlot);

    // Keeps only the values of part inSrcPart (named with MakeChildParamPrefix(inSrcPart + 1))
    // and renames them to part inDstPart. Refused for equal parts and for an instrument
    // without parts.
    bool ConvertPresetChildXToChildY(int inSrcPart, int inDstPart);

    // Empties slot inSlot (1 or more) of a preset-player multi: its child becomes an empty
    // identity, its per-slot list is emptied and its prefixed values are removed.
    bool RemoveSlot(int inSlot);
};

// The name prefix of slot inSlot's parameters: empty for slot 0, else "_Slot<n>_".
std::string MakeSlotParamPrefix(int inSlot);

// The name prefix of part number inPart (counted from 1) of an instrument with parts:
// "_Slot<n>_" for the preset player (row 1), "Patch<n>_" for row 4, "PROG<n>_" for row 7,
// "Voice<n>_" for row 13; empty for every other row (no parts).
std::string MakeChildParamPrefix(int inPart, int inInstrument);

// The name without a trailing "_" + integer ("Pad_12" gives "Pad"). The text after the last
// "_" is read as a decimal integer (leading blanks and a sign accepted, trailing characters
// ignored); the name is returned unchanged when there is no "_", nothing after it, no number
// there, or a number out of the int range.
std::string StripNumericSuffix(const std::string& inName);

// The head of a preset archive: read from a PresetData archive, it yields the identity (with
// the version-0 flags and mode applied as PresetData does) and stops before the parameters.
// Read only; it is never written.
struct PresetDataParseHelper
{
    PresetDataId id;
};

// The favourite mark of a factory preset: the whole content of its ".info" sidecar, so that
// factory files are never rewritten for it. Archived as one bool after the class information
// (tracking 0, version 3); every class version reads the same.
struct PresetDataFactoryModified
{
    bool favorite = false;

    // Same conventions and errors as PresetData::SaveToStream and LoadFromStream; the record
    // changes only on success.
    void SaveToStream(std::ostream& outStream) const;
    void LoadFromStream(std::istream& inStream);
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
