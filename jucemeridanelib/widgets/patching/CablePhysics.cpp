/*
 * Advances one hanging cable in time and leaves its drawing to the style component. Update turns
 * the elapsed milliseconds into a number of steps; each step runs two force passes, which change
 * velocities, and then one integration, which changes positions. Fading is decided once per
 * Update, before the steps, so it judges the positions left by the previous call. The settings are
 * read through a pointer at each step, so a change made by their owner acts on the next Update,
 * except the mass, which is copied into the points. Nothing here reaches the screen until
 * RefreshDrawing is called.
 */
#include "jucemeridanelib/widgets/patching/CablePhysics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Keeps the sums out of the denormal range.
constexpr double kAntiDenormal = 1e-50;
constexpr double kTinyMass = 1e-25;
constexpr double kTinyDistance = 1e-25;

// A mass of 0 gives 0 instead of a division by zero, so forces then leave the velocity as it is.
// The default mass of 0.01 gives 100.
double InverseMass(double mass)
{
    return mass > kTinyMass ? 1.0 / mass : 0.0;
}

}  // namespace

std::string CablePhysicsSettings::Problem() const
{
    const std::pair<const char*, double> values[] = {{"gravity", mGravity},
                                                     {"spring damping", mSpringDamping},
                                                     {"air damping", mAirDamping},
                                                     {"spring strength", mSpringStrength},
                                                     {"delta time", mDeltaTime},
                                                     {"mass", mMass},
                                                     {"finger x", mFingerX},
                                                     {"finger y", mFingerY},
                                                     {"finger strength", mFingerStrength},
                                                     {"finger size", mFingerSize},
                                                     {"cable tension", mCableTension}};
    // Finiteness has to be tested before the ranges: a NaN compares false with everything and
    // would pass both tests below. The first bad value in table order is the one reported.
    for (const auto& [name, value] : values)
        if (!std::isfinite(value))
            return std::string("the ") + name + " is not a finite number";
    if (mDeltaTime <= 0.0)
        return "the delta time must be above 0";
    if (mMass < 0.0)
        return "the mass must not be negative";
    return {};
}

CablePhysics::CablePhysics(const std::string& name, double x0, double y0, double x1, double y1,
                           const CablePhysicsSettings* settings)
    : mStyle(name, 5, kPointCount), mSettings(settings)
{
    ResetPoints(x0, y0, x1, y1);
}

// Rebuilds the points from scratch, which also clears their velocities. This is the one place
// where the mass is copied from the settings, so a new mass reaches an existing cable at its next
// reset.
void CablePhysics::ResetPoints(double x0, double y0, double x1, double y1)
{
    mPoints.assign(static_cast<std::size_t>(kPointCount), CablePoint{});
    const double step = 1.0 / static_cast<double>(kPointCount - 1);
    for (int i = 0; i < kPointCount; ++i)
    {
        CablePoint& p = mPoints[static_cast<std::size_t>(i)];
        // Spaces the points evenly: from 0 to 390 the 39 gaps are 10 wide, so point 1 lies at 10
        // and point 39 at 390.
        p.x = (x1 - x0) * i * step + x0;
        p.y = (y1 - y0) * i * step + y0;
        p.mass = mSettings->mMass;
        p.inverseMass = InverseMass(p.mass);
    }
    mPoints.front().movable = false;
    mPoints.back().movable = false;
}

// Keeps the chain's shape while its end follows the pointer, where a reset would lose the sag. The
// first point stays put.
void CablePhysics::MoveEndPoint(int x, int y)
{
    const std::size_t n = mPoints.size();
    if (n == 0)
        return;
    CablePoint& last = mPoints.back();
    const int dx = static_cast<int>(x - last.x);
    const int dy = static_cast<int>(y - last.y);
    for (std::size_t i = 1; i + 1 < n; ++i)
    {
        // Point i takes the share i / (n - 1) of the move. With 40 points and dx = 39, point 1
        // moves by 1 and point 38 by 38.
        mPoints[i].x += static_cast<double>(static_cast<int>(i) * dx) / static_cast<double>(n - 1);
        mPoints[i].y += static_cast<double>(static_cast<int>(i) * dy) / static_cast<double>(n - 1);
    }
    last.x = x;
    last.y = y;
}

int CablePhysics::Update(int now)
{
    int steps = kMaxSteps;
    if (mHasStepped)
    {
        // The clock may wrap around 32 bits: the difference is taken modulo 2^32.
        const auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                                       static_cast<std::uint32_t>(mLastStepTime));
        // A tick 25 ms after the last gives 2.5, cut to 2 steps; the remainder is not carried
        // over. A gap under 10 ms, or a clock that went back, still gives one step, and the upper
        // limit bounds the work after a long pause.
        steps = std::max(1, std::min(kMaxSteps, static_cast<int>(elapsed * 0.1)));
    }
    mHasStepped = true;
    mLastStepTime = now;
    // While the finger is active or the mouse holds the cable, the opacity stays at its last
    // value.
    if (!mSettings->mFingerActive && !mHeld)
        ApplyFading(now);
    for (int s = 0; s < steps; ++s)
    {
        // Both passes see the same positions, since only Integrate moves points. The second adds
        // its acceleration on top of the first, with drag taken from the updated velocities, so
        // dropping one would weaken every force and change the cable's motion.
        ForcePass();
        ForcePass();
        Integrate();
    }
    return steps;
}

void CablePhysics::ApplyFading(int now)
{
    if (mPoints.empty())
        return;
    auto distance = [this](const CablePoint& p) {
        return std::sqrt((mSettings->mFingerX - p.x) * (mSettings->mFingerX - p.x) +
                         (mSettings->mFingerY - p.y) * (mSettings->mFingerY - p.y));
    };
    float nearest = 2147483648.0f;
    for (const CablePoint& p : mPoints)
        nearest = std::min(nearest, static_cast<float>(distance(p)));
    const float opacity = mStyle.getAlpha();
    // The finger strength serves here as a distance: the pointer must be nearer than that to some
    // point. Within 20 of either end it counts as away, so pointing at a plugged end does not fade
    // the cable.
    if (nearest >= mSettings->mFingerStrength || distance(mPoints.front()) <= kEndDistance ||
        distance(mPoints.back()) <= kEndDistance)
    {
        mLastAwayTime = now;
        // Opacity moves by 0.1 per call, so going from faded to shown takes about six calls.
        mStyle.setAlpha(std::min(opacity + 0.1f, kShownOpacity));
    }
    else if (static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                       static_cast<std::uint32_t>(mLastAwayTime)) >
             kFadeDelayMilliseconds)
    {
        mStyle.setAlpha(std::max(opacity - 0.1f, kFadedOpacity));
    }
}

void CablePhysics::ForcePass()
{
    const CablePhysicsSettings& s = *mSettings;
    const std::size_t n = mPoints.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        CablePoint& p = mPoints[i];
        p.fx = 0.0;
        p.fy = 0.0;
        // Skipping the fixed ends keeps their velocity at 0 and keeps the indices i - 1 and i + 1
        // inside the chain.
        if (!p.movable)
            continue;
        // Every movable point lies between the two fixed ends.
        const CablePoint& previous = mPoints[i - 1];
        const CablePoint& next = mPoints[i + 1];
        // The two springs pull the point towards the middle of its neighbours. With neighbours at
        // 0 and 20, the point at 5 and a strength of 15, the force is -75 + 225 = 150, towards 10.
        double fx = (previous.x - p.x) * s.mSpringStrength + (next.x - p.x) * s.mSpringStrength;
        double fy = (previous.y - p.y) * s.mSpringStrength + (next.y - p.y) * s.mSpringStrength;
        fx -= s.mAirDamping * p.vx;
        // Gravity is scaled by the mass, which the inverse mass below cancels: 500 * 0.01 * 100
        // gives an acceleration of 500.
        fy = s.mGravity * p.mass + (fy - s.mAirDamping * p.vy);
        if (s.mFingerActive)
        {
            const double ox = s.mFingerX - p.x;
            const double oy = s.mFingerY - p.y;
            const double o = ox * ox + oy * oy;
            // The finger's reach grows with the local stretch: neighbours 9 apart (dx plus dy) and
            // a size of 20 give 3 * 20 = 60.
            const double r =
                std::sqrt(std::abs(previous.y - next.y) + std::abs(previous.x - next.x)) *
                s.mFingerSize;
            // The lower bound avoids dividing by a zero distance when the finger lies exactly on
            // the point.
            if (o < r * r && o > kTinyDistance)
            {
                const double d = std::sqrt(o);
                // The push falls linearly from full strength at the finger to 0 at the reach: at
                // distance 30 of 60 with strength 50 it is 25, directed away from the finger.
                const double k = (1.0 - d / r) * s.mFingerStrength;
                fx += (p.x - s.mFingerX) * k / d;
                fy += (p.y - s.mFingerY) * k / d;
            }
        }
        p.fx = fx;
        p.fy = fy;
        p.vx = ((p.inverseMass * fx * s.mDeltaTime) + kAntiDenormal) + p.vx - kAntiDenormal;
        p.vy = ((p.inverseMass * fy * s.mDeltaTime) + kAntiDenormal) + p.vy - kAntiDenormal;
    }
}

// Moves the points with the velocities the force passes have just updated, so it must run after
// them. The fixed ends are visited too, but their velocity is 0 and they stay in place.
void CablePhysics::Integrate()
{
    const double dt = mSettings->mDeltaTime;
    for (CablePoint& p : mPoints)
    {
        p.x = ((p.vx * dt) + kAntiDenormal) + p.x - kAntiDenormal;
        p.y = ((p.vy * dt) + kAntiDenormal) + p.y - kAntiDenormal;
    }
}

// The comparison is made with the points last drawn, not with the last step, so a slow drift adds
// up until it is large enough to draw.
void CablePhysics::RefreshDrawing()
{
    if (mStyle.HasMoved(mPoints))
        mStyle.UpdateFromPoints(mPoints);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
