#pragma once
// INTERIM: host-side event list and parameter changes for a process call, kept minimal until
// the SDK-helper EventList / ParameterChanges land in this folder; then the users (the VST2
// wrapper and the headless test host) switch to those and this file goes. The names and
// operations follow the SDK's hosting classes so that the switch is a change of namespace.
//
// All three are fixed-capacity: the storage is reserved at construction and nothing allocates
// afterwards, so they can be filled on the audio thread. Additions beyond the capacity are
// refused (kResultFalse / null). They are owned by whoever builds the process call (a member
// or a local); the reference count is not used for their lifetime: release never deletes.

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace Steinberg {
namespace Vst {
namespace Interim {

class EventList : public IEventList
{
public:
    explicit EventList(int32 maxEvents = 1024);
    virtual ~EventList() = default;

    void clear() { mCount = 0; }
    int32 getMaxEvents() const { return static_cast<int32>(mEvents.size()); }

    int32 PLUGIN_API getEventCount() SMTG_OVERRIDE { return mCount; }
    tresult PLUGIN_API getEvent(int32 index, Event& e) SMTG_OVERRIDE;
    tresult PLUGIN_API addEvent(Event& e) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    std::vector<Event> mEvents;
    int32 mCount = 0;
};

class ParameterValueQueue : public IParamValueQueue
{
public:
    explicit ParameterValueQueue(int32 maxPoints = 64);
    virtual ~ParameterValueQueue() = default;

    void setParamID(ParamID id) { mId = id; }
    void clear() { mCount = 0; }

    ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE { return mId; }
    int32 PLUGIN_API getPointCount() SMTG_OVERRIDE { return mCount; }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) SMTG_OVERRIDE;
    // Points are kept in sample-offset order; a point at an offset already present replaces
    // its value.
    tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    struct Point
    {
        int32 mOffset;
        ParamValue mValue;
    };
    ParamID mId = 0;
    std::vector<Point> mPoints;
    int32 mCount = 0;
};

class ParameterChanges : public IParameterChanges
{
public:
    explicit ParameterChanges(int32 maxParameters = 256, int32 maxPointsPerParameter = 64);
    virtual ~ParameterChanges() = default;

    // Empties every queue (capacity kept).
    void clearQueue();

    int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE { return mCount; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) SMTG_OVERRIDE;
    // The queue of `id`, added when missing; null when every queue is in use.
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    std::vector<ParameterValueQueue> mQueues;
    int32 mCount = 0;
};

}  // namespace Interim
}  // namespace Vst
}  // namespace Steinberg
