/*
 * Reads a pack folder of JSON sources into a FactoryPackSource and refuses anything malformed with
 * an exception that names the place. ReadFactoryPackSource reads the pack file first, since its
 * sound designer is the default for the presets, then the MIDI file, then the preset files in
 * sorted order, and lastly checks the pack as a whole. The small readers at the top do the
 * checking of keys, texts, numbers and arrays; the readers for presets, auditions and curves are
 * built on them. Parameter names and values are only carried along as text, not checked against a
 * parameter table.
 */
#include "tools/factory-content/FactoryPackSource.h"

#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"

#include "basictools/CException.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace fs = std::filesystem;
using boost::property_tree::ptree;

constexpr const char* kPackFile = "pack.json";
constexpr const char* kMidiFile = "midi.json";
constexpr const char* kPresetsFolder = "presets";
constexpr const char* kPresetsExtension = ".json";

// Limits that keep a mistyped source from asking for absurd auditions or curves.
constexpr double kMaxAuditionSeconds = 8.0;
constexpr int kMaxAuditionNotes = 8;
// Semitones across the curve's whole height, from -0.5 to 0.5: 12 semitones up is 12 / 24 = 0.5,
// the top.
constexpr double kSemitonesPerPoint = 24.0;

// Marked noreturn so that callers can go on as if the checked condition holds, such as using a
// look-up result right after the test.
[[noreturn]] void Fail(const std::string& inWhere, const std::string& inWhat)
{
    THROW_CEXCEPTION(inWhere + ": " + inWhat);
}

ptree ReadJson(const std::string& inPath)
{
    ptree tree;
    try
    {
        // The property tree keeps each scalar as text, so 64 and "64" read the same and the types
        // are checked later by the readers below. A file that cannot be opened raises the same
        // parser error as bad JSON.
        boost::property_tree::read_json(inPath, tree);
    }
    catch (const boost::property_tree::json_parser_error& error)
    {
        Fail(inPath, error.what());
    }
    return tree;
}

bool IsArray(const ptree& inNode)
{
    // The property tree stores array items as children with empty keys. An empty node gives false,
    // because there [] and {} look alike; callers have to treat that case themselves.
    return !inNode.empty() && std::all_of(inNode.begin(), inNode.end(),
                                          [](const auto& child) { return child.first.empty(); });
}

// The only keys an object may hold; anything else is a typing mistake in the source.
void CheckKeys(const ptree& inNode, const std::set<std::string>& inAllowed,
               const std::string& inWhere)
{
    // Array items have empty keys, so an array in place of an object is refused here as well. A
    // node without children passes.
    for (const auto& [key, child] : inNode)
    {
        if (inAllowed.count(key) == 0)
            Fail(inWhere, "unknown key \"" + key + "\"");
    }
}

const ptree& Child(const ptree& inNode, const std::string& inKey, const std::string& inWhere)
{
    const auto found = inNode.find(inKey);
    if (found == inNode.not_found())
        Fail(inWhere, "\"" + inKey + "\" is missing");
    // The reference points into the tree, so the tree must outlive it; the pointers from Items
    // depend on the tree in the same way.
    return found->second;
}

std::string Text(const ptree& inNode, const std::string& inKey, const std::string& inWhere)
{
    const ptree& child = Child(inNode, inKey, inWhere);
    // Only nested content is refused. A JSON number is accepted and comes back as its text, which
    // is how the numeric fields are read before Number or WholeNumber parses them.
    if (!child.empty())
        Fail(inWhere, "\"" + inKey + "\" must be a text");
    return child.data();
}

std::string OptionalText(const ptree& inNode, const std::string& inKey, const std::string& inWhere,
                         const std::string& inDefault)
{
    // The default applies only to a missing key; an empty text that is present stays empty.
    return inNode.find(inKey) == inNode.not_found() ? inDefault : Text(inNode, inKey, inWhere);
}

double Number(const std::string& inText, const std::string& inWhere)
{
    double value = 0.0;
    const char* end = inText.data() + inText.size();
    const std::from_chars_result read = std::from_chars(inText.data(), end, value);
    // The whole text must be used up: "1.5x" stops at the x and fails. from_chars ignores the
    // locale, so the decimal sign is a point on every machine, and it can read "inf" and "nan",
    // which the finite test refuses.
    if (inText.empty() || read.ec != std::errc() || read.ptr != end || !std::isfinite(value))
        Fail(inWhere, "\"" + inText + "\" is not a number");
    return value;
}

int64_t WholeNumber(const std::string& inText, const std::string& inWhere)
{
    int64_t value = 0;
    const char* end = inText.data() + inText.size();
    const std::from_chars_result read = std::from_chars(inText.data(), end, value);
    // "12.0" fails because reading stops at the point, and a number too large for 64 bits fails
    // through the error code. A minus sign is accepted, so callers check the range.
    if (inText.empty() || read.ec != std::errc() || read.ptr != end)
        Fail(inWhere, "\"" + inText + "\" is not a whole number");
    return value;
}

// The items of an array (an empty JSON array reads as an empty node).
std::vector<const ptree*> Items(const ptree& inNode, const std::string& inKey,
                                const std::string& inWhere)
{
    const ptree& array = Child(inNode, inKey, inWhere);
    // A filled object is refused here; a plain value has no children and is caught by the next
    // test through its text.
    if (!array.empty() && !IsArray(array))
        Fail(inWhere, "\"" + inKey + "\" must be an array");
    if (array.empty() && !array.data().empty())
        Fail(inWhere, "\"" + inKey + "\" must be an array");
    std::vector<const ptree*> items;
    for (const auto& item : array)
        items.push_back(&item.second);
    return items;
}

std::vector<double> Numbers(const ptree& inNode, const std::string& inKey,
                            const std::string& inWhere)
{
    std::vector<double> numbers;
    for (const ptree* item : Items(inNode, inKey, inWhere))
    {
        if (!item->empty())
            Fail(inWhere, "\"" + inKey + "\" must hold numbers");
        numbers.push_back(Number(item->data(), inWhere + " " + inKey));
    }
    return numbers;
}

FactoryAudition ReadAudition(const ptree& inPreset, const std::string& inWhere)
{
    FactoryAudition audition;
    const auto found = inPreset.find("audition");
    // Without an audition the struct's own defaults stand, and each key below replaces only its
    // own field.
    if (found == inPreset.not_found())
        return audition;
    const ptree& node = found->second;
    const std::string where = inWhere + " audition";
    CheckKeys(node, {"notes", "seconds"}, where);
    if (node.find("notes") != node.not_found())
    {
        // The given notes replace the default ones instead of adding to them, so an empty list is
        // an error further down and does not mean the default.
        audition.mNotes.clear();
        for (const double note : Numbers(node, "notes", where))
        {
            // Notes come in as doubles: 60 and 60.0 pass, 60.5 does not. The range is checked
            // before the cast to int.
            if (note != std::floor(note) || note < 0.0 || note > 127.0)
                Fail(where, "a note must be a MIDI note number 0..127");
            audition.mNotes.push_back(static_cast<int>(note));
        }
        if (audition.mNotes.empty() || audition.mNotes.size() > kMaxAuditionNotes)
            Fail(where, "1 to " + std::to_string(kMaxAuditionNotes) + " notes are auditioned");
    }
    if (node.find("seconds") != node.not_found())
    {
        audition.mSeconds = Number(Text(node, "seconds", where), where);
        if (!(audition.mSeconds > 0.0 && audition.mSeconds <= kMaxAuditionSeconds))
            Fail(where, "\"seconds\" must lie in (0, " + std::to_string(kMaxAuditionSeconds) + "]");
    }
    return audition;
}

// Point offsets of one source value in its unit, limited to the curve's -0.5..0.5.
float CurveOffset(double inValue, bool inSemitones, const std::string& inWhere)
{
    // 7 semitones become 7 / 24, about 0.292; a value given as an offset is taken as it is.
    const double offset = inSemitones ? inValue / kSemitonesPerPoint : inValue;
    if (offset < -0.5 || offset > 0.5)
        Fail(inWhere, "a curve value leaves the curve's range (-0.5..0.5, or -12..12 semitones)");
    return static_cast<float>(offset);
}

std::vector<float> StepPoints(const ptree& inNode, bool inSemitones, const std::string& inWhere)
{
    const double perStep = Number(Text(inNode, "pointsPerStep", inWhere), inWhere);
    // Checked while still a double, so the cast to int below cannot overflow or drop a fraction,
    // and the division by the step length cannot be by zero.
    if (perStep != std::floor(perStep) || perStep < 1.0 || perStep > kFactoryCurvePoints)
        Fail(inWhere, "\"pointsPerStep\" must be a whole number 1..384");
    const std::vector<double> steps = Numbers(inNode, "steps", inWhere);
    if (steps.empty())
        Fail(inWhere, "\"steps\" is empty");
    std::vector<float> points(kFactoryCurvePoints);
    const int length = static_cast<int>(perStep);
    for (int i = 0; i < kFactoryCurvePoints; ++i)
        points[i] = CurveOffset(steps[(i / length) % steps.size()], inSemitones, inWhere);
    return points;
}

std::vector<float> RampPoints(const ptree& inNode, bool inSemitones, const std::string& inWhere)
{
    std::vector<std::pair<int, float>> breakpoints;
    for (const ptree* item : Items(inNode, "ramp", inWhere))
    {
        std::vector<double> pair;
        for (const auto& number : *item)
            pair.push_back(Number(number.second.data(), inWhere + " ramp"));
        // The shape is tested before pair[0] is read: an item that is no array, or has too few
        // numbers, ends the condition early.
        if (!IsArray(*item) || pair.size() != 2 || pair[0] != std::floor(pair[0]) ||
            pair[0] < 0.0 || pair[0] >= kFactoryCurvePoints)
            Fail(inWhere, "a ramp breakpoint is [point 0..383, value]");
        const int point = static_cast<int>(pair[0]);
        // Strictly rising points keep x1 - x0 at 1 or more, so the interpolation below does not
        // divide by zero, and they let the search move forward only.
        if (!breakpoints.empty() && point <= breakpoints.back().first)
            Fail(inWhere, "ramp breakpoints must follow each other");
        breakpoints.emplace_back(point, CurveOffset(pair[1], inSemitones, inWhere));
    }
    if (breakpoints.empty())
        Fail(inWhere, "\"ramp\" is empty");
    std::vector<float> points(kFactoryCurvePoints);
    std::size_t next = 0;
    for (int i = 0; i < kFactoryCurvePoints; ++i)
    {
        // Leaves next at the first breakpoint at or after point i, or at the size when none is
        // left. It is not reset, since i only grows.
        while (next < breakpoints.size() && breakpoints[next].first < i)
            ++next;
        // Points up to the first breakpoint hold its value, and points past the last one hold the
        // last.
        if (next == 0)
            points[i] = breakpoints.front().second;
        else if (next == breakpoints.size())
            points[i] = breakpoints.back().second;
        else
        {
            const auto& [x0, y0] = breakpoints[next - 1];
            const auto& [x1, y1] = breakpoints[next];
            // Straight line between the two neighbours: from [0, 0] to [96, 0.4], point 24 has t =
            // 0.25 and gets 0.1.
            const float t = static_cast<float>(i - x0) / static_cast<float>(x1 - x0);
            points[i] = y0 + t * (y1 - y0);
        }
    }
    return points;
}

FactoryCurve ReadCurve(const ptree& inNode, const std::string& inWhere)
{
    // The keys of both curve forms are allowed here; which form is in use is decided below.
    CheckKeys(inNode, {"curve", "unit", "steps", "pointsPerStep", "ramp"}, inWhere);
    FactoryCurve curve;
    const int64_t index = WholeNumber(Text(inNode, "curve", inWhere), inWhere);
    // Curves are numbered from 1 in the source and the index is stored that way, so code that uses
    // it as an array position has to subtract 1.
    if (index < 1 || index > kFactoryCurveCount)
        Fail(inWhere, "\"curve\" must be 1.." + std::to_string(kFactoryCurveCount));
    curve.mIndex = static_cast<int>(index);
    const std::string where = inWhere + " curve " + std::to_string(index);
    const std::string unit = Text(inNode, "unit", where);
    if (unit != "semitones" && unit != "offset")
        Fail(where, "\"unit\" is \"semitones\" or \"offset\"");
    const bool semitones = unit == "semitones";
    const bool steps = inNode.find("steps") != inNode.not_found();
    const bool ramp = inNode.find("ramp") != inNode.not_found();
    // Equal flags mean that both forms are given or neither is; both cases are errors.
    if (steps == ramp)
        Fail(where, "a curve has either \"steps\" or \"ramp\"");
    curve.mPoints =
        steps ? StepPoints(inNode, semitones, where) : RampPoints(inNode, semitones, where);
    return curve;
}

FactoryPresetSource ReadPreset(const ptree& inNode, const std::string& inFile,
                               const std::string& inDefaultDesigner)
{
    FactoryPresetSource preset;
    preset.mSourceFile = inFile;
    // The name is read before the keys are checked, so that the later messages can say which
    // preset is at fault.
    preset.mName = Text(inNode, "name", inFile);
    const std::string where = inFile + " preset \"" + preset.mName + "\"";
    CheckKeys(inNode,
              {"name", "type", "characteristics", "soundDesigner", "comment", "audition", "values",
               "curves"},
              where);

    preset.mType = Text(inNode, "type", where);
    // The match is exact, including case; the characteristics below are compared the same way.
    if (std::find(kFactoryPresetTypes.begin(), kFactoryPresetTypes.end(), preset.mType) ==
        kFactoryPresetTypes.end())
        Fail(where, "type \"" + preset.mType + "\" is not a factory preset type");

    for (const ptree* item : Items(inNode, "characteristics", where))
    {
        const std::string text = item->data();
        const bool known = std::find(kDefaultCharacteristics.begin(), kDefaultCharacteristics.end(),
                                     text) != kDefaultCharacteristics.end();
        // Nested content is refused even when the node's own text would match.
        if (!item->empty() || !known)
            Fail(where, "characteristic \"" + text + "\" is not a default characteristic");
        if (std::find(preset.mCharacteristics.begin(), preset.mCharacteristics.end(), text) !=
            preset.mCharacteristics.end())
            Fail(where, "characteristic \"" + text + "\" given twice");
        preset.mCharacteristics.push_back(text);
    }
    if (preset.mCharacteristics.empty())
        Fail(where, "a factory preset has at least one characteristic");

    preset.mSoundDesigner = OptionalText(inNode, "soundDesigner", where, inDefaultDesigner);
    preset.mComment = OptionalText(inNode, "comment", where, std::string());
    preset.mAudition = ReadAudition(inNode, where);

    const auto values = inNode.find("values");
    if (values != inNode.not_found())
    {
        // Only a filled array can be told from an object; an empty one reads as an object without
        // values and sets nothing.
        if (IsArray(values->second))
            Fail(where, "\"values\" must be an object");
        std::set<std::string> seen;
        for (const auto& [param, value] : values->second)
        {
            if (!value.empty())
                Fail(where, "the value of " + param + " must be a number or a text");
            // The property tree keeps repeated keys as separate children, so a parameter written
            // twice arrives twice and has to be caught here.
            if (!seen.insert(param).second)
                Fail(where, param + " is given twice");
            // The value stays text because it may be a number or a name. The order of the source
            // is kept.
            preset.mValues.push_back({param, value.data()});
        }
    }

    const auto curves = inNode.find("curves");
    if (curves != inNode.not_found())
    {
        std::set<int> seen;
        for (const ptree* item : Items(inNode, "curves", where))
        {
            FactoryCurve curve = ReadCurve(*item, where);
            // Each curve may be given once per preset; curves left out are simply not listed in
            // the result.
            if (!seen.insert(curve.mIndex).second)
                Fail(where, "curve " + std::to_string(curve.mIndex) + " is given twice");
            preset.mCurves.push_back(std::move(curve));
        }
    }
    return preset;
}

}  // namespace

void ReadFactoryPresetFile(const std::string& inPath, const std::string& inDefaultDesigner,
                           std::vector<FactoryPresetSource>& ioPresets)
{
    const ptree tree = ReadJson(inPath);
    CheckKeys(tree, {"presets"}, inPath);
    // Presets are appended, so several files build up one list. If one throws, those read before
    // it remain in ioPresets.
    for (const ptree* item : Items(tree, "presets", inPath))
        ioPresets.push_back(ReadPreset(*item, inPath, inDefaultDesigner));
}

void CheckFactoryPack(const FactoryPackSource& inPack)
{
    if (!IsSafePresetName(inPack.mPackName))
        Fail("pack", "the pack name \"" + inPack.mPackName + "\" cannot be a folder name");
    // The empty test comes first, as front() on an empty list is undefined. The order of the
    // presets is therefore part of the source: the init preset must open the file that sorts
    // first.
    if (inPack.mPresets.empty() || inPack.mPresets.front().mName != kFactoryInitPresetName)
        Fail("pack", "the first preset must be \"" + kFactoryInitPresetName + "\"");
    std::set<std::string> names;
    for (const FactoryPresetSource& preset : inPack.mPresets)
    {
        if (!IsSafePresetName(preset.mName))
            Fail(preset.mSourceFile,
                 "the preset name \"" + preset.mName + "\" cannot be a file name");
        // Names must be unique across all files of the pack, not just within one: presets are
        // filed by name in a single pack folder, where a second one would overwrite the first.
        if (!names.insert(preset.mName).second)
            Fail(preset.mSourceFile, "the preset name \"" + preset.mName + "\" is used twice");
    }
}

FactoryPackSource ReadFactoryPackSource(const std::string& inFolder)
{
    FactoryPackSource pack;
    const std::string packPath = inFolder + "/" + kPackFile;
    const ptree packTree = ReadJson(packPath);
    CheckKeys(packTree, {"pack", "soundDesigner", "saveTime", "playlist"}, packPath);
    pack.mPackName = Text(packTree, "pack", packPath);
    pack.mSoundDesigner = Text(packTree, "soundDesigner", packPath);
    pack.mSaveTime = WholeNumber(Text(packTree, "saveTime", packPath), packPath);
    pack.mPlaylistName = Text(packTree, "playlist", packPath);
    if (pack.mPlaylistName.empty())
        Fail(packPath, "the playlist needs a name");

    const std::string midiPath = inFolder + "/" + kMidiFile;
    const ptree midiTree = ReadJson(midiPath);
    CheckKeys(midiTree, {"name", "comment", "assignments"}, midiPath);
    pack.mMidiConfigName = Text(midiTree, "name", midiPath);
    if (pack.mMidiConfigName.empty())
        Fail(midiPath, "the configuration needs a name");
    std::set<std::pair<int, int>> controllers;
    for (const ptree* item : Items(midiTree, "assignments", midiPath))
    {
        CheckKeys(*item, {"controller", "channel", "param"}, midiPath);
        FactoryMidiAssignment assignment;
        const int64_t controller = WholeNumber(Text(*item, "controller", midiPath), midiPath);
        // The channel defaults to "0", passed as text so that it takes the same path as a written
        // one.
        const int64_t channel =
            WholeNumber(OptionalText(*item, "channel", midiPath, "0"), midiPath);
        // Tested as 64-bit values, before the casts to int can cut anything off.
        if (controller < 0 || controller > 129 || channel < 0 || channel > 15)
            Fail(midiPath, "controllers are 0..129 and channels 0..15");
        assignment.mController = static_cast<int>(controller);
        assignment.mChannel = static_cast<int>(channel);
        assignment.mParam = Text(*item, "param", midiPath);
        // The pair is what must be unique: controller 1 may be assigned on channel 0 and again on
        // channel 1, but not twice on the same channel.
        if (!controllers.insert({assignment.mController, assignment.mChannel}).second)
            Fail(midiPath, "controller " + std::to_string(controller) + " is assigned twice");
        pack.mMidiAssignments.push_back(assignment);
    }

    std::vector<std::string> files;
    std::error_code error;
    // With an error code given, a folder that cannot be opened yields an empty range instead of
    // throwing, so the loop is skipped and the test after it reports the failure.
    for (const fs::directory_entry& entry :
         fs::directory_iterator(inFolder + "/" + kPresetsFolder, error))
    {
        // Subfolders are not entered, and the extension must match exactly.
        if (entry.is_regular_file() && entry.path().extension() == kPresetsExtension)
            files.push_back(entry.path().string());
    }
    if (error)
        Fail(inFolder, "no presets folder: " + error.message());
    // Directory order is unspecified, so sorting makes the preset order the same on each run. The
    // comparison is by character: "10.json" comes before "2.json", so numbered files need leading
    // zeros.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
        ReadFactoryPresetFile(file, pack.mSoundDesigner, pack.mPresets);
    // Runs last because its rules, the opening preset and the unique names, concern the complete
    // list.
    CheckFactoryPack(pack);
    return pack;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
