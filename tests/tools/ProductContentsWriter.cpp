// Writes the product's processor contents description, resources/Tarnix3.xml, from the engine's
// parameter table and factory program, from the start-up sound of the factory pack and from the
// design table below (names, item texts, units, curves, persistence and host flags).
//
//   ProductContentsWriter <file> <factory source>           writes the description
//   ProductContentsWriter --check <file> <factory source>   exit status 1 when <file> differs
//                                                           from what it would write
//
// The shipped file is checked in; a test runs --check so that the file follows the engine's
// tables and the factory source (resources/factory-src). Regenerate it with
// scripts/write-product-contents.sh instead of editing it by hand.
//
// What the design follows:
// - One `processor` element for the engine library, so the plug-in has one engine slot.
// - Every engine parameter is declared once, bound by the engine's host name. Float parameters
//   are host (VST) parameters; the byte-block parameters can only be internal ones, and so are
//   the preset-loading flag (the well-known "PresetLoading") and the tooltip trigger, whose value
//   is a parameter id rather than a normalised value.
// - A parameter the engine reads in steps is discrete: one item per step, in step order, with
//   the automatic processor values 0..n-1. The engine receives item k as k / (n - 1), which lands
//   in step k. Its default item is the step of the factory program's value; a continuous
//   parameter's default is the factory value normalised.
// - Except where the start-up sound says otherwise: the factory pack's first preset, "Init", is
//   the sound an instance starts with, so its values are the defaults, and a host that resets
//   every parameter to its default hears that sound. Its values are written as the factory
//   source writes them (a knob position 0..1, an item text). Where such a default differs from
//   the factory program's, that value is kept as the value a preset without the parameter stands
//   for (absentvalnorm), so that presets stored before keep their meaning; the other factory
//   presets name what differs from Init.
// - The continuous host parameters saved with a sound are resetable: a double-click on their
//   knob or fader brings back the start-up sound's value (their default).
// - Performance controls, triggers and outputs are not saved with presets or states
//   (notsetmodified); triggers and output blocks are not sent when the engine is bound
//   (ignoreonload); values the engine changes by itself are engine listeners. The two triggers a
//   host may automate (Panic and the motion recorder's start) are kept in states, so that a
//   host's save and restore gives back what it set.
// - Eight macros, host parameters of their own that reach no engine parameter: each drives four
//   targets through the mapping parameters MacroNTarget1..4 (the family MacroNTarget of
//   resources/mapping.pref.xml, whose first four entries are the default targets) with the
//   depths MacroNAmount1..4, and carries the user's name in MacroNName. The depths below follow
//   the order of the default targets in that file. The mapping user interface's control
//   parameters follow the well-known internal ones.

#include "basictools/xml/XmlTools.h"
#include "engine/processor/EngineParamIds.h"
#include "engine/processor/ParamDescriptorMap.h"
#include "engine/processor/ProgramRecord.h"
#include "engine/processor/ValueCurves.h"
#include "tools/factory-content/FactoryPackSource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Meridane::Processor;

const char* const kInstance = "Tarnix";
const char* const kDontTransmit = "DONT_TRANSMIT_TO_ENGINE";

// How the engine cuts a stored value into steps.
enum class Steps
{
    kNone,    // continuous
    kSwitch,  // on from 0.5
    kThirds,
    kFifths,
    kSixths,
    kSevenths,
    kChoice,         // the stored value truncated
    kVoices,         // voice count: 1..8, then exactly 8 and 9 for 16 and 32
    kLegacyLfoWave,  // sixths of the wave, through the resolution of the extended wave
    kExactlyOne,     // acts on exactly 1.0
    kWholeOne,       // the stored value truncated: on only at 1.0
};

enum class Group
{
    kVst,
    kInternal,
};

struct Design
{
    int id = -1;  // engine parameter id; -1: not an engine parameter
    Group group = Group::kVst;
    std::string name;     // empty: the engine's internal name
    std::string display;  // empty: the engine's display name
    Steps steps = Steps::kNone;
    std::vector<std::string> items;  // item texts of a discrete parameter
    std::string itemList;            // or a shared item list
    std::string unit;
    std::string curve;  // mapping tag; empty: no mapping attributes
    float curveMin = 0.0f;
    float curveMax = 1.0f;
    std::string attributes;     // further attributes, written as they are
    std::string engineName;     // for non-engine parameters: processor_paramname
    float defaultValue = 0.0f;  // for non-engine float parameters
    int defaultItem = 0;        // for non-engine discrete parameters
    int dataSize = -1;          // >= 0: a data parameter of that many bytes
};

const std::vector<std::string> kSwitchItems = {"Off", "On"};

// The macros: the name shown until the user gives one, and the depth of each default target
// (0.5 none, 1 the whole range upwards, 0 downwards), in the order of mapping.pref.xml.
constexpr std::size_t kMacroTargets = 4;
struct MacroDesign
{
    const char* display;
    std::array<float, kMacroTargets> depths;
};
const std::array<MacroDesign, 8> kMacros = {{
    {"Brightness", {1.0f, 0.7f, 0.7f, 0.65f}},  // cutoff, envelope amount, VCF sustain, emphasis
    {"Bite", {1.0f, 0.35f, 0.8f, 0.3f}},        // emphasis, cutoff, envelope amount, VCF decay
    {"Movement", {0.6f, 0.8f, 0.8f, 0.8f}},     // osc 2 fine, voice detune, LFO rate, chorus depth
    {"Space", {0.8f, 0.7f, 0.7f, 0.8f}},        // delay wet, delay feedback L and R, chorus mix
    {"Swell", {0.9f, 1.0f, 0.75f, 0.75f}},      // VCA attack, VCF attack, VCF decay, glide
    {"Sustain", {1.0f, 0.8f, 0.8f, 0.7f}},      // VCA sustain, VCA decay, VCF decay, VCF sustain
    {"Drive", {1.0f, 1.0f, 0.6f, 0.35f}},       // osc 1 and 2 levels, emphasis, general level
    {"Shape", {0.15f, 0.85f, 0.3f, 0.6f}},      // osc 1 and 2 widths, osc 2 level, cutoff
}};

const std::vector<std::string> kRouteDestinations = {
    "Osc1 Pitch",     "Osc1 Width",   "Osc1 Level",     "Osc2 Pitch",
    "Osc2 Width",     "Osc2 Level",   "Osc3 Pitch",     "Osc3 Width",
    "Osc3 Level",     "Noise Level",  "Ext Level",      "Cutoff",
    "Emphasis",       "VCF Attack",   "VCF Decay",      "VCF Sustain",
    "VCF Amount",     "VCA Attack",   "VCA Decay",      "VCA Sustain",
    "VCA Amount",     "Glide Time",   "Mix Mod Amount", "Mod Wheel Amount",
    "VCA Level",      "Lfo Rate",     "Lfo Amount",     "Osc1+2 Pitch",
    "Osc1+2+3 Pitch", "Osc1+2 Width", "Osc1+2+3 Width", "Osc1+2 Level",
    "None",           "Pan",          "Vocal Filter X", "Vocal Filter Y"};

const std::vector<std::string> kRouteSources = {"Osc3",        "VCF Envelope", "VCA Envelope",
                                                "Pitch Wheel", "Mod Wheel",    "Aftertouch",
                                                "Expression",  "Velocity",     "Lfo",
                                                "Keyboard",    "Ext Input",    "VCA Out 2",
                                                "None",        "Voice Spread", "Random 1",
                                                "Random 2"};

const std::vector<std::string> kLfoWaves = {"Sine",  "Saw Down",   "Saw Up",  "Square",
                                            "Noise", "Random S&H", "Triangle"};

std::string Trim(const std::string& text)
{
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string Escape(const std::string& text)
{
    std::string out;
    Meridane::AppendXmlEscaped(out, text);
    return out;
}

// The shortest decimal text that reads back as the same float.
std::string FloatText(float value)
{
    char text[32];
    if (value == std::trunc(value) && std::fabs(value) < 1e7f)
    {
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
        return text;
    }
    for (int precision = 1; precision <= 9; ++precision)
    {
        std::snprintf(text, sizeof(text), "%.*g", precision, static_cast<double>(value));
        if (static_cast<float>(std::strtod(text, nullptr)) == value)
            break;
    }
    return text;
}

int StepOf(Steps steps, float stored)
{
    switch (steps)
    {
    case Steps::kSwitch:
        return StepRules::IsOn(stored) ? 1 : 0;
    case Steps::kThirds:
        return StepRules::Thirds(stored);
    case Steps::kFifths:
        return StepRules::Zone(stored, 5);
    case Steps::kSixths:
        return StepRules::Sixths(stored);
    case Steps::kSevenths:
        return StepRules::Sevenths(stored);
    case Steps::kChoice:
        return StepRules::Choice(stored);
    case Steps::kVoices:
        if (stored < 8.0f)
            return static_cast<int>(stored + 1.0f) - 1;
        return stored == 8.0f ? 8 : stored == 9.0f ? 9 : 0;
    case Steps::kLegacyLfoWave:
    {
        ProgramRecord program;
        program.mLfoWave = stored;
        program.mLfoWaveExt = -1.0f;
        program.ResolveLfoWaveExt();
        return StepRules::Sevenths(program.mLfoWaveExt);
    }
    case Steps::kExactlyOne:
        return stored == 1.0f ? 1 : 0;
    case Steps::kWholeOne:
        return static_cast<int>(stored) == 1 ? 1 : 0;
    case Steps::kNone:
        break;
    }
    return 0;
}

std::vector<Design> Designs()
{
    std::vector<Design> designs;
    designs.reserve(256);  // references handed out below stay valid
    auto plain = [&](int id) -> Design& {
        designs.push_back(Design{});
        designs.back().id = id;
        return designs.back();
    };
    auto curve = [&](int id, const char* tag, float min, float max,
                     const char* unit = "") -> Design& {
        Design& d = plain(id);
        d.curve = tag;
        d.curveMin = min;
        d.curveMax = max;
        d.unit = unit;
        return d;
    };
    auto stepped = [&](int id, Steps steps, std::vector<std::string> items) -> Design& {
        Design& d = plain(id);
        d.steps = steps;
        d.items = std::move(items);
        return d;
    };
    auto onOff = [&](int id) -> Design& {
        Design& d = plain(id);
        d.steps = Steps::kSwitch;
        d.itemList = "Switch";
        return d;
    };
    const std::string performance = "notsetmodified=\"1\"";
    const std::string trigger = "notsetmodified=\"1\" ignoreonload=\"1\"";
    const std::string automatableTrigger = trigger + " savedinstate=\"1\"";

    namespace P = ParamIds;
    // Continuous controls.
    plain(P::VOLUME);
    curve(P::PORTAMENTO, "linear", 0.0f, 10.0f);
    curve(P::TUNE, "linear", -5.0f, 5.0f);
    plain(P::DETUNE_VOIES);
    plain(P::SPEED_CHORUS);
    plain(P::DEPTH_CHORUS);
    curve(P::DRY_WET_CHORUS, "linear", 0.0f, 100.0f, "%");
    plain(P::SPEED_DELAI_LEFT);
    plain(P::DEPTH_DELAI_LEFT);
    plain(P::SPEED_DELAI_RIGHT);
    plain(P::DEPTH_DELAI_RIGHT);
    curve(P::DRY_WET_DELAI, "linear", 0.0f, 100.0f, "%");
    Design& bend = curve(P::PITCH_WHEEL_CONTROL, "linear", -1.0f, 1.0f);
    bend.name = "VST3_PitchBend";
    bend.attributes = performance;
    Design& wheel = plain(P::MODULATION_WHEEL_CONTROL);
    wheel.name = "VST3_CtrlModWheel";
    wheel.attributes = performance;
    Design& pedal = plain(P::FOOT_WHEEL_CONTROL);
    pedal.name = "VST3_CtrlExpression";
    pedal.attributes = performance;
    for (int id = P::MIXE_MODULATION; id <= P::LEVEL_OSC3; ++id)
        plain(id);
    for (int id = P::WIDTH_OSC1; id <= P::WIDTH_OSC3; ++id)
        plain(id).attributes = "enginelistener=\"1\"";  // reset by a change of wave
    plain(P::LEVEL_NOISE);
    plain(P::LEVEL_EXT);
    // The cutoff curve 50.093544 * 19.986359^(2x) - 10.093544 Hz is this exponential one.
    curve(P::CUT_OFF, "Exp(5.9901)", 40.0f, 20000.0f, "Hz");
    curve(P::EMPHASIS, "linear", 0.0f, 10.0f);
    curve(P::AMOUNT, "linear", 0.0f, 100.0f, "%");
    plain(P::TEMPS_ATTAQUE_VCF);
    plain(P::TEMPS_DECAY_VCF);
    curve(P::LEVEL_SUSTAIN_VCF, "linear", 0.0f, 10.0f);
    plain(P::TEMPS_ATTAQUE_VCA);
    plain(P::TEMPS_DECAY_VCA);
    curve(P::LEVEL_SUSTAIN_VCA, "linear", 0.0f, 10.0f);
    for (int id = P::LFO_RATE; id <= P::FORMANT_Q; ++id)
        plain(id);

    // Switches, modes and further controls.
    onOff(P::ON_GLIDE);
    onOff(P::ON_RELEASE);
    onOff(P::PEDAL_GLIDE);
    onOff(P::PEDAL_RELEASE);
    onOff(P::ON_A440).display = "A440";
    stepped(P::ARP_MODE, Steps::kFifths,
            {"Key Match", "Random", "Backward-Forward", "Decreasing", "Increasing"});
    plain(P::ARP_SPEED);
    onOff(P::ARP_SYNC);
    stepped(P::ARP_HOLD, Steps::kThirds, {"Off", "Legato", "On"});
    stepped(P::ARP_OCTAVE, Steps::kFifths,
            {"1 Octave", "2 Octaves", "3 Octaves", "4 Octaves", "5 Octaves"});
    onOff(P::ARP_PLAY);
    stepped(P::ARP_REPEAT, Steps::kFifths, {"1", "2", "3", "4", "5"});
    onOff(P::ON_CHORUS);
    stepped(P::TYPE_CHORUS, Steps::kThirds, {"I", "II", "III"});
    onOff(P::ON_DELAI);
    onOff(P::SYNC_DELAI);
    curve(P::PITCH_BEND_COARSE, "linear", 0.0f, 12.0f, "semitones");
    onOff(P::PITCH_BEND_ACTIF).display = "PitchBend On";
    onOff(P::TRAPPE_MODUL).display = "Modulation Routes On";
    const std::vector<std::string> ranges = {"Low", "32'", "16'", "8'", "4'", "2'"};
    stepped(P::RANGE_OSC1, Steps::kSixths, ranges);
    stepped(P::RANGE_OSC2, Steps::kSixths, ranges);
    stepped(P::RANGE_OSC3, Steps::kSevenths, {"LowMono", "Low", "32'", "16'", "8'", "4'", "2'"});
    const std::vector<std::string> waves = {"Triangular", "Saw-Triangular",   "Sawtooth",
                                            "Square",     "Wide Rectangular", "Narrow Rectangular"};
    stepped(P::WAVE_OSC1, Steps::kSixths, waves);
    stepped(P::WAVE_OSC2, Steps::kSixths, waves);
    stepped(P::WAVE_OSC3, Steps::kSixths,
            {"Triangular", "Inverted Saw", "Sawtooth", "Square", "Wide Rectangular",
             "Narrow Rectangular"});
    curve(P::ACCORD_OSC2, "linear", -12.0f, 12.0f, "semitones");
    curve(P::ACCORD_OSC3, "linear", -12.0f, 12.0f, "semitones");
    for (int id = P::KEYB_OSC3; id <= P::ON_NOISE; ++id)
        onOff(id);
    stepped(P::ON_EXT, Steps::kThirds, {"Off", "Out", "On"});
    stepped(P::ON_ROSE, Steps::kSwitch, {"White", "Pink"});
    onOff(P::MODUL_FILTRE);
    onOff(P::KEYB_FOLLOW1_ON);
    onOff(P::KEYB_FOLLOW2_ON);
    stepped(P::MODE_ZONE, Steps::kChoice, {"Low Note", "High Note", "Last Note"}).display =
        "Mono Priority";
    stepped(P::MODE_LEGATO, Steps::kThirds, {"Off", "On", "Glide"});
    onOff(P::POLY_ON);
    onOff(P::UNISSON_ON);
    stepped(P::NBR_VOIES, Steps::kVoices, {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"})
        .display = "Voices";
    onOff(P::SOFT_DIST);
    stepped(P::LFO_WAVE, Steps::kLegacyLfoWave,
            std::vector<std::string>(kLfoWaves.begin(), kLfoWaves.end() - 1))
        .display = "Wave Lfo (6 waves)";
    onOff(P::LFO_SYNC);
    onOff(P::KEYB_OSC2);
    for (int id = P::FORMANT_A_X; id <= P::FORMANT_LFO_RATE; ++id)
        plain(id);
    onOff(P::FORMANT_LFO_ON);
    stepped(P::LFO_WAVE_EXT, Steps::kSevenths, kLfoWaves);
    Design& aftertouch = plain(P::AFTERTOUCH_CONTROL);
    aftertouch.name = "VST3_AfterTouch";
    aftertouch.attributes = performance;
    Design& allNotesOff = plain(P::ALL_NOTES_OFF);
    allNotesOff.name = "VST3_CtrlAllNotesOff";
    allNotesOff.attributes = trigger;
    Design& panic = stepped(P::PANIC, Steps::kExactlyOne, {"Off", "Panic"});
    panic.name = "Panic";
    panic.attributes = automatableTrigger;
    Design& presetLoading = plain(P::PRESET_LOADING);
    presetLoading.group = Group::kInternal;
    presetLoading.name = "PresetLoading";
    presetLoading.attributes = performance;
    for (int curveIndex = 0; curveIndex < 4; ++curveIndex)
    {
        Design& trail = plain(P::COURBE1_REMANENCE + curveIndex);
        trail.group = Group::kInternal;
        trail.display = "Curve Trail #" + std::to_string(curveIndex + 1);
        trail.attributes = trigger;
    }
    Design& record = stepped(P::MOTION_REC_START_STOP, Steps::kExactlyOne, {"Off", "Record"});
    record.display = "Motion Recorder Start";
    record.attributes = automatableTrigger + " enginelistener=\"1\"";
    Design& hold = onOff(P::HOLD_CONTROL);
    hold.name = "VST3_CtrlSustainOnOff";
    hold.attributes = performance;
    stepped(P::ON_FORMANT_FILTER, Steps::kWholeOne, kSwitchItems).display = "Vocal Filter On";
    onOff(P::ON_MOTION_RECORDER).display = "Motion Recorder On";
    designs.back().attributes = "enginelistener=\"1\"";
    for (int route = 0; route < ProgramRecord::kParameterRouteCount; ++route)
    {
        Design& output = plain(P::MODULATION01_OUTPUT + 2 * route);
        output.steps = Steps::kChoice;
        output.itemList = "RouteDestinations";
        output.display = "Output Mod" + std::to_string(route);
        Design& input = plain(P::MODULATION01_INPUT + 2 * route);
        input.steps = Steps::kChoice;
        input.itemList = "RouteSources";
        input.display = "Input Mod" + std::to_string(route);
    }

    // Motion curves.
    for (int c = 0; c < 4; ++c)
    {
        const int base = P::COURBE1_RECORDER + 12 * c;
        const std::string number = " #" + std::to_string(c + 1);
        Design& data = plain(base);
        data.group = Group::kInternal;
        data.display = "Curve Data" + number;
        Design& dest = plain(base + 1);
        dest.steps = Steps::kChoice;
        dest.itemList = "RouteDestinations";
        dest.display = "Curve Destination" + number;
        dest.attributes = "enginelistener=\"1\"";
        curve(base + 2, "linear", -1.0f, 1.0f).display = "Curve Start" + number;
        Design& stop = curve(base + 3, "linear", -1.0f, 1.0f);
        stop.display = "Curve Stop" + number;
        stop.attributes = "enginelistener=\"1\"";
        plain(base + 4).display = "Curve Left" + number;
        plain(base + 5).display = "Curve Right" + number;
        onOff(base + 6).display = "Curve Loop" + number;
        stepped(base + 7, Steps::kChoice, {"Off", "/16", "/12", "/8", "/6", "/4", "/3", "/2"})
            .display = "Curve Quantize" + number;
        plain(base + 8).display = "Read Speed Ratio" + number;
        Design& read = onOff(base + 9);
        read.display = "Curve Read" + number;
        read.attributes = "enginelistener=\"1\"";
        Design& write = onOff(base + 10);
        write.display = "Curve Write" + number;
        write.attributes = "enginelistener=\"1\"";
        plain(base + 11).display = "Modulation Amount" + number;
    }

    Design& tooltip = plain(P::TOOLTIP_TEXT);
    tooltip.group = Group::kInternal;
    tooltip.display = "Tooltip Text";
    tooltip.attributes = trigger;
    // Its value is the id of the parameter whose value text the engine formats: a float, not a
    // normalised value and not a data block.
    Design& tooltipUpdate = plain(P::TOOLTIP_UPDATE);
    tooltipUpdate.group = Group::kInternal;
    tooltipUpdate.display = "Tooltip Update";
    tooltipUpdate.attributes = trigger;

    // The macros, automatable like the engine's controls.
    for (std::size_t m = 0; m < kMacros.size(); ++m)
    {
        const std::string number = std::to_string(m + 1);
        Design& macro = plain(-1);
        macro.name = "Macro" + number;
        macro.display = kMacros[m].display;
        macro.engineName = kDontTransmit;
        // No engine formats it: the host shows it on its knob's scale, 0 to 10.
        macro.curve = "linear";
        macro.curveMin = 0.0f;
        macro.curveMax = 10.0f;
        macro.attributes = "mappable=\"1\" mapping_param=\"Macro" + number +
                           "Target1\" amount_param=\"Macro" + number + "Amount1\" nb_mapping=\"" +
                           std::to_string(kMacroTargets) + "\"";
    }

    // The overload indicator is an output: read-only, so it comes after every automatable one.
    Design& overload = onOff(P::OVERLOAD_ON);
    overload.attributes = "automatable=\"0\" notsetmodified=\"1\" enginelistener=\"1\"";
    return designs;
}

// Internal parameters that are not engine parameters, in front of the engine's internal ones.
std::vector<Design> FrameworkInternals()
{
    std::vector<Design> designs;
    auto add = [&](const char* name, float value, const char* attributes) -> Design& {
        designs.push_back(Design{});
        Design& d = designs.back();
        d.group = Group::kInternal;
        d.name = name;
        d.defaultValue = value;
        d.attributes = attributes;
        d.engineName = kDontTransmit;
        return d;
    };
    const char* const notSaved = "notsetmodified=\"1\"";
    add("PluginEnabled", 1.0f, "savedinpreset=\"0\"");
    add("MIDI Assign", 0.0f, notSaved);
    add("CurrentParamIdSelectedForMidiCCAssignment", -1.0f, notSaved);
    Design& channel = add("MIDI Channel", 0.0f, "savedinpreset=\"0\"");
    channel.items.push_back("All");
    for (int c = 1; c <= 16; ++c)
        channel.items.push_back(std::to_string(c));
    add("ParamIdMidiAssignmentChanged", 0.0f, notSaved).dataSize = 16;
    add("CPU", 0.0f, notSaved);
    return designs;
}

// The well-known internal parameters after the engine's own: preset and state protocol.
std::vector<Design> KnownInternals()
{
    std::vector<Design> designs;
    for (const char* name : {"BuildNumber", "PresetMode", "EngineLoading", "StateSynchronisation"})
    {
        designs.push_back(Design{});
        Design& d = designs.back();
        d.group = Group::kInternal;
        d.name = name;
        d.attributes = "notsetmodified=\"1\"";
        d.engineName = kDontTransmit;
    }
    return designs;
}

// The macros' mapping, depth and name parameters, then the control parameters of the mapping
// user interface.
std::vector<Design> MappingInternals()
{
    std::vector<Design> designs;
    auto add = [&](const std::string& name, float value, const std::string& attributes) -> Design& {
        designs.push_back(Design{});
        Design& d = designs.back();
        d.group = Group::kInternal;
        d.name = name;
        d.defaultValue = value;
        d.attributes = attributes;
        d.engineName = kDontTransmit;
        return d;
    };
    for (std::size_t m = 0; m < kMacros.size(); ++m)
    {
        const std::string macro = "Macro" + std::to_string(m + 1);
        for (std::size_t t = 0; t < kMacroTargets; ++t)
        {
            const std::string number = std::to_string(t + 1);
            add(macro + "Target" + number, 0.0f, "is_mapping_param=\"1\"").dataSize = 4;
            add(macro + "Amount" + number, kMacros[m].depths[t], "is_mapping_amount_param=\"1\"");
        }
        add(macro + "Name", 0.0f, "is_macro_name_param=\"1\"").dataSize = 32;
    }
    const std::string control = "notsetmodified=\"1\" transmittedtoprocessor=\"0\"";
    add("MapAssignModeOn", 0.0f, control);
    add("MapControllerTab", 0.0f, control);
    Design& edited = add("Macro Edited", 0.0f, control);
    edited.items.push_back("None");
    for (std::size_t m = 0; m < kMacros.size(); ++m)
        edited.items.push_back("Macro " + std::to_string(m + 1));
    Design& assign = add("MacroAssignIndex", 0.0f, control);
    assign.items.push_back("Off");
    for (std::size_t t = 0; t < kMacroTargets; ++t)
        assign.items.push_back("Target " + std::to_string(t + 1));
    add("CurrentMapAssignTargetParamId", -1.0f, control);
    return designs;
}

// The item texts of a discrete design.
const std::vector<std::string>& ItemsOf(const Design& inDesign)
{
    if (inDesign.itemList == "Switch")
        return kSwitchItems;
    if (inDesign.itemList == "RouteDestinations")
        return kRouteDestinations;
    if (inDesign.itemList == "RouteSources")
        return kRouteSources;
    return inDesign.items;
}

[[noreturn]] void Fail(const std::string& inMessage)
{
    std::cerr << inMessage << "\n";
    std::exit(2);
}

// The interface size, after every other parameter so that no id moves: one item per
// resolution of the skin, kept in the preferences. The largest is the default, so that the
// first editor opens at the largest size the screen holds (FitToScreen keeps it when it fits).
Design SizeDesign()
{
    Design d;
    d.group = Group::kInternal;
    d.name = "Size";
    d.items = {"1x", "2x"};
    d.defaultItem = 1;
    d.attributes = "savedinpreffile=\"1\" transmittedtoprocessor=\"0\"";
    d.engineName = kDontTransmit;
    return d;
}

// A control the user sets on the panel: a continuous host parameter that is saved with the
// sound (not a performance control, a trigger or an output). A double-click on its knob or
// fader resets it to its default, the start-up sound's value.
bool Resetable(const Design& inDesign, bool inDiscreteOrData)
{
    return inDesign.group == Group::kVst && !inDiscreteOrData &&
           inDesign.attributes.find("notsetmodified") == std::string::npos;
}

class Writer
{
public:
    // `inStartup`: the start-up sound's values by parameter name, as the factory source writes
    // them.
    explicit Writer(std::map<std::string, std::string> inStartup) : mStartup(std::move(inStartup))
    {
        mTable.Build();
        mProgram.LoadDefaults();
        mProgram.ResolveLfoWaveExt();
    }

    std::string Write()
    {
        mOut << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             << "<!-- Processor contents of Tarnix3: the engine library, the host parameters and "
                "the internal parameters.\n"
             << "     Written by ProductContentsWriter (tests/tools) from the engine's parameter "
                "table and factory program:\n"
             << "     regenerate it with scripts/write-product-contents.sh rather than editing it. "
                "-->\n"
             << "<rootnode version=\"3.0.0\">\n"
             << "  <processor instance=\"" << kInstance
             << "\" libname=\"tarnixProcessor\" libpath=\"x86\" libpath64=\"x86_64-linux\"/>\n";
        WriteItemList("Switch", kSwitchItems);
        WriteItemList("RouteDestinations", kRouteDestinations);
        WriteItemList("RouteSources", kRouteSources);

        const std::vector<Design> designs = Designs();
        mOut << "  <vst>\n";
        int id = 0;
        for (const Design& d : designs)
            if (d.group == Group::kVst)
                WriteParam(d, id++);
        mOut << "  </vst>\n  <internal>\n";
        id = 0;
        for (const Design& d : FrameworkInternals())
            WriteParam(d, id++);
        for (const Design& d : designs)
            if (d.group == Group::kInternal)
                WriteParam(d, id++);
        for (const Design& d : KnownInternals())
            WriteParam(d, id++);
        for (const Design& d : MappingInternals())
            WriteParam(d, id++);
        for (const auto& [name, text] : mStartup)
            if (mUsedStartup.count(name) == 0)
                Fail("the start-up sound sets " + name + ", which is no float parameter");
        // The keyboard display: KeyboardNote1 .. KeyboardNote128, one per MIDI note.
        mOut << "    <block name=\"KeyboardNote\" paramid=\"" << id
             << "\" nbblock=\"128\" underscore=\"0\">\n"
             << "      <param name=\"\" paramid=\"0\" processor_instance=\"" << kInstance
             << "\" processor_paramname=\"" << kDontTransmit
             << "\" defaultvalnorm=\"0\" notsetmodified=\"1\"/>\n"
             << "    </block>\n";
        WriteParam(SizeDesign(), id + 128);
        mOut << "  </internal>\n</rootnode>\n";
        return mOut.str();
    }

private:
    void WriteItemList(const char* name, const std::vector<std::string>& items)
    {
        mOut << "  <item_list name=\"" << name << "\">\n";
        for (const std::string& item : items)
            mOut << "    <item text=\"" << Escape(item) << "\"/>\n";
        mOut << "  </item_list>\n";
    }

    // The start-up sound's value of a parameter, if it sets one.
    const std::string* StartupText(const std::string& inName)
    {
        const auto found = mStartup.find(inName);
        if (found == mStartup.end())
            return nullptr;
        mUsedStartup.insert(inName);
        return &found->second;
    }

    // " default_item=..." of a discrete parameter whose factory program step is `inStep`.
    void WriteDefaultItem(const Design& inDesign, const std::string& inName, int inStep)
    {
        const std::vector<std::string>& items = ItemsOf(inDesign);
        int item = inStep;
        if (const std::string* text = StartupText(inName))
        {
            const auto found = std::find(items.begin(), items.end(), *text);
            if (found == items.end())
                Fail("the start-up sound gives " + inName + " the unknown item " + *text);
            item = static_cast<int>(found - items.begin());
        }
        mOut << " default_item=\"" << item << "\"";
        if (item != inStep && items.size() > 1)
            mOut << " absentvalnorm=\""
                 << FloatText(static_cast<float>(inStep) / static_cast<float>(items.size() - 1))
                 << "\"";
    }

    // " defaultvalnorm=..." of a float parameter whose factory program value is `inValue`.
    void WriteDefaultValue(const std::string& inName, float inValue)
    {
        float value = inValue;
        if (const std::string* text = StartupText(inName))
        {
            char* end = nullptr;
            value = std::strtof(text->c_str(), &end);
            if (end == text->c_str() || *end != '\0' || !(value >= 0.0f && value <= 1.0f))
                Fail("the start-up sound gives " + inName + " the knob position " + *text);
        }
        mOut << " defaultvalnorm=\"" << FloatText(value) << "\"";
        if (value != inValue)
            mOut << " absentvalnorm=\"" << FloatText(inValue) << "\"";
    }

    void WriteParam(const Design& d, int paramId)
    {
        const EngineParamDescriptor* row = d.id >= 0 ? mTable.Find(d.id) : nullptr;
        if (d.id >= 0 && row == nullptr)
            Fail("no engine parameter " + std::to_string(d.id));
        std::string engineName = d.engineName;
        if (row != nullptr)
        {
            char hostName[ParamDescriptorMap::kTextSize] = {};
            mTable.GetNameById(d.id, hostName);
            engineName = hostName;
        }
        const std::string name = !d.name.empty() ? d.name : row->name;
        std::string display = !d.display.empty()                   ? d.display
                              : row != nullptr && row->displayName ? Trim(row->displayName)
                                                                   : "";
        if (display.empty())
            display = name;

        mOut << "    <param paramid=\"" << paramId << "\" name=\"" << Escape(name)
             << "\" display_name=\"" << Escape(display) << "\" processor_instance=\"" << kInstance
             << "\" processor_paramname=\"" << Escape(engineName) << "\"";

        const bool isData = row != nullptr && row->isData && d.id != ParamIds::TOOLTIP_UPDATE;
        const bool discrete = !d.items.empty() || !d.itemList.empty();
        if (isData || d.dataSize >= 0)
        {
            mOut << " datasize=\"" << (isData ? ParamDescriptorMap::DataSize(d.id) : d.dataSize)
                 << "\"";
        }
        else if (discrete)
        {
            float stored = 0.0f;
            mTable.ReadValue(d.id, mProgram.Bytes(), &stored);
            WriteDefaultItem(d, name, row != nullptr ? StepOf(d.steps, stored) : d.defaultItem);
        }
        else
        {
            float value = d.defaultValue;
            if (row != nullptr)
            {
                float stored = 0.0f;
                mTable.ReadValue(d.id, mProgram.Bytes(), &stored);
                value = mTable.Normalize(d.id, stored);
            }
            WriteDefaultValue(name, value);
        }
        if (Resetable(d, discrete || isData || d.dataSize >= 0))
            mOut << " resetable=\"1\"";
        if (!d.unit.empty())
            mOut << " unit=\"" << Escape(d.unit) << "\"";
        if (!d.curve.empty())
            mOut << " mapping=\"" << d.curve << "\" mapping-min=\"" << FloatText(d.curveMin)
                 << "\" mapping-max=\"" << FloatText(d.curveMax) << "\"";
        if (!d.attributes.empty())
            mOut << " " << d.attributes;
        if (!discrete || isData)
        {
            mOut << "/>\n";
            return;
        }
        mOut << ">\n";
        if (!d.itemList.empty())
            mOut << "      <item_list name=\"" << d.itemList << "\"/>\n";
        for (const std::string& item : d.items)
            mOut << "      <item text=\"" << Escape(item) << "\"/>\n";
        mOut << "    </param>\n";
    }

    ParamDescriptorMap mTable;
    ProgramRecord mProgram;
    std::map<std::string, std::string> mStartup;
    std::set<std::string> mUsedStartup;
    std::ostringstream mOut;
};

// The values of the factory pack's first preset, the sound an instance starts with.
std::map<std::string, std::string> ReadStartupSound(const std::string& inFactorySource)
{
    try
    {
        const Meridane::JuceMeridaneLib::FactoryPackSource pack =
            Meridane::JuceMeridaneLib::ReadFactoryPackSource(inFactorySource);
        std::map<std::string, std::string> values;
        for (const Meridane::JuceMeridaneLib::FactoryValue& value : pack.mPresets.front().mValues)
            values[value.mParam] = value.mText;
        return values;
    }
    catch (const std::exception& error)
    {
        Fail(std::string("the factory source does not read: ") + error.what());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 4 && std::string(argv[1]) == "--check";
    if (argc != 3 && !check)
    {
        std::cerr << "usage: " << argv[0] << " [--check] <file> <factory source folder>\n";
        return 2;
    }
    const std::string path = argv[argc - 2];
    const std::string text = Writer(ReadStartupSound(argv[argc - 1])).Write();
    if (check)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream current;
        current << file.rdbuf();
        if (current.str() == text)
            return 0;
        std::cerr << path << " is not what ProductContentsWriter writes: run "
                  << "scripts/write-product-contents.sh\n";
        return 1;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return file ? 0 : 1;
}
