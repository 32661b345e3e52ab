#pragma once
// Vst3PluginHandler: the host's IComponentHandler. Every parameter edit (the plug-in's
// controller reporting a user's edit, or a MIDI controller mapped to a parameter) becomes an
// input parameter change of the next processed block.
//
// Two change lists take turns: edits go into the back list under a lock; once per block the
// audio thread exchanges the lists (Exchange) and hands the front list to process. The audio
// thread only tries the lock (a few times, microseconds in all, never waiting): when
// edits hold it all that time, the block gets an empty
// list (never the previous block's changes again) and the waiting edits go with the next block
// whose exchange succeeds. Edits of one parameter between two exchanges collapse to its last
// value (one point at offset 0).
//
// Edits made on the audio thread itself (MIDI controllers mapped to parameters) take no lock:
// once the block's exchange is done, they go straight into the list the block hands to process
// (AddAudioThreadEdit), which only the audio thread touches.
//
// restartComponent: kParamValuesChanged (4) re-sends every parameter's current value of the
// controller as edits; kMidiCCAssignmentChanged (32) needs nothing (the mapping is asked for
// every controller message); any other value, combinations included, answers kResultFalse.
// Failed checks there are logged (category "parameters"), never raised into the caller.
//
// Threads: performEdit on the message thread (the controller), taking the lock; Exchange,
// AddAudioThreadEdit and the front list on the audio device thread only, which never waits for
// the lock; restartComponent and SetController on the message thread. The lists are sized at
// construction; nothing allocates afterwards.

#include "sdkhelpers/ParameterChanges.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Meridane {
namespace Standalone {

class Vst3PluginHandler : public Steinberg::Vst::IComponentHandler
{
public:
    // Lists with room for inParameterCount parameters each.
    explicit Vst3PluginHandler(int32_t inParameterCount);
    virtual ~Vst3PluginHandler();
    Vst3PluginHandler(const Vst3PluginHandler&) = delete;
    Vst3PluginHandler& operator=(const Vst3PluginHandler&) = delete;

    // The controller whose values restartComponent(4) re-sends (not owned; null: nothing).
    void SetController(Steinberg::Vst::IEditController* inController);

    // Audio thread, once per processed block: the changes of the block. False (and an empty
    // list) when the lock was busy.
    Steinberg::Vst::IParameterChanges* Exchange(bool* outExchanged = nullptr);
    // Audio thread, after this block's Exchange: an edit for this block's process, without
    // the lock.
    void AddAudioThreadEdit(Steinberg::Vst::ParamID inId, Steinberg::Vst::ParamValue inValue);
    // Holds the edit lock for as long as the returned lock lives: edits wait and the audio
    // thread's exchanges meet a busy lock (tests and benchmarks).
    std::unique_lock<std::mutex> HoldEditLock() { return std::unique_lock<std::mutex>(mLock); }
    // Blocks whose exchange met a busy lock since construction.
    uint64_t GetBusyExchangeCount() const { return mBusyExchanges.load(std::memory_order_relaxed); }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    DECLARE_FUNKNOWN_METHODS

private:
    void ResendAllValues();

    Steinberg::Vst::IEditController* mController = nullptr;
    SdkHelpers::ParameterChanges mLists[2];
    int mFront = 0;  // guarded by mLock; read without it on the audio thread
    std::mutex mLock;
    std::atomic<uint64_t> mBusyExchanges{0};
};

}  // namespace Standalone
}  // namespace Meridane
