#pragma once
// InstrumentParamDesc: every parameter descriptor of one instrument (one processor contents
// XML): the VST (host) list and the internal list in position order, lookups by name and by
// bound engine parameter id, the table of VST3 reserved MIDI controllers, the MIDI CC helper
// range, the engine listeners and the file's versions.
//
// Descriptor indexes: a VST parameter is its position in the VST list, an internal parameter
// its position in the internal list with bit 31 set (see ParamIds.h).
//
// Owned by InstrumentParamDescArray and never copied. Filled once by the contents loader
// (under the file loader's lock), bound when an engine processor is placed in a slot, then
// only read, from the message and the audio thread, without locks. The description is shared
// by every instance of the process: binding it again with the same engine ids (each new
// instance does) writes nothing, so instances that already run keep reading it safely. Failed lookups log an error
// and return the empty descriptor or false; nothing here throws except the assertion of
// GetFirstMIDICCHelperVstIndex.

#include "wrapperlib/Params/ParameterDescriptor.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Meridane {
namespace WrapperLib {

// The MIDI CC helper parameters: 16 channels x 130 controllers (0-127, 128 aftertouch, 129
// pitch bend); the helper of channel c and controller n is at the first helper + c * 130 + n.
constexpr uint32_t kNbMidiCCHelpers = 16 * 130;
constexpr uint32_t kNoMidiCCHelper = 0xFFFFFFFFu;

// True when inVstPosition is one of the kNbMidiCCHelpers positions from inFirstHelper.
bool IsMIDICCHelperIndex(uint32_t inFirstHelper, uint32_t inVstPosition);

// (major << 16) | (minor << 8) | patch, each masked to 8 bits.
uint32_t MakeVersionNumber(uint32_t inMajor, uint32_t inMinor, uint32_t inPatch);

class InstrumentParamDesc
{
public:
    InstrumentParamDesc();
    InstrumentParamDesc(const InstrumentParamDesc&) = delete;
    InstrumentParamDesc& operator=(const InstrumentParamDesc&) = delete;

    // Appends a copy to the VST list and maps its name to its position (a later descriptor of
    // the same name, VST or internal, takes the name over). The first descriptor added as a
    // MIDI CC helper fixes the first helper position.
    void AddVstDescriptor(const ParameterDescriptor& inDescriptor, bool inIsMidiCCHelper);
    // Appends a copy to the internal list and maps its name to its internal index.
    void AddInternalDescriptor(const ParameterDescriptor& inDescriptor);

    // Makes room for that many more VST and internal descriptors (the contents loader knows
    // the counts before it adds them).
    void ReserveDescriptors(uint32_t inMoreVst, uint32_t inMoreInternal);

    // Maps a VST3 reserved controller (0-127, 128 aftertouch, 129 pitch bend) to the parameter
    // named inName, and makes that VST parameter neither automatable nor MIDI-assignable. An
    // unknown name changes nothing.
    void SetVstReservedParam(const std::string& inName, int32_t inController);
    // 0 with the VST position when the controller is mapped; otherwise 1, logged at info.
    int32_t GetVstReservedParam(int32_t inController, uint32_t& outVstPosition) const;

    // The descriptor of a descriptor index; the empty descriptor (logged) when out of range.
    const ParameterDescriptor& GetDescriptor(uint32_t inDescriptorIndex) const;
    bool GetParamIndexByName(const std::string& inName, uint32_t& outDescriptorIndex) const;

    // Binds a descriptor to an engine parameter id; false (logged) when out of range. Binding
    // an engine id again leaves the later descriptor in the engine-id lookup.
    bool SetDescriptorPlugInsBinding(uint32_t inDescriptorIndex, int32_t inEngineParamId);
    bool GetParamIdFromEngineId(uint32_t inEngineParamId, uint32_t& outDescriptorIndex) const;

    void AddEngineListener(uint32_t inDescriptorIndex);
    const std::set<int32_t>& GetEngineListenerParams() const { return mEngineListenerParams; }

    uint32_t GetNbVstParams() const { return static_cast<uint32_t>(mVstParamDescriptors.size()); }
    uint32_t GetNbInternalParams() const
    {
        return static_cast<uint32_t>(mInternalParamDescriptors.size());
    }

    // The VST position of the first MIDI CC helper. Without helpers this fails the framework
    // assertion (category "internal"), which may throw std::logic_error; when it returns, the
    // result is kNoMidiCCHelper.
    uint32_t GetFirstMIDICCHelperVstIndex() const;
    // The first helper + n - 1, or -1 without helpers: n = 1 is the first helper, n = 0 the VST
    // parameter just before them (the program change).
    int32_t GetMIDICCHelperVstIndex(uint32_t inN) const;

    void SetVersion(uint8_t inMajor, uint8_t inMinor, uint8_t inPatch);
    // MakeVersionNumber of the three bytes; 0xFFFFFF before SetVersion.
    uint32_t GetVersion() const;
    void GetVersion(uint8_t& outMajor, uint8_t& outMinor, uint8_t& outPatch) const;

    void SetInstrumentVersionGenerated(const std::string& inText);
    std::string GetInstrumentVersionGenerated() const { return mInstrumentVersionGenerated; }

    // Makes every VST parameter non-MIDI-assignable (instruments loaded into an extra slot).
    void ClearDescriptorFlags();

private:
    std::vector<ParameterDescriptor> mVstParamDescriptors;
    std::map<int32_t, uint32_t> mVstReservedParams;
    std::vector<ParameterDescriptor> mInternalParamDescriptors;
    std::set<int32_t> mEngineListenerParams;
    std::string mInstrumentVersionGenerated;
    ParameterDescriptor mEmptyDescriptor;
    uint32_t mFirstMIDIHelper = kNoMidiCCHelper;
    uint8_t mVersion[3] = {255, 255, 255};
    std::map<std::string, uint32_t> mParamIndexByName;
    std::map<uint32_t, uint32_t> mParamIndexByEngineId;
};

}  // namespace WrapperLib
}  // namespace Meridane
