#pragma once
// The VST 2.4 binary interface as the plug-in's VST2 entry needs it: the effect record a host
// receives from VSTPluginMain, the host callback, the opcodes both sides use, the MIDI event
// records and the host's time information.
//
// The VST 2.4 SDK is not part of this tree; this header is the plug-in's own description of
// the interface, written down from what the VST2 entry and the NKS exchange use and what hosts
// pass. Only the parts the plug-in speaks are named. Every record's layout is pinned below for
// 64-bit Linux, where hosts and plug-ins exchange them as plain C structures.
//
// The effect record completes the opaque `Meridane::Vst2EffectRecord` through which the NKS
// notifier of the engine interface reaches the host, and the host callback is the notifier's
// `Meridane::Vst2HostCallback`, so one record and one callback serve both.

#include "engine/interface/NKSHostNotifier.h"

#include <cstddef>
#include <cstdint>

namespace Meridane {

// The effect record (a host's `AEffect`).
struct Vst2EffectRecord
{
    using DispatcherProc = intptr_t (*)(Vst2EffectRecord* effect, int32_t opcode, int32_t index,
                                        intptr_t value, void* ptr, float opt);
    using ProcessProc = void (*)(Vst2EffectRecord* effect, float** inputs, float** outputs,
                                 int32_t sampleFrames);
    using ProcessDoubleProc = void (*)(Vst2EffectRecord* effect, double** inputs, double** outputs,
                                       int32_t sampleFrames);
    using SetParameterProc = void (*)(Vst2EffectRecord* effect, int32_t index, float value);
    using GetParameterProc = float (*)(Vst2EffectRecord* effect, int32_t index);

    int32_t magic;              // kEffectMagic
    DispatcherProc dispatcher;  // every opcode of Vst2::AEffectOpcodes
    ProcessProc process;        // accumulating process (old hosts)
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;      // audio input channels
    int32_t numOutputs;     // audio output channels
    int32_t flags;          // Vst2::VstAEffectFlags
    intptr_t resvd1;        // reserved for the host, 0
    intptr_t resvd2;        // reserved for the host, 0
    int32_t initialDelay;   // latency in samples
    int32_t realQualities;  // unused, 0
    int32_t offQualities;   // unused, 0
    float ioRatio;          // unused, 1
    void* object;           // the plug-in's effect object
    void* user;             // free for the host
    int32_t uniqueID;       // the four-character plug-in id
    int32_t version;        // the plug-in's version
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];  // reserved, 0
};

}  // namespace Meridane

namespace Vst2 {

using AEffect = Meridane::Vst2EffectRecord;
using audioMasterCallback = Meridane::Vst2HostCallback;

// Four characters as one 32-bit code, the first in the most significant byte.
constexpr int32_t FourCharCode(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr int32_t kEffectMagic = FourCharCode('V', 's', 't', 'P');
constexpr int32_t kVstVersion = 2400;

// Text buffer sizes the host provides, terminator included.
constexpr int32_t kVstMaxProgNameLen = 24;
constexpr int32_t kVstMaxParamStrLen = 8;
constexpr int32_t kVstExtMaxParamStrLen = 32;  // what hosts give for parameter names in practice
constexpr int32_t kVstMaxVendorStrLen = 64;
constexpr int32_t kVstMaxProductStrLen = 64;
constexpr int32_t kVstMaxEffectNameLen = 32;

// Host to plug-in, through the record's dispatcher.
enum AEffectOpcodes : int32_t
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetPlugCategory = 35,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Plug-in to host, through the host callback.
enum AudioMasterOpcodes : int32_t
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterIdle = 3,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

enum VstAEffectFlags : int32_t
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

enum VstPlugCategory : int32_t
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

enum VstProcessPrecision : int32_t
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1,
};

// The answers of a capability query.
constexpr intptr_t kCanDoYes = 1;
constexpr intptr_t kCanDoNo = -1;
constexpr intptr_t kCanDoDontKnow = 0;

// --- Events (effProcessEvents) -----------------------------------------------------------------

enum VstEventTypes : int32_t
{
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// The common head of every event.
struct VstEvent
{
    int32_t type;
    int32_t byteSize;     // of the record after these two fields
    int32_t deltaFrames;  // offset in the coming block
    int32_t flags;
    char data[16];
};

struct VstMidiEvent
{
    int32_t type;  // kVstMidiType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];  // status, data 1, data 2, 0
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// A host's list of events for the next block. `events` really holds `numEvents` pointers.
struct VstEvents
{
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

// --- Editor ---------------------------------------------------------------------------------

// The editor's rectangle (effEditGetRect), in pixels.
struct ERect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// --- Time information (audioMasterGetTime) ---------------------------------------------------

enum VstTimeInfoFlags : int32_t
{
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
};

struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

// --- Layouts as hosts read them on 64-bit Linux --------------------------------------------------
static_assert(sizeof(void*) == 8, "the VST2 layouts below are those of 64-bit hosts");
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(offsetof(AEffect, flags) == 56, "AEffect layout");
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect layout");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect layout");
static_assert(offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect layout");
static_assert(sizeof(AEffect) == 192, "AEffect layout");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent layout");
static_assert(sizeof(VstEvent) == 32, "VstEvent layout");
static_assert(offsetof(VstEvents, events) == 16, "VstEvents layout");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo layout");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");

}  // namespace Vst2
