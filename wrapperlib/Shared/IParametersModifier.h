#pragma once
// IParametersModifier: the base that the audio processor and the edit controller share, so that
// framework code working on either side (engine slots, process data exchange, presets) reads
// and writes parameter values without knowing which side it holds.
//
// Besides the four value operations, which each side implements, it carries what both sides
// need alike:
// - the owner's slot-aware parameter description (an InstrumentParamDescProxy);
// - per slot, the ids of the well-known internal parameters (kKnownInternalParamNames), so
//   that code asks for "the StateSynchronisation parameter of slot 0" by key;
// - the values of the state-synchronisation steps, which both sides must spell alike;
// - the host application's name;
// - what both sides do alike at start-up and around their states: the preset-player
//   product's resources folders, the initial preset file, the debug dump of a state.
//
// Parameter ids are slot-qualified (ParamIds.h): read as a signed number an id is negative
// exactly when it names an internal parameter.
//
// Threads: construction, BuildKnownInternalParamIds, GetHostApplicationName and the start-up
// and state services run on the message thread. GetKnownInternalParamId, GetParamFloatValue
// and IsInitialized are also called from the audio thread: the id table is sized at
// construction and each entry is one atomic 32-bit value, rewritten only while a slot's
// description is (re)loaded.

#include "wrapperlib/Constants/ParamNames.h"
#include "wrapperlib/Params/InstrumentParamDesc.h"
#include "wrapperlib/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/Params/ParameterDescriptor.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Steinberg {
class FUnknown;
}

namespace Meridane {
namespace JuceMeridaneLib {
struct PresetData;
}
}  // namespace Meridane

namespace Meridane {
namespace WrapperLib {

// Keys of kKnownInternalParamNames that framework code asks for by name.
enum KnownInternalParamKey : uint32_t
{
    kKeyKeyboardNote1 = 0,
    kKeyNoteColor1 = 1,
    kKeySlotChoice1 = 2,
    kKeyPresetLoading = 4,
    kKeyBuildNumber = 5,
    kKeyPresetMode = 6,
    kKeyEngineLoading = 7,
    kKeyStateSynchronisation = 8,
    kKeySize = 9,
    kKeyMapAssignModeOn = 10,
    kKeyMidiController = 12,
    kKeyMacroAssignIndex = 14,
    kKeyCurrentMapAssignTargetParamId = 15,
    kKeyFirstPlayableNote = 16,
    kKeySelectPresetTimeout = 17,
    kKeyBrowsePreset = 18,
    kKeyValidatePreset = 19,
    kKeyBrowseFilter = 20,
    kKeyValidateFilter = 21,
    kKeyHardwareDisplay = 22,
    kKeySelectMultiFilter = 23,
    kKeyClearFilters = 24,
    kKeySplitMode = 25,
    kKeySplitPoint = 26,
    kKeyBassOnOff = 27,
    kKeyGreyKeys = 28,
    kKeyLowerSplit = 29,
    kKeyUpperSplit = 30,
    kKeyMidiMode = 31,
};

class IParametersModifier
{
public:
    // Both owners use this many engine slots.
    static constexpr uint32_t kDefaultNbSlots = 3;

    // Not initialised, a proxy of inNbSlots slots, every well-known id -1.
    explicit IParametersModifier(uint32_t inNbSlots);
    virtual ~IParametersModifier();
    IParametersModifier(const IParametersModifier&) = delete;
    IParametersModifier& operator=(const IParametersModifier&) = delete;

    // --- Implemented by the processor and the controller --------------------------------------
    // The normalised value of a host-visible parameter; -1.0 for an id that names none.
    virtual float GetVstParameterValue(int32_t inId) = 0;
    // inOrigin tells where the change comes from (the owners define the codes).
    virtual void SetVstValue(int32_t inId, float inValue, int32_t inOrigin) = 0;
    // The value's byte count and a pointer to its bytes (a float is 4 bytes); a null pointer
    // and size 0 for an id that names no parameter.
    virtual void GetInternalValue(int32_t inId, int32_t& outSize, const void*& outData) = 0;
    virtual bool SetInternalValue(int32_t inId, int32_t inSize, const void* inData,
                                  int32_t inOrigin) = 0;

    // --- Shared services ------------------------------------------------------------------
    // True from the end of the owner's successful initialize to its terminate.
    bool IsInitialized() const { return mIsInitialized.load(std::memory_order_acquire); }
    void SetInitialized(bool inInitialized)
    {
        mIsInitialized.store(inInitialized, std::memory_order_release);
    }

    uint32_t GetNbSlots() const { return mNbSlots; }

    // The proxy's descriptor of a slot-qualified id (its empty descriptor when none).
    const ParameterDescriptor& GetParameterDescriptor(int32_t inId) const;
    // The slot's instrument; throws std::out_of_range for a slot without one (see the proxy).
    InstrumentParamDesc& GetInstrumentParamDesc(uint32_t inSlot);
    const InstrumentParamDesc& GetInstrumentParamDesc(uint32_t inSlot) const;
    InstrumentParamDescProxy& GetParamDescProxy() { return mParamDescProxy; }
    const InstrumentParamDescProxy& GetParamDescProxy() const { return mParamDescProxy; }

    // The id of the slot's well-known parameter of that key; true when the slot has it. False,
    // with outId unchanged, for a key of kNbKnownInternalParams or more or a slot beyond the
    // table; false with outId -1 when the slot has no such parameter.
    bool GetKnownInternalParamId(uint32_t inKey, int32_t& outId, uint32_t inSlot) const;

    // Rebuilds the slot's well-known ids from the proxy; call it whenever the slot's
    // description has been (re)loaded. A slot without description reads all -1 afterwards.
    void BuildKnownInternalParamIds(uint32_t inSlot);

    // The value of a parameter as a float: GetVstParameterValue for a VST id; for an internal
    // id its 4-byte float, or -1.0 when it has no value or one of another size.
    float GetParamFloatValue(int32_t inId);

    // The value of a state-synchronisation step: 1..4 -> 0.1..0.4, 5 -> 1.0, others 0.0.
    // Receivers compare these values for equality, so both sides take them from here.
    static float StateSyncToFloat(int32_t inStep);
    // How long a side of the state synchronisation waits for the other: inDefault, or, only
    // while TARNIX_TEST_MODE is "1", the milliseconds (10 to inDefault) that the environment
    // variable inVariable gives, so that tests need not wait seconds. Read once, at
    // construction of each side.
    static std::chrono::milliseconds StateSyncWait(const char* inVariable,
                                                   std::chrono::milliseconds inDefault);

    // The host's name (UTF-8) through the context's host application interface; empty without
    // context, without that interface, or when the host gives no name. An unpaired surrogate
    // in the name becomes U+FFFD, so a host with a damaged name still has one.
    static std::string GetHostApplicationName(Steinberg::FUnknown* inContext);

    // --- Start-up and state services (message thread) -------------------------------------
    // A debugging aid: when category "state" logs at debug level, writes the preset as a preset
    // archive (the format of the VST3 state) to the file inName in the user data folder
    // (UserDataFolder.h), replacing it. Otherwise, and when the file cannot be written, nothing.
    static void DumpStateToFile(const JuceMeridaneLib::PresetData& inPreset,
                                const std::string& inName);

    // The initial preset of the product: reads inFolder + "/" + inName into outPreset. False,
    // logged "Load preset failed [File not found] " (category "init", error) with the name and
    // the path, and outPreset unchanged, when the name is empty or the file does not open. A
    // file that is not a preset archive throws the archive reader's std::exception (outPreset
    // unchanged). The preset-player product (inCurrentInstrument 1) makes a preset of another
    // instrument slot 1 of one of its multi presets.
    static bool InitPresetPath(const std::string& inName, const std::string& inFolder,
                               JuceMeridaneLib::PresetData& outPreset);
    static bool InitPresetPath(const std::string& inName, const std::string& inFolder,
                               JuceMeridaneLib::PresetData& outPreset,
                               uint32_t inCurrentInstrument);

    // The preset-player product (inCurrentInstrument 1) hosts the other instruments and must
    // find their data: the resources folder of each instrument of rows 2 to 19, beside the
    // product's folder and inside its resources folder, joins the front of the resources
    // search list; the resources folder is then put back in front. Any other product: nothing.
    static void AddPresetPlayerResourcePaths();
    static void AddPresetPlayerResourcePaths(uint32_t inCurrentInstrument);

private:
    using KnownIds = std::array<std::atomic<int32_t>, kNbKnownInternalParams>;

    std::atomic<bool> mIsInitialized{false};
    const uint32_t mNbSlots;
    std::unique_ptr<KnownIds[]> mKnownInternalParamIds;
    InstrumentParamDescProxy mParamDescProxy;
};

}  // namespace WrapperLib
}  // namespace Meridane
