#pragma once
// How a motion-recorder curve tells its owner that a recording started or finished.
//
// The engine implements it and turns each call into a four-int message of its
// EngineMessageQueue, which the processor drains after the block. Called on the audio thread,
// from inside MotionRecorderCurve::Process; implementations must not allocate or lock.

namespace TarnixEngine {

class IAutomationRecorderEvent
{
public:
    virtual ~IAutomationRecorderEvent() = default;

    // The curve saw a gate-on while armed (or recording) and now records from point 0.
    virtual void OnRecordEvent(int curve) = 0;

    // The curve finished recording `parameter` (-1 when no parameter claimed it); `stop` is its
    // new stop bound (-1..1).
    virtual void OnRecordDone(int curve, int parameter, int curveIndex, float stop) = 0;
};

}  // namespace TarnixEngine
