#pragma once
// IProcessDataHost: what the process data exchange (ProcessDataManager, the slot mixer's
// reports) needs of the audio processor component that owns it. BaseProcessor implements it;
// tests implement it with plain tables. Keeping the exchange behind this narrow interface lets
// it be built and tested without a VST3 component, a host or a controller.
//
// Threads:
// - GetParametersModifier and GetMidiControllerLookup are asked on the audio thread and on the
//   message thread; the objects they return live as long as the host is bound to the manager.
//   The block code calls the modifier's value operations with origin kParamOriginEngine from
//   the audio thread (the owner stores such values without forwarding them to the engine).
// - Everything else is asked only by the 20 ms timer, on the message thread.

#include <cstdint>

namespace Meridane {
namespace WrapperLib {

class IMidiControllerLookup;
class IParametersModifier;

// Origin codes of a value written on the processor's parameter store.
constexpr int32_t kParamOriginController = 2;  // a controller message
constexpr int32_t kParamOriginEngine = 3;      // the engine or the host's automation: stored only

// Steps of the processor/controller state synchronisation.
constexpr int32_t kStateSyncIdle = 0;
constexpr int32_t kStateSyncApplying = 3;         // a received state is being applied
constexpr int32_t kStateSyncProcessorLoaded = 4;  // applied; the controller is told every tick
constexpr int32_t kStateSyncDone = 5;

class IProcessDataHost
{
public:
    virtual ~IProcessDataHost() = default;

    // The processor's parameter store, its slot-aware description and its well-known ids.
    virtual IParametersModifier& GetParametersModifier() = 0;
    // The processor's MIDI learn table; null when it has none (every controller unassigned).
    virtual IMidiControllerLookup* GetMidiControllerLookup() = 0;

    // Audio thread: a value of a host parameter in the host's block; false when the block is to
    // leave it out, being the host's echo of a value the controller already sent the processor
    // (HostEchoes.h).
    virtual bool IsNewHostValue(uint32_t /*inParamId*/, float /*inValue*/) { return true; }

    // --- Message thread (the timer) -----------------------------------------------------------
    // Sends one value to the connected controller as a parameter message; false when it could
    // not be built or sent.
    virtual bool SendMessageToController(const void* inData, uint32_t inSize,
                                         int32_t inParamId) = 0;
    // Sends a MIDI program change (the program-change parameter's value) with the time it
    // arrived, so that a later program change of the host's route wins over it.
    virtual bool SendProgramChangeToController(float inValue, int32_t inParamId,
                                               int64_t /*inArrivalNs*/)
    {
        return SendMessageToController(&inValue, sizeof(inValue), inParamId);
    }
    // Sends the value a learned MIDI controller gave a parameter in the processor, marked as
    // such, with its MIDI CC helper (channel x 130 + controller) and the count of that helper's
    // messages the processor has taken: the controller applies it as its learned controller's
    // value, each move once, and tells the host.
    virtual bool SendLearnedValueToController(float inValue, int32_t inParamId,
                                              uint32_t /*inHelper*/, uint32_t /*inMoves*/)
    {
        return SendMessageToController(&inValue, sizeof(inValue), inParamId);
    }
    // Reads the engine's current value of a parameter of the slot (its index in the slot, bit
    // 31 set for an internal one) and sends it to the controller when it changed.
    virtual void SendEngineValueToController(uint32_t inSlot, int32_t inParam) = 0;
    // True when a controller is connected to the processor.
    virtual bool IsControllerConnected() = 0;
    // The state synchronisation step (kStateSync...).
    virtual int32_t GetStateSyncStep() = 0;
    // True while a state is being applied; the engine's values are then held back.
    virtual bool IsLoadingState() = 0;
    // The number of engine slots of the instance (0 before the engine host is set up).
    virtual uint32_t GetNbEngineSlots() = 0;
};

}  // namespace WrapperLib
}  // namespace Meridane
