#pragma once
// The patch cables' simulation. CablePhysics: one cable as a chain of 40 point masses joined by
// springs without rest length, fixed at both ends, pulled down by gravity, slowed by air drag,
// pushed aside by the pointer (the finger) when the settings' finger is active, and fading
// while the pointer rests on its middle when it is not. Each Update(now) (milliseconds of one
// monotonic clock) runs one step per 10 ms elapsed, at least 1 and at most 100 (100 on the first
// call); RefreshDrawing hands the points to the cable's CableStyle when they moved enough.
// CablePhysicsSettings: the constants shared by the cables of one cable manager; "spring
// damping" and "cable tension" are stored and read by no step.
//
// Message thread only (the cable manager's timer, mouse handlers and view updates).
#include "jucemeridanelib/widgets/patching/CableStyle.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class CablePhysicsSettings
{
public:
    CablePhysicsSettings() = default;

    void SetGravity(double v) { mGravity = v; }
    void SetSpringDamping(double v) { mSpringDamping = v; }
    void SetAirDamping(double v) { mAirDamping = v; }
    void SetSpringStrength(double v) { mSpringStrength = v; }
    void SetDeltaTime(double v) { mDeltaTime = v; }
    void SetMass(double v) { mMass = v; }
    void SetFingerActive(bool v) { mFingerActive = v; }
    void SetFingerX(double v) { mFingerX = v; }
    void SetFingerY(double v) { mFingerY = v; }
    void SetFingerStrength(double v) { mFingerStrength = v; }
    void SetFingerSize(double v) { mFingerSize = v; }
    void SetCableTension(double v) { mCableTension = v; }

    // Why the settings would drive the points out of the finite numbers ("" when they are
    // sound): a non-finite value, a delta time of 0 or below, a negative mass.
    std::string Problem() const;

    double mGravity = 500.0;
    double mSpringDamping = 2.0;
    double mAirDamping = 0.04;
    double mSpringStrength = 15.0;
    double mDeltaTime = 0.01;
    double mMass = 0.01;
    bool mFingerActive = true;
    double mFingerX = -40.0;
    double mFingerY = -40.0;
    double mFingerStrength = 50.0;
    double mFingerSize = 20.0;
    double mCableTension = 1.3;
};

struct CablePoint
{
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double fx = 0.0;
    double fy = 0.0;
    double mass = 0.0;
    // 1 / mass above 1e-25, else 0: such a point never accelerates.
    double inverseMass = 0.0;
    bool movable = true;
};

class CablePhysics
{
public:
    static constexpr int kPointCount = 40;
    static constexpr int kMaxSteps = 100;
    static constexpr int kStepMilliseconds = 10;
    static constexpr int kFadeDelayMilliseconds = 300;
    static constexpr float kShownOpacity = 0.8f;
    static constexpr float kFadedOpacity = 0.2f;
    static constexpr double kEndDistance = 20.0;

    // The settings must outlive the cable.
    CablePhysics(const std::string& name, double x0, double y0, double x1, double y1,
                 const CablePhysicsSettings* settings);
    CablePhysics(const CablePhysics&) = delete;
    CablePhysics& operator=(const CablePhysics&) = delete;

    // A straight chain at rest from (x0, y0) to (x1, y1); the sag comes from the steps.
    void ResetPoints(double x0, double y0, double x1, double y1);
    // Drags the end to (x, y); the inner points follow in proportion, keeping their velocities.
    void MoveEndPoint(int x, int y);
    // Advances to `now` and applies the fading; the number of steps run.
    int Update(int now);
    void RefreshDrawing();
    void SetColour(juce::Colour colour) { mStyle.SetColour(colour); }
    // Held by the mouse: the cable never fades.
    void SetFingerActive(bool held) { mHeld = held; }
    bool IsHeld() const { return mHeld; }

    CableStyle& GetStyle() { return mStyle; }
    const std::vector<CablePoint>& GetPoints() const { return mPoints; }

private:
    void ApplyFading(int now);
    void ForcePass();
    void Integrate();

    CableStyle mStyle;
    int mLastStepTime = 0;
    int mLastAwayTime = 0;
    bool mHasStepped = false;
    bool mHeld = false;
    std::vector<CablePoint> mPoints;
    const CablePhysicsSettings* mSettings;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
