#pragma once
// The wrapper's product constants and the layout of its algorithm context: what an AAX-style
// host learns at registration and what every render call carries.

#include "ambrel/AaxStandIn/AaxMidi.h"
#include "ambrel/AaxStandIn/AaxTypes.h"

#include <cstddef>
#include <cstdint>

namespace Ambrel {

inline constexpr const char* kAaxBundleId = "com.meridane.aax.Tarnix-3";
inline constexpr const char* kPluginType = "vst3";
inline constexpr const char* kGitRevision = TARNIX_GIT_REVISION;
inline constexpr const char* kProductName = "Tarnix3";
inline constexpr const char* kWrapperVersion = "1.1.4";
inline constexpr const char* kMakerName = "Meridane";
// The wrapped plug-in's file name without extension.
inline constexpr const char* kVstPluginName = kProductName;
// The host name the wrapper gives the plug-in.
inline constexpr const char* kWrapperHostName = "Meridane AAX Wrapper";

inline constexpr Aax::AAX_CTypeID kMakerCode = Aax::FourCharCode('M', 'e', 'r', 'i');
// The product code: the plug-in's expected unique id and the wrapper's chunk id.
inline constexpr Aax::AAX_CTypeID kProductCode = Aax::FourCharCode('T', 'R', 'X', '3');

// Channels of the context's audio fields: the stereo input stem; the main stereo output and
// 16 stereo auxiliary stems.
inline constexpr int32_t kInputChannels = 2;
inline constexpr int32_t kAuxOutputStems = 16;
inline constexpr int32_t kOutputChannels = 2 + 2 * kAuxOutputStems;

class Ambrel_Parameters;

// The wrapped plug-in's type in this build of the library: "vst3" (Ambrel.so) or "vst"
// (AmbrelVst2.so, which hosts the bundle library's VST2 entry).
const char* WrapperPluginType();

// One instance's algorithm context for one render call: every field is a pointer.
struct SAmbrelContext
{
    int32_t* mBypass;                        // 0: data-in port, non-zero = bypassed
    float* mSampleRate;                      // 1
    Aax::AAX_IMIDINode* mMidiInput;          // 2: local input
    Aax::AAX_IMIDINode* mMidiOutput;         // 3: local output
    Aax::AAX_IMIDINode* mTransport;          // 4: transport
    float** mInputs;                         // 5: kInputChannels pointers
    float** mOutputs;                        // 6: kOutputChannels pointers
    int32_t* mBufferLength;                  // 7: frames of the block
    Ambrel_Parameters* const* mPrivateData;  // 8: 8 bytes written by ResetFieldData
};

enum EContextField : Aax::AAX_CFieldIndex
{
    kFieldBypass = AAX_FIELD_INDEX(SAmbrelContext, mBypass),
    kFieldSampleRate = AAX_FIELD_INDEX(SAmbrelContext, mSampleRate),
    kFieldMidiInput = AAX_FIELD_INDEX(SAmbrelContext, mMidiInput),
    kFieldMidiOutput = AAX_FIELD_INDEX(SAmbrelContext, mMidiOutput),
    kFieldTransport = AAX_FIELD_INDEX(SAmbrelContext, mTransport),
    kFieldInputs = AAX_FIELD_INDEX(SAmbrelContext, mInputs),
    kFieldOutputs = AAX_FIELD_INDEX(SAmbrelContext, mOutputs),
    kFieldBufferLength = AAX_FIELD_INDEX(SAmbrelContext, mBufferLength),
    kFieldPrivateData = AAX_FIELD_INDEX(SAmbrelContext, mPrivateData),
};
static_assert(kFieldPrivateData == 8, "nine context fields");

}  // namespace Ambrel
