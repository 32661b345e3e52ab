#pragma once
// The AAX-style plug-in interface as the wrapper uses it: result codes, type ids, the indices of
// the algorithm context's fields, property ids, stem formats and MIDI node types.
//
// This folder is our own stand-in for the platform's SDK, written from what the wrapper uses
// of it; only the values the wrapper and its host speak are named. Every call between a host
// and the wrapper goes through the abstract classes of this folder, so a host never links the
// wrapper's copy of their base classes.

#include <cstdint>

namespace Aax {

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
using AAX_CFieldIndex = int32_t;
using AAX_CParamID = const char*;
using AAX_CPropertyValue = int32_t;

constexpr AAX_Result AAX_SUCCESS = 0;
constexpr AAX_Result AAX_ERROR_NULL_OBJECT = -20004;
// A chunk's data does not fit the size given: the host asks for the size again.
constexpr AAX_Result AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008;
// The plug-in failed inside the call (it threw); the call did not complete.
constexpr AAX_Result AAX_ERROR_UNKNOWN_EXCEPTION = -20046;

// Four characters as one 32-bit code, the first in the most significant byte.
constexpr AAX_CTypeID FourCharCode(char a, char b, char c, char d)
{
    return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(c)) << 8) |
           static_cast<AAX_CTypeID>(static_cast<unsigned char>(d));
}

// The field index of a member of an algorithm context whose fields are all pointers.
#define AAX_FIELD_INDEX(ContextType, member) \
    static_cast<::Aax::AAX_CFieldIndex>(offsetof(ContextType, member) / sizeof(void*))

// Property ids of a process procedure's property map (those the wrapper sets).
enum AAX_EProperty : int32_t
{
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_LatencyContribution = 58,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_UsesClientGUI = 151,
};

// Stem formats: the channel count in the low half.
constexpr int32_t AAX_eStemFormat_Mono = 0x10001;
constexpr int32_t AAX_eStemFormat_Stereo = 0x10002;

// Effect categories (a mask).
constexpr uint32_t AAX_ePlugInCategory_SWGenerators = 0x800;

// MIDI node types.
enum AAX_EMIDINodeType : int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Global = 2,
    AAX_eMIDINodeType_Transport = 3,
};

// Data-in port types.
constexpr int32_t AAX_eDataInPortType_Unbuffered = 1;

// Create procedure ids.
enum AAX_EProcPtrID : int32_t
{
    kAAX_ProcPtrID_Create_EffectParameters = 0,
    kAAX_ProcPtrID_Create_EffectGUI = 1,
};

// Sources of a parameter update.
enum AAX_EUpdateSource : int32_t
{
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
    AAX_eUpdateSource_Delay = 3,
};

// Parameter value types.
enum AAX_EParameterType : int32_t
{
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1,
};

// The id of the master bypass parameter that hosts drive.
constexpr const char* kAAX_ParamID_MasterBypass = "MasterBypassID";

// A point of a view: vertical first.
struct AAX_Point
{
    float vert = 0.0f;
    float horz = 0.0f;
};

// Platform kinds of a view container's native view.
enum AAX_EViewContainer_Type : int32_t
{
    AAX_eViewContainer_Type_NULL = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_UIView = 2,
    AAX_eViewContainer_Type_HWND = 3,
    AAX_eViewContainer_Type_X11 = 4,  // an X11 window id, carried as a pointer-sized value
};

}  // namespace Aax
