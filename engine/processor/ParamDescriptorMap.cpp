/*
 * Turns a constant table of synthesizer parameter rows into a map keyed by id, and answers
 * lookups, range conversions and record accesses from that map. Build copies the kRows entries
 * through MakeRow into mRows; until it has run, Find returns null and name searches fail. Lookups
 * by id go through Find and lookups by name through the scan in FindByName; the calls that read or
 * store a value then ask PlaceOf where its float lies. The program record belongs to the caller,
 * is passed in as raw bytes and is not kept here. Besides mRows, the one piece of shared state is
 * mText, which GetDisplayName rewrites on each call.
 */
#include "engine/processor/ParamDescriptorMap.h"

#include "engine/processor/EngineParamIds.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

namespace Meridane {
namespace Processor {

namespace {

// One row as the table lists it. The host name is the internal name except for LEVEL_EXT;
// flags are the four bytes flag0, isData, flag2, flag3 written as digits.
struct RowSpec
{
    int16_t id;
    // Both name columns point at string literals, so the pointers stay valid for the whole run and
    // rows can be copied without copying text.
    const char* name;
    const char* displayName;
    // Counted in bytes from the start of the raw record, so these numbers must move together with
    // the record's layout. The four curves repeat at a fixed stride: COURBE1_DEST is at 2356 and
    // COURBE2_DEST at 3936, a step of 1580, which is 1536 bytes of curve data plus eleven 4-byte
    // settings.
    int32_t recordOffset;
    // Not negative for data rows as well as route rows, so this column alone does not tell the two
    // apart; PlaceOf looks at isData first for that reason.
    int16_t elementIndex;
    int32_t elementBase;
    // Bounds of the stored value, not of the host's value. Most rows store 0..1 already, but a
    // route output stores 0..35 and a curve start -1..1, and these need Normalize and Denormalize.
    float min;
    float max;
    // Four digits plus the terminating zero of the literal, hence five chars.
    const char flags[5];
};

// Columns: id, internal name, display name, record offset, element index, element base,
// min, max, flags.
const RowSpec kRows[] = {
    {0, "VOLUME", "General Level", 444, -1, -1, 0, 1, "1010"},
    {1, "PORTAMENTO", "Glide", 448, -1, -1, 0, 1, "1010"},
    {2, "TUNE", "Tune", 452, -1, -1, 0, 1, "1010"},
    {3, "DETUNE_VOIES", "Voices/Osc detune", 456, -1, -1, 0, 1, "1010"},
    {4, "SPEED_CHORUS", "Chorus Speed", 476, -1, -1, 0, 1, "1010"},
    {5, "DEPTH_CHORUS", "Chorus Depth", 480, -1, -1, 0, 1, "1010"},
    {6, "DRY_WET_CHORUS", "Chorus Dry/Wet", 484, -1, -1, 0, 1, "1010"},
    {7, "SPEED_DELAI_LEFT", "Delay Time Left", 496, -1, -1, 0, 1, "1010"},
    {8, "DEPTH_DELAI_LEFT", "Delay FeedBack Left", 500, -1, -1, 0, 1, "1010"},
    {9, "SPEED_DELAI_RIGHT", "Delay Time Right", 504, -1, -1, 0, 1, "1010"},
    {10, "DEPTH_DELAI_RIGHT", "Delay FeedBack Right", 508, -1, -1, 0, 1, "1010"},
    {11, "DRY_WET_DELAI", "Delay Wet", 512, -1, -1, 0, 1, "1010"},
    {12, "PITCH_WHEEL_CONTROL", "Pitch Bend Wheel", 524, -1, -1, 0, 1, "0010"},
    {13, "MODULATION_WHEEL_CONTROL", "Modulation Wheel", 528, -1, -1, 0, 1, "0010"},
    {14, "FOOT_WHEEL_CONTROL", "Expression Pedal", 532, -1, -1, 0, 1, "0010"},
    {15, "MIXE_MODULATION", "Mix Modulation", 124, -1, -1, 0, 1, "1010"},
    {16, "FINE_OSC2", "Fine Osc2", 128, -1, -1, 0, 1, "1000"},
    {17, "FINE_OSC3", "Fine Osc3", 132, -1, -1, 0, 1, "1000"},
    {18, "LEVEL_OSC1", "Level Osc1", 136, -1, -1, 0, 1, "1010"},
    {19, "LEVEL_OSC2", "Level Osc2", 140, -1, -1, 0, 1, "1010"},
    {20, "LEVEL_OSC3", "Level Osc3", 144, -1, -1, 0, 1, "1010"},
    {21, "WIDTH_OSC1", "Width Osc1", 24, -1, -1, 0, 1, "1010"},
    {22, "WIDTH_OSC2", "Width Osc2", 28, -1, -1, 0, 1, "1010"},
    {23, "WIDTH_OSC3", "Width Osc3", 32, -1, -1, 0, 1, "1010"},
    {24, "LEVEL_NOISE", "Level Noise", 148, -1, -1, 0, 1, "1010"},
    {25, "LEVEL_EXT", "Level Ext", 152, -1, -1, 0, 1, "1010"},
    {26, "CUT_OFF", "CutOff", 156, -1, -1, 0, 1, "1010"},
    {27, "EMPHASIS", "Emphasis", 160, -1, -1, 0, 1, "1010"},
    {28, "AMOUNT", "Amount", 164, -1, -1, 0, 1, "1010"},
    {29, "TEMPS_ATTAQUE_VCF", "VCF Attack", 168, -1, -1, 0, 1, "1010"},
    {30, "TEMPS_DECAY_VCF", "VCF Decay", 172, -1, -1, 0, 1, "1010"},
    {31, "LEVEL_SUSTAIN_VCF", "VCF Sustain", 176, -1, -1, 0, 1, "1010"},
    {32, "TEMPS_ATTAQUE_VCA", "VCA Attack", 180, -1, -1, 0, 1, "1010"},
    {33, "TEMPS_DECAY_VCA", "VCA Decay", 184, -1, -1, 0, 1, "1010"},
    {34, "LEVEL_SUSTAIN_VCA", "VCA Sustain", 188, -1, -1, 0, 1, "1010"},
    {35, "LFO_RATE", "Lfo Rate", 432, -1, -1, 0, 1, "1010"},
    {36, "MODULATION01_AMOUNT", "Amount Mod0", -1, 0, 8, 0, 1, "1010"},
    {37, "MODULATION02_AMOUNT", "Amount Mod1", -1, 1, 8, 0, 1, "1010"},
    {38, "MODULATION03_AMOUNT", "Amount Mod2", -1, 2, 8, 0, 1, "1010"},
    {39, "MODULATION04_AMOUNT", "Amount Mod3", -1, 3, 8, 0, 1, "1010"},
    {40, "MODULATION05_AMOUNT", "Amount Mod4", -1, 4, 8, 0, 1, "1010"},
    {41, "MODULATION06_AMOUNT", "Amount Mod5", -1, 5, 8, 0, 1, "1010"},
    {42, "MODULATION07_AMOUNT", "Amount Mod6", -1, 6, 8, 0, 1, "1011"},
    {43, "MODULATION08_AMOUNT", "Amount Mod7", -1, 7, 8, 0, 1, "1011"},
    {44, "FORMANT_LISTENER_X", "Vocal Filter X", 756, -1, -1, 0, 1, "1011"},
    {45, "FORMANT_LISTENER_Y", "Vocal Filter Y", 760, -1, -1, 0, 1, "1011"},
    {46, "FORMANT_DRY_WET", "Vocal Filter Dry/wet", 748, -1, -1, 0, 1, "1011"},
    {47, "FORMANT_Q", "Vocal Filter resonance", 752, -1, -1, 0, 1, "1011"},
    {100, "ON_GLIDE", "Glide On", 460, -1, -1, 0, 1, "1010"},
    {101, "ON_RELEASE", "Release On", 464, -1, -1, 0, 1, "1010"},
    {102, "PEDAL_GLIDE", "Pedal Glide", 468, -1, -1, 0, 1, "0010"},
    {103, "PEDAL_RELEASE", "Pedal Release", 472, -1, -1, 0, 1, "0010"},
    {104, "ON_A440", nullptr, 588, -1, -1, 0, 1, "0010"},
    {105, "ARP_MODE", "Arpegiator Mode", 536, -1, -1, 0, 1, "1010"},
    {106, "ARP_SPEED", "Arpegiator Speed", 540, -1, -1, 0, 1, "1010"},
    {107, "ARP_SYNC", "Arpegiator Sync", 544, -1, -1, 0, 1, "1010"},
    {108, "ARP_HOLD", "Arpegiator Hold", 548, -1, -1, 0, 1, "1010"},
    {109, "ARP_OCTAVE", "Arpegiator Octave ", 552, -1, -1, 0, 1, "1010"},
    {110, "ARP_PLAY", "Arpegiator Play", 556, -1, -1, 0, 1, "1010"},
    {111, "ARP_REPEAT", "Arpegiator Repeat", 560, -1, -1, 0, 1, "1010"},
    {113, "ON_CHORUS", "Chorus On", 488, -1, -1, 0, 1, "1010"},
    {114, "TYPE_CHORUS", "Chorus Type", 492, -1, -1, 0, 1, "0010"},
    {115, "ON_DELAI", "Delay On", 516, -1, -1, 0, 1, "1010"},
    {116, "SYNC_DELAI", "Delay Sync", 520, -1, -1, 0, 1, "1010"},
    {117, "PITCH_BEND_COARSE", "PitchBend Coarse ", 568, -1, -1, 0, 1, "0010"},
    {118, "PITCH_BEND_ACTIF", nullptr, 572, -1, -1, 0, 1, "0010"},
    {119, "TRAPPE_MODUL", nullptr, 564, -1, -1, 0, 1, "0010"},
    {120, "RANGE_OSC1", "Range Osc1", 0, -1, -1, 0, 1, "1010"},
    {121, "RANGE_OSC2", "Range Osc2", 4, -1, -1, 0, 1, "1010"},
    {122, "RANGE_OSC3", "Range Osc3", 8, -1, -1, 0, 1, "1010"},
    {123, "WAVE_OSC1", "Wave Osc1", 12, -1, -1, 0, 1, "1010"},
    {124, "WAVE_OSC2", "Wave Osc2", 16, -1, -1, 0, 1, "1010"},
    {125, "WAVE_OSC3", "Wave Osc3", 20, -1, -1, 0, 1, "1010"},
    {126, "ACCORD_OSC2", "Coarse Osc2", 36, -1, -1, 0, 1, "1000"},
    {127, "ACCORD_OSC3", "Coarse Osc3", 40, -1, -1, 0, 1, "1000"},
    {128, "KEYB_OSC3", "Osc3 Keyb. Ctrl.", 44, -1, -1, 0, 1, "1010"},
    {129, "MODUL_OSC", "Osc. Modulation", 48, -1, -1, 0, 1, "1010"},
    {130, "SYNCHRO_OSC1", "Sync. Osc1=>Osc2", 52, -1, -1, 0, 1, "1010"},
    {131, "ON_OSC1", "Osc1 On", 56, -1, -1, 0, 1, "1010"},
    {132, "ON_OSC2", "Osc2 On", 60, -1, -1, 0, 1, "1010"},
    {133, "ON_OSC3", "Osc3 On", 64, -1, -1, 0, 1, "1010"},
    {134, "ON_NOISE", "Noise On", 68, -1, -1, 0, 1, "1010"},
    {135, "ON_EXT", "Ext. On", 72, -1, -1, 0, 1, "1010"},
    {136, "ON_ROSE", "Pink Noise", 76, -1, -1, 0, 1, "1010"},
    {137, "MODUL_FILTRE", "Filter Modulation", 80, -1, -1, 0, 1, "1010"},
    {138, "KEYB_FOLLOW1_ON", "Keyb. Follow1", 84, -1, -1, 0, 1, "1010"},
    {139, "KEYB_FOLLOW2_ON", "Keyb. Follow2", 88, -1, -1, 0, 1, "1010"},
    {140, "MODE_ZONE", nullptr, 92, -1, -1, 0, 2, "0010"},
    {141, "MODE_LEGATO", "Legato On", 100, -1, -1, 0, 1, "1010"},
    {142, "POLY_ON", "Poly On", 104, -1, -1, 0, 1, "1010"},
    {143, "UNISSON_ON", "Unison On", 108, -1, -1, 0, 1, "1010"},
    {144, "NBR_VOIES", nullptr, 112, -1, -1, 0, 9, "0010"},
    {145, "SOFT_DIST", "Soft Clipping", 116, -1, -1, 0, 1, "1010"},
    {146, "LFO_WAVE", "Wave Lfo", 436, -1, -1, 0, 1, "1010"},
    {147, "LFO_SYNC", "Lfo Sync", 440, -1, -1, 0, 1, "1010"},
    {148, "KEYB_OSC2", "Osc2 Keyb. Ctrl.", 740, -1, -1, 0, 1, "1011"},
    {149, "FORMANT_A_X", "Vocal Filter 'A' X", 764, -1, -1, 0, 1, "1010"},
    {150, "FORMANT_A_Y", "Vocal Filter 'A' Y", 768, -1, -1, 0, 1, "1010"},
    {151, "FORMANT_E_X", "Vocal Filter 'E' X", 772, -1, -1, 0, 1, "1010"},
    {152, "FORMANT_E_Y", "Vocal Filter 'E' Y", 776, -1, -1, 0, 1, "1010"},
    {153, "FORMANT_I_X", "Vocal Filter 'I' X", 780, -1, -1, 0, 1, "1010"},
    {154, "FORMANT_I_Y", "Vocal Filter 'I' Y", 784, -1, -1, 0, 1, "1010"},
    {155, "FORMANT_O_X", "Vocal Filter 'O' X", 788, -1, -1, 0, 1, "1010"},
    {156, "FORMANT_O_Y", "Vocal Filter 'O' Y", 792, -1, -1, 0, 1, "1010"},
    {157, "FORMANT_U_X", "Vocal Filter 'U' X", 796, -1, -1, 0, 1, "1010"},
    {158, "FORMANT_U_Y", "Vocal Filter 'U' Y", 800, -1, -1, 0, 1, "1010"},
    {159, "FORMANT_LFO_RATE", "Vocal Filter Lfo Rate", 808, -1, -1, 0, 1, "1011"},
    {160, "FORMANT_LFO_ON", "Vocal Filter Lfo On", 812, -1, -1, 0, 1, "1010"},
    {161, "LFO_WAVE_EXT", "Wave Lfo", 7184, -1, -1, 0, 1, "1010"},
    {162, "AFTERTOUCH_CONTROL", "Aftertouch", 7188, -1, -1, 0, 1, "1010"},
    {163, "ALL_NOTES_OFF", "AllNotesOff", 7192, -1, -1, 0, 1, "1010"},
    {164, "PANIC", "Panic", 7196, -1, -1, 0, 1, "1010"},
    {165, "PRESET_LOADING", "PresetLoading", 7200, -1, -1, 0, 1, "1010"},
    {166, "OVERLOAD_ON", "Overload", 7208, -1, -1, 0, 1, "1010"},
    {167, "COURBE1_REMANENCE", nullptr, -1, 1, -1, 0, 1, "0110"},
    {168, "COURBE2_REMANENCE", nullptr, -1, 1, -1, 0, 1, "0110"},
    {169, "COURBE3_REMANENCE", nullptr, -1, 1, -1, 0, 1, "0110"},
    {170, "COURBE4_REMANENCE", nullptr, -1, 1, -1, 0, 1, "0110"},
    {171, "MOTION_REC_START_STOP", "MOTION_REC_START_STOP", 7204, -1, -1, 0, 1, "1010"},
    {172, "HOLD_CONTROL", "Hold Control", -1, -1, -1, 0, 1, "1010"},
    {173, "ON_FORMANT_FILTER", nullptr, 804, -1, -1, 0, 1, "0010"},
    {174, "ON_MOTION_RECORDER", nullptr, 816, -1, -1, 0, 1, "0010"},
    {175, "MODULATION01_OUTPUT", nullptr, -1, 0, 0, 0, 35, "0010"},
    {176, "MODULATION01_INPUT", nullptr, -1, 0, 4, 0, 15, "0010"},
    {177, "MODULATION02_OUTPUT", nullptr, -1, 1, 0, 0, 35, "0010"},
    {178, "MODULATION02_INPUT", nullptr, -1, 1, 4, 0, 15, "0010"},
    {179, "MODULATION03_OUTPUT", nullptr, -1, 2, 0, 0, 35, "0010"},
    {180, "MODULATION03_INPUT", nullptr, -1, 2, 4, 0, 15, "0010"},
    {181, "MODULATION04_OUTPUT", nullptr, -1, 3, 0, 0, 35, "0010"},
    {182, "MODULATION04_INPUT", nullptr, -1, 3, 4, 0, 15, "0010"},
    {183, "MODULATION05_OUTPUT", nullptr, -1, 4, 0, 0, 35, "0010"},
    {184, "MODULATION05_INPUT", nullptr, -1, 4, 4, 0, 15, "0010"},
    {185, "MODULATION06_OUTPUT", nullptr, -1, 5, 0, 0, 35, "0010"},
    {186, "MODULATION06_INPUT", nullptr, -1, 5, 4, 0, 15, "0010"},
    {187, "MODULATION07_OUTPUT", nullptr, -1, 6, 0, 0, 35, "0011"},
    {188, "MODULATION07_INPUT", nullptr, -1, 6, 4, 0, 15, "0011"},
    {189, "MODULATION08_OUTPUT", nullptr, -1, 7, 0, 0, 35, "0011"},
    {190, "MODULATION08_INPUT", nullptr, -1, 7, 4, 0, 15, "0011"},
    {192, "COURBE1_RECORDER", nullptr, -1, 1, -1, 0, 1, "0110"},
    {193, "COURBE1_DEST", nullptr, 2356, -1, -1, 0, 35, "0011"},
    {194, "COURBE1_START", nullptr, 2360, -1, -1, -1, 1, "0011"},
    {195, "COURBE1_STOP", nullptr, 2364, -1, -1, -1, 1, "0011"},
    {196, "COURBE1_LEFT", nullptr, 2368, -1, -1, 0, 1, "0010"},
    {197, "COURBE1_RIGHT", nullptr, 2372, -1, -1, 0, 1, "0010"},
    {198, "COURBE1_LOOP", nullptr, 2376, -1, -1, 0, 1, "0010"},
    {199, "COURBE1_QUANT", nullptr, 2380, -1, -1, 0, 7, "0010"},
    {200, "COURBE1_SPEED", "Read Speed Ratio #1", 2384, -1, -1, 0, 1, "1010"},
    {201, "COURBE1_READ", nullptr, 2388, -1, -1, 0, 1, "0010"},
    {202, "COURBE1_WRITE", nullptr, 2392, -1, -1, 0, 1, "0010"},
    {203, "COURBE1_AMOUNT", "Modulation Amount #1", 2396, -1, -1, 0, 1, "1010"},
    {204, "COURBE2_RECORDER", nullptr, -1, 2, -1, 0, 1, "0110"},
    {205, "COURBE2_DEST", nullptr, 3936, -1, -1, 0, 35, "0011"},
    {206, "COURBE2_START", nullptr, 3940, -1, -1, -1, 1, "0011"},
    {207, "COURBE2_STOP", nullptr, 3944, -1, -1, -1, 1, "0011"},
    {208, "COURBE2_LEFT", nullptr, 3948, -1, -1, 0, 1, "0010"},
    {209, "COURBE2_RIGHT", nullptr, 3952, -1, -1, 0, 1, "0010"},
    {210, "COURBE2_LOOP", nullptr, 3956, -1, -1, 0, 1, "0010"},
    {211, "COURBE2_QUANT", nullptr, 3960, -1, -1, 0, 7, "0010"},
    {212, "COURBE2_SPEED", "Read Speed Ratio #2", 3964, -1, -1, 0, 1, "1010"},
    {213, "COURBE2_READ", nullptr, 3968, -1, -1, 0, 1, "0010"},
    {214, "COURBE2_WRITE", nullptr, 3972, -1, -1, 0, 1, "0010"},
    {215, "COURBE2_AMOUNT", "Modulation Amount #2", 3976, -1, -1, 0, 1, "1010"},
    {216, "COURBE3_RECORDER", nullptr, -1, 3, -1, 0, 1, "0110"},
    {217, "COURBE3_DEST", nullptr, 5516, -1, -1, 0, 35, "0011"},
    {218, "COURBE3_START", nullptr, 5520, -1, -1, -1, 1, "0011"},
    {219, "COURBE3_STOP", nullptr, 5524, -1, -1, -1, 1, "0011"},
    {220, "COURBE3_LEFT", nullptr, 5528, -1, -1, 0, 1, "0010"},
    {221, "COURBE3_RIGHT", nullptr, 5532, -1, -1, 0, 1, "0010"},
    {222, "COURBE3_LOOP", nullptr, 5536, -1, -1, 0, 1, "0010"},
    {223, "COURBE3_QUANT", nullptr, 5540, -1, -1, 0, 7, "0010"},
    {224, "COURBE3_SPEED", "Read Speed Ratio #3", 5544, -1, -1, 0, 1, "1010"},
    {225, "COURBE3_READ", nullptr, 5548, -1, -1, 0, 1, "0010"},
    {226, "COURBE3_WRITE", nullptr, 5552, -1, -1, 0, 1, "0010"},
    {227, "COURBE3_AMOUNT", "Modulation Amount #3", 5556, -1, -1, 0, 1, "1010"},
    {228, "COURBE4_RECORDER", nullptr, -1, 4, -1, 0, 1, "0110"},
    {229, "COURBE4_DEST", nullptr, 7096, -1, -1, 0, 35, "0011"},
    {230, "COURBE4_START", nullptr, 7100, -1, -1, -1, 1, "0011"},
    {231, "COURBE4_STOP", nullptr, 7104, -1, -1, -1, 1, "0011"},
    {232, "COURBE4_LEFT", nullptr, 7108, -1, -1, 0, 1, "0010"},
    {233, "COURBE4_RIGHT", nullptr, 7112, -1, -1, 0, 1, "0010"},
    {234, "COURBE4_LOOP", nullptr, 7116, -1, -1, 0, 1, "0010"},
    {235, "COURBE4_QUANT", nullptr, 7120, -1, -1, 0, 7, "0010"},
    {236, "COURBE4_SPEED", "Read Speed Ratio", 7124, -1, -1, 0, 1, "1010"},
    {237, "COURBE4_READ", nullptr, 7128, -1, -1, 0, 1, "0010"},
    {238, "COURBE4_WRITE", nullptr, 7132, -1, -1, 0, 1, "0010"},
    {239, "COURBE4_AMOUNT", "Modulation Amount", 7136, -1, -1, 0, 1, "1010"},
    {369, "TOOLTIP_TEXT", nullptr, -1, 1, -1, 0, 1, "0110"},
    {370, "TOOLTIP_UPDATE", nullptr, -1, 1, -1, 0, 1, "0110"},
};

// Counts rows, not distinct ids. Two rows with the same id would still pass here, but Build would
// let the later one replace the earlier, and GetCount would come out one short. A new row
// therefore needs an unused id as well as a higher kParameterCount.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == ParamDescriptorMap::kParameterCount,
              "one row per engine parameter");

// A stored value is read on the control threads (the plug-in's value polling) while the audio
// thread writes it: each float of the record is loaded and stored whole, without tearing, as
// a relaxed atomic access (the record's floats are 4-byte aligned).
float LoadStored(const uint8_t* place)
{
    float value = 0.0f;
    // Relaxed order keeps the single float whole but orders nothing else: a reader that loads two
    // parameters may see the new value of one beside the old value of the other.
    __atomic_load(reinterpret_cast<const float*>(place), &value, __ATOMIC_RELAXED);
    return value;
}

// Counterpart of LoadStored. The offsets in kRows and those computed for route slots are multiples
// of 4, so a record that starts on a 4-byte boundary gives an aligned place for each value; a new
// offset has to keep that.
void StoreStored(uint8_t* place, float value)
{
    __atomic_store(reinterpret_cast<float*>(place), &value, __ATOMIC_RELAXED);
}

// The host name and the internal name part ways for this one id, which matters when a name comes
// back: FindByName compares internal names, so it finds "LEVEL_EXT" but not "defVolExt".
const char* HostNameOf(const RowSpec& spec)
{
    return spec.id == ParamIds::LEVEL_EXT ? "defVolExt" : spec.name;
}

// Expands a table row into the descriptor the lookups hand out. The digits become bytes of 0 or 1
// by position, so "0110" gives flag0 = 0, isData = 1, flag2 = 1 and flag3 = 0.
EngineParamDescriptor MakeRow(const RowSpec& spec)
{
    EngineParamDescriptor row;
    row.id = spec.id;
    row.name = spec.name;
    row.displayName = spec.displayName;
    row.recordOffset = spec.recordOffset;
    row.hostName = HostNameOf(spec);
    row.elementIndex = spec.elementIndex;
    row.elementBase = spec.elementBase;
    row.min = spec.min;
    row.max = spec.max;
    row.flag0 = spec.flags[0] == '1';
    row.isData = spec.flags[1] == '1';
    row.flag2 = spec.flags[2] == '1';
    row.flag3 = spec.flags[3] == '1';
    return row;
}

}  // namespace

// Leaves the map empty, so Build has to run before the first lookup.
ParamDescriptorMap::ParamDescriptorMap() : mText{} {}

// Indexing inserts a row or overwrites the one already there, so a repeated call ends with the
// same content. It changes the map without a lock and must not overlap with lookups on other
// threads.
void ParamDescriptorMap::Build()
{
    for (const RowSpec& spec : kRows)
        mRows[spec.id] = MakeRow(spec);
}

// The returned pointer leads into the map's own node. Map nodes do not move when others are
// inserted, and no method here erases one, so the pointer holds as long as the ParamDescriptorMap
// does.
const EngineParamDescriptor* ParamDescriptorMap::Find(int id) const
{
    // Ids are matched exactly: one outside the 16-bit range never aliases a row.
    if (id < std::numeric_limits<int16_t>::min() || id > std::numeric_limits<int16_t>::max())
        return nullptr;
    // The range check above makes this narrowing exact. Without it 65561, which is 65536 + 25,
    // would typically wrap to 25 and find LEVEL_EXT.
    const auto it = mRows.find(static_cast<int16_t>(id));
    return it == mRows.end() ? nullptr : &it->second;
}

// Translates a row into a byte offset that the read and write methods add to the record's start;
// they treat a negative result as having nowhere to read or store.
int ParamDescriptorMap::PlaceOf(const EngineParamDescriptor& row)
{
    // Has to come before the route test, because data rows carry an element index too.
    // COURBE1_RECORDER has index 1 and base -1 and would otherwise yield 192 + 12 - 1 = 203, an
    // address in the middle of a route's float.
    if (row.isData)
        return -1;
    // MODULATION03_INPUT, with index 2 and base 4, lands at 192 + 24 + 4 = 220.
    if (row.elementIndex >= 0)
        return kRoutesOffset + kRouteSlotSize * row.elementIndex + row.elementBase;
    return row.recordOffset;
}

// The bound is kTextSize whatever the real size of out, so callers must supply a buffer that
// large. Longer names are cut and the text is terminated in either case.
void ParamDescriptorMap::WriteHostName(const EngineParamDescriptor& row, char* out)
{
    if (row.hostName != nullptr)
        std::snprintf(out, kTextSize, "%s", row.hostName);
    else
        std::snprintf(out, kTextSize, "param %d", row.id);
}

// Decides from the id alone and does not consult mRows, so it works before Build too. The isData
// flag plays no part: a new data parameter needs its own case here, or its size is reported as 0.
uint32_t ParamDescriptorMap::DataSize(int id)
{
    switch (id)
    {
    case ParamIds::COURBE1_REMANENCE:
    case ParamIds::COURBE2_REMANENCE:
    case ParamIds::COURBE3_REMANENCE:
    case ParamIds::COURBE4_REMANENCE:
        return kRemanenceBytes;
    case ParamIds::COURBE1_RECORDER:
    case ParamIds::COURBE2_RECORDER:
    case ParamIds::COURBE3_RECORDER:
    case ParamIds::COURBE4_RECORDER:
        return kCurveDataBytes;
    case ParamIds::TOOLTIP_TEXT:
        return kTooltipBytes;
    default:
        return 0;
    }
}

// Maps a stored value linearly onto 0..1. For COURBE1_START, whose range is -1..1, a stored 0
// gives (0 + 1) / 2 = 0.5. The 0 returned for an unknown id looks the same as a value at its
// minimum, so a caller that must tell them apart has to use Find.
float ParamDescriptorMap::Normalize(int id, float value) const
{
    const EngineParamDescriptor* row = Find(id);
    if (row == nullptr)
        return 0.0f;
    const float range = row->max - row->min;
    // Comparing with exactly zero is enough to keep the division defined.
    return range != 0.0f ? (value - row->min) / range : 0.0f;
}

// Inverse of Normalize: for a range of -1..1, 0.25 gives 2 x 0.25 - 1 = -0.5. The result is not
// rounded for parameters that hold whole numbers, so 0.5 on a route output of 0..35 gives 17.5.
float ParamDescriptorMap::Denormalize(int id, float n) const
{
    const EngineParamDescriptor* row = Find(id);
    if (row == nullptr)
        return 0.0f;
    return (row->max - row->min) * n + row->min;
}

// Success means that the id has a row, not that a float was loaded. HOLD_CONTROL and the data rows
// return true with 0.
bool ParamDescriptorMap::ReadValue(int id, const uint8_t* record, float* value) const
{
    // Cleared before the checks, so that the failure paths and rows without a place both leave 0
    // behind instead of the caller's old content.
    if (value != nullptr)
        *value = 0.0f;
    const EngineParamDescriptor* row = Find(id);
    if (row == nullptr || record == nullptr || value == nullptr)
        return false;
    const int place = PlaceOf(*row);
    if (place >= 0)
        *value = LoadStored(record + place);
    return true;
}

// Takes the value in the row's stored range and writes it as it is, without clamping to min..max.
// A normalised host value has to pass through Denormalize first. True with nothing written is
// possible, as with ReadValue.
bool ParamDescriptorMap::WriteValue(int id, float value, uint8_t* record) const
{
    const EngineParamDescriptor* row = Find(id);
    if (row == nullptr || record == nullptr)
        return false;
    const int place = PlaceOf(*row);
    if (place >= 0)
        StoreStored(record + place, value);
    return true;
}

bool ParamDescriptorMap::GetNameById(int id, char* out) const
{
    if (out == nullptr)
        return false;
    const EngineParamDescriptor* row = Find(id);
    if (row == nullptr)
    {
        // Ends the text at once, so a caller that ignores the result does not show a name left
        // over from an earlier call.
        out[0] = '\0';
        return false;
    }
    WriteHostName(*row, out);
    return true;
}

// An index is a position in the map and differs from the id once the ids have a gap. Ids 0 to 47
// fill indices 0 to 47, so index 48 is id 100, and the last index, 187, is id 370.
bool ParamDescriptorMap::GetNameByIndex(unsigned index, int* id, char* out) const
{
    if (index >= mRows.size() || id == nullptr || out == nullptr)
        return false;
    auto it = mRows.begin();
    // Map iterators move one node at a time, so the cost grows with the index.
    std::advance(it, index);
    *id = it->second.id;
    WriteHostName(it->second, out);
    return true;
}

// Walks the rows in id order and compares with case, so the cost grows with the table. The match
// is copied out whole, which leaves the caller independent of the map; out may be null when the
// result alone matters.
bool ParamDescriptorMap::FindByName(const char* name, EngineParamDescriptor* out) const
{
    if (name == nullptr)
        return false;
    for (const auto& entry : mRows)
    {
        const char* rowName = entry.second.name != nullptr ? entry.second.name : "";
        if (std::strcmp(rowName, name) == 0)
        {
            if (out != nullptr)
                *out = entry.second;
            return true;
        }
    }
    return false;
}

// Not const, because the text is built in the member buffer. The returned pointer stays the same
// from call to call while its content changes, so a caller that needs two names at once must copy
// the first. A row with a null display name and an unknown id both give empty text.
const char* ParamDescriptorMap::GetDisplayName(int id)
{
    std::memset(mText, 0, sizeof(mText));
    const EngineParamDescriptor* row = Find(id);
    if (row != nullptr && row->displayName != nullptr)
        std::snprintf(mText, sizeof(mText), "%s", row->displayName);
    return mText;
}

EngineParamFlags ParamDescriptorMap::GetFlags(int id) const
{
    const EngineParamDescriptor* row = Find(id);
    // Value-initialised flags are all 0, flag2 included, whereas a default EngineParamDescriptor
    // has flag2 = 1. Returning a default descriptor's flags here would change the answer for
    // unknown ids.
    if (row == nullptr)
        return {};
    // Filled by position, so the order must follow the fields of EngineParamFlags.
    return {row->flag0, row->isData, row->flag2, row->flag3};
}

// Same store as WriteValue, but found by internal name and with no result: an unknown name, a null
// record and a row without a place all end silently.
void ParamDescriptorMap::SetValueByName(const char* name, float value, uint8_t* record) const
{
    EngineParamDescriptor row;
    if (record == nullptr || !FindByName(name, &row))
        return;
    const int place = PlaceOf(row);
    if (place >= 0)
        StoreStored(record + place, value);
}

// The result carries the kind of row and *id the id, so 0 is free to mean that the name was not
// found.
int ParamDescriptorMap::GetIdByName(const char* name, int* id) const
{
    EngineParamDescriptor row;
    if (!FindByName(name, &row))
        return 0;
    // The complement keeps data rows negative and apart from the two plain codes: indices 1 to 4
    // give -2 to -5, so COURBE2_RECORDER, with index 2, returns -3. The return comes before *id is
    // written.
    if (row.isData)
        return ~static_cast<int>(row.elementIndex);
    if (id != nullptr)
        *id = row.id;
    return row.flag3 ? kIdFlag3 : kIdPlain;
}

// Answers a query by position within one of two groups. With isContinuous at 0 the ids start at
// 100, so index 31 asks for id 131, ON_OSC1; otherwise the index is the id. The three output
// pointers may each be null.
int ParamDescriptorMap::GetValueAndName(char* nameOut, float* valueOut, int index, char* unitOut,
                                        int isContinuous, const uint8_t* record,
                                        int freqValue) const
{
    // Done before the lookups, so the unit text is set on all return paths, including the one for
    // an id without a row.
    if (unitOut != nullptr)
        std::snprintf(unitOut, kTextSize, "%s", "None");
    const int id = isContinuous == 0 ? index + 100 : index;
    // Tested before Find because this id has no row and would be answered as unknown. It is
    // reached by index 12 with isContinuous at 0, or by index 112 otherwise.
    if (id == kFreqId)
    {
        if (valueOut != nullptr)
            *valueOut = static_cast<float>(freqValue);
        if (nameOut != nullptr)
            std::snprintf(nameOut, kTextSize, "%s", "PARAM_FREQ_ECOUT");
        return kKindPlain;
    }
    const EngineParamDescriptor* row = Find(id);
    // The same code as for a plain row, with nameOut and valueOut untouched; callers that need to
    // notice this case should preset them.
    if (row == nullptr)
        return kKindPlain;
    if (nameOut != nullptr)
        std::snprintf(nameOut, kTextSize, "%s", row->name != nullptr ? row->name : "");
    // Index 92 with isContinuous at 0 is id 192, COURBE1_RECORDER: the value is its element index,
    // 1.0, and the result is 384. The curve data itself is not read here.
    if (row->isData)
    {
        if (valueOut != nullptr)
            *valueOut = static_cast<float>(row->elementIndex);
        return kKindData;
    }
    float value = 0.0f;
    const int place = PlaceOf(*row);
    // A null record is accepted and reads as 0, so names can be listed without a program at hand.
    if (place >= 0 && record != nullptr)
        value = LoadStored(record + place);
    if (valueOut != nullptr)
        *valueOut = value;
    // MODULATION07_AMOUNT has the digits "1011", so it returns 100 here, with its value taken from
    // byte 192 + 72 + 8 = 272.
    return row->flag3 ? kKindFlag3 : kKindPlain;
}

}  // namespace Processor
}  // namespace Meridane
