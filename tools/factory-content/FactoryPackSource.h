#pragma once
// The reviewable source of the factory content, as read from resources/factory-src:
//
//   pack.json             the pack: its name, default sound designer, save time, the name of
//                         the factory playlist
//   midi.json             the default MIDI-learn configuration: a name, a comment for the
//                         reader and controller -> parameter assignments, parameters named as in
//                         the contents description
//   presets/*.json        the presets, files in name order, presets in file order; that order is
//                         the factory playlist's, and the first preset must be "Init"
//
// The first preset, "Init", is the sound an instance starts with, and the product's defaults are
// made of it: the contents description takes its defaults from Init's values
// (tests/tools/ProductContentsWriter.cpp), so Init's values are exactly the defaults and a host's
// "reset to default" gives the start-up sound. Every other preset names only what differs from
// the defaults (from Init): its `values` map parameter names of the contents description
// (Tarnix3.xml) to a knob position 0..1 (continuous parameters) or to an item text (discrete
// parameters, "Sawtooth", "16'", "On"). Its `curves`
// fill motion-recorder curves (COURBEn_RECORDER): either `steps` (each held for
// `pointsPerStep` points, repeated to the end of the curve) or a `ramp` of [point, value]
// breakpoints joined by straight lines; values are in semitones (`"unit": "semitones"`, a
// point of k/24 moves a pitch destination by k semitones at amount 1) or curve offsets -0.5..0.5
// (`"unit": "offset"`). Its `audition` says how it is meant to be heard: the notes pressed
// together and how long they are held.
//
// Reading checks the form and the vocabulary (names safe as file names and unique, the first
// preset "Init", types from kFactoryPresetTypes, characteristics from kDefaultCharacteristics);
// parameter names and values are checked against the contents description when the presets are
// built (FactoryPresetBuilder). Every fault throws CException naming the file and the preset.
//
// Threads: plain values; the reader runs on the calling thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// Points of a motion-recorder curve.
constexpr int kFactoryCurvePoints = 384;
// Motion-recorder curves COURBE1 .. COURBE4.
constexpr int kFactoryCurveCount = 4;

// One value of a preset's `values`: the parameter name and the text as written (a number for a
// continuous parameter, an item text for a discrete one).
struct FactoryValue
{
    std::string mParam;
    std::string mText;
};

// One motion-recorder curve, already expanded to its points (offsets -0.5..0.5, the curve data
// the engine plays).
struct FactoryCurve
{
    int mIndex = 1;  // 1..4
    std::vector<float> mPoints;
};

// How a preset is auditioned: notes pressed together at velocity 100 and held for mSeconds.
struct FactoryAudition
{
    std::vector<int> mNotes = {60};
    double mSeconds = 1.0;
};

struct FactoryPresetSource
{
    std::string mName;
    std::string mType;
    std::vector<std::string> mCharacteristics;
    std::string mSoundDesigner;
    std::string mComment;
    FactoryAudition mAudition;
    std::vector<FactoryValue> mValues;
    std::vector<FactoryCurve> mCurves;
    // The file the preset came from, for messages.
    std::string mSourceFile;
};

// One assignment of the default MIDI configuration: MIDI controller (0..127, 128 aftertouch,
// 129 pitch bend) on a channel (0..15) to a parameter named as in the contents description.
struct FactoryMidiAssignment
{
    int mController = 0;
    int mChannel = 0;
    std::string mParam;
};

struct FactoryPackSource
{
    std::string mPackName;
    std::string mSoundDesigner;  // of presets that name none
    int64_t mSaveTime = 0;       // seconds since 1970, written into every preset
    std::string mPlaylistName;
    std::string mMidiConfigName;
    std::vector<FactoryMidiAssignment> mMidiAssignments;
    std::vector<FactoryPresetSource> mPresets;
};

// Reads the whole source folder (pack.json, midi.json, presets/*.json). Throws CException.
FactoryPackSource ReadFactoryPackSource(const std::string& inFolder);

// Reads one presets file and appends its presets; checks the form of each preset but not the
// rules that span the pack (unique names, Init first). Throws CException.
void ReadFactoryPresetFile(const std::string& inPath, const std::string& inDefaultDesigner,
                           std::vector<FactoryPresetSource>& ioPresets);

// Checks the rules that span the pack: at least one preset, the first named "Init", names and
// the pack name usable as file names (IsSafePresetName), names unique. Throws CException.
void CheckFactoryPack(const FactoryPackSource& inPack);

// The name of the first preset, which the factory playlist starts with.
inline const std::string kFactoryInitPresetName = "Init";

}  // namespace JuceMeridaneLib
}  // namespace Meridane
