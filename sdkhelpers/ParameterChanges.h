#pragma once
// ParameterValueQueue and ParameterChanges: host-side parameter changes of one block, of fixed
// capacity, for the hosts we build and for tests that play the host.
//
// - ParameterValueQueue holds the points (sample offset, normalised value) of one parameter,
//   in the order they were added; addPoint refuses a point once the queue is full.
// - ParameterChanges holds one queue per parameter id, in the order the ids were first added;
//   addParameterData returns the existing queue of an id (a linear search) or takes the next
//   free one, and refuses once every queue is in use.
//
// All storage is reserved at construction; adding, reading and clearing never allocate, so a
// host may fill the changes on its audio thread. The objects are plain values: hosts keep them
// as members and hand their address to the plug-in for one block.
//
// Threads: one thread at a time (the host's audio thread during a block).

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Meridane {
namespace SdkHelpers {

class ParameterValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    static constexpr int32_t kDefaultPointCapacity = 16;

    explicit ParameterValueQueue(int32_t inPointCapacity = kDefaultPointCapacity);
    virtual ~ParameterValueQueue();
    ParameterValueQueue(const ParameterValueQueue&) = delete;
    ParameterValueQueue& operator=(const ParameterValueQueue&) = delete;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mParamId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return mCount; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 inIndex,
                                           Steinberg::int32& outSampleOffset,
                                           Steinberg::Vst::ParamValue& outValue) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 inSampleOffset,
                                           Steinberg::Vst::ParamValue inValue,
                                           Steinberg::int32& outIndex) override;

    // Empties the queue and gives it a parameter id.
    void Reset(Steinberg::Vst::ParamID inParamId);

    // The point at that sample offset takes the value; without one, the point is added (false
    // when the queue is full). A host that keeps one value per parameter and block uses this.
    bool SetPoint(Steinberg::int32 inSampleOffset, Steinberg::Vst::ParamValue inValue);

    DECLARE_FUNKNOWN_METHODS

private:
    Steinberg::Vst::ParamID mParamId = 0;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> mPoints;
    int32_t mCount = 0;
};

class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    static constexpr int32_t kDefaultQueueCapacity = 64;

    explicit ParameterChanges(int32_t inQueueCapacity = kDefaultQueueCapacity,
                              int32_t inPointCapacity = ParameterValueQueue::kDefaultPointCapacity);
    virtual ~ParameterChanges();
    ParameterChanges(const ParameterChanges&) = delete;
    ParameterChanges& operator=(const ParameterChanges&) = delete;

    Steinberg::int32 PLUGIN_API getParameterCount() override { return mCount; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API
    getParameterData(Steinberg::int32 inIndex) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API
    addParameterData(const Steinberg::Vst::ParamID& inId, Steinberg::int32& outIndex) override;

    // Empties every queue (the capacity stays).
    void Clear() { mCount = 0; }

    // Short form: one point for a parameter; false when the changes or its queue are full.
    bool AddPoint(Steinberg::Vst::ParamID inId, int32_t inSampleOffset,
                  Steinberg::Vst::ParamValue inValue);
    // Short form of ParameterValueQueue::SetPoint for a parameter's queue; false when the
    // changes or its queue are full.
    bool SetPoint(Steinberg::Vst::ParamID inId, int32_t inSampleOffset,
                  Steinberg::Vst::ParamValue inValue);
    // The parameter's only point becomes (offset 0, inValue), replacing the points it had;
    // false when the changes are full.
    bool SetLastPoint(Steinberg::Vst::ParamID inId, Steinberg::Vst::ParamValue inValue);

    DECLARE_FUNKNOWN_METHODS

private:
    std::vector<std::unique_ptr<ParameterValueQueue>> mQueues;
    int32_t mCount = 0;
};

}  // namespace SdkHelpers
}  // namespace Meridane
