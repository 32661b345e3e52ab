#pragma once
// PlugInsManager: the engine host of one plug-in instance. It loads every engine library that
// ProcessorDescriptors lists (once per instance, each with its factory), keeps the engine slots
// (slot 0 the main engine; slots 1 and 2 the engines of further instruments a preset places
// there) and, when it puts a processor into a slot, binds every parameter descriptor of the
// slot's instrument to the engine parameter it names and sends the engine its current value.
//
// Slots: one when the descriptor list holds exactly one processor, three otherwise (also for an
// empty list); never more than three. Each occupied slot holds one PlugInHandler.
//
// Calling order (BaseProcessor): CheckProcessorDescriptors -> LoadPlugIns -> SetUpProcessing
// whenever the rate changes -> CreateProcessorInSlot for slots 1 and 2 as presets require ->
// destruction, which releases every handler, then every factory, then every library, so that
// engine objects are always deleted while their code is loaded.
//
// Threads: everything runs on the message thread except GetNbSlots, GetPlugInHandler,
// GetProcessorIdForSlot and CreateParameterPacket, which the block code calls on the audio
// thread; they neither lock nor allocate (only their invalid-slot log does). The manager takes no
// lock: its owner changes the slots only while no block is being mixed.
//
// Failures are logged and reported by false, null or -1; nothing here throws.

#include "engine/interface/ProcessorInterface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Meridane {

class SharedLibrary;

namespace WrapperLib {

class IParametersModifier;
class InstrumentParamDesc;
class PlugInHandler;
struct ParameterDescriptor;

class PlugInsManager
{
public:
    static constexpr uint32_t kMaxSlots = 3;
    static constexpr float kDefaultSampleRate = 44100.0f;

    PlugInsManager();
    ~PlugInsManager();
    PlugInsManager(const PlugInsManager&) = delete;
    PlugInsManager& operator=(const PlugInsManager&) = delete;

    // Stores the owner's parameter access, empties and sizes the slot tables (1 or 3 slots) and
    // checks the descriptor list: every descriptor named and at its own position, none loaded
    // twice. False (logged) otherwise.
    bool CheckProcessorDescriptors(IParametersModifier* inParamsModifier);

    // Loads every engine library once and creates each main processor in slot 0 (the last main
    // one stays). A library that fails is logged ("could not load the engine ") and skipped.
    // A second call only logs. Always true.
    bool LoadPlugIns();

    // Loads the library of one descriptor, found in the resources folders, and its factory.
    // False (logged) when the id is out of range, the file is in no resources folder, or the
    // library or factory fails (a null factory entry then stays for the id).
    bool LoadPlugIn(int32_t inProcessorId);

    // Puts a new processor of that library into the slot (its previous handler terminated and
    // deleted), initialises it, sets its rate and binds the slot's descriptors; processor id -1
    // empties the slot. The slot's processor id is recorded first, whatever follows. False
    // (logged) for a slot above 2 or beyond the tables, an id without factory (the previous
    // handler stays), an engine refusing its initialisation (the uninitialised handler stays),
    // a slot without instrument, or any failed binding (every other descriptor is still bound).
    // Without parameter access (before CheckProcessorDescriptors): false without a log.
    bool CreateProcessorInSlot(int32_t inProcessorId, uint32_t inSlot);

    // Binds one descriptor of the slot's instrument to its engine parameter and sends its
    // current value (not for "ignoreonload" descriptors). Descriptors of another slot's engine,
    // not transmitted, or without engine name are skipped (true). Called by
    // CreateProcessorInSlot; inDescriptorIndex has bit 31 set for an internal descriptor.
    bool InitBindingParamId(int32_t inParamId, uint32_t inSlot, uint32_t inDescriptorIndex,
                            InstrumentParamDesc& ioInstrument);

    // Stores the rate and hands it to every slot's handler. False when a handler refused it
    // (each refusal logged by name; the others still get the rate).
    bool SetUpProcessing(const float* inSampleRate);

    // --- Audio thread ---------------------------------------------------------------------
    // The slot's handler, null for an empty slot; a slot not below GetNbSlots is logged
    // ("invalid processor slot id") and gives null.
    PlugInHandler* GetPlugInHandler(uint32_t inSlot) const;
    // The processor id placed in the slot, -1 when empty; a bad slot is logged and gives -1.
    int32_t GetProcessorIdForSlot(uint32_t inSlot) const;
    // 0 before CheckProcessorDescriptors, then 1 or 3.
    uint32_t GetNbSlots() const { return static_cast<uint32_t>(mPluginSlots.size()); }
    // The packet of a plug-in value for the slot's engine; false, without a log, for a bad or
    // empty slot; otherwise PlugInHandler::CreateParameterPacket.
    bool CreateParameterPacket(uint32_t inSlot, const ParameterDescriptor& inDescriptor,
                               float inValue, Processor::ParameterPacket& outPacket) const;

    // Libraries whose loading was attempted (failed ones included).
    int32_t GetNbPlugIns() const { return static_cast<int32_t>(mPlugInFactories.size()); }
    float GetSampleRate() const { return mSampleRate; }

private:
    // The current value of a descriptor with a float default, as the owner holds it.
    float GetCurrentFloatValue(int32_t inParamId);

    IParametersModifier* mParamsModifier = nullptr;
    float mSampleRate = kDefaultSampleRate;
    std::vector<int32_t> mSlotIdToProcessorIdCache;
    bool mPlugInsLoaded = false;
    std::map<int32_t, std::unique_ptr<Processor::IProcessorFactory>> mPlugInFactories;
    std::vector<std::unique_ptr<SharedLibrary>> mSharedLibraries;
    std::vector<std::unique_ptr<PlugInHandler>> mPluginSlots;
};

}  // namespace WrapperLib
}  // namespace Meridane
