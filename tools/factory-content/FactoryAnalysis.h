#pragma once
// Measures of a factory preset's rendering (FactoryEngineRig): the level and safety figures a
// factory sound must meet, and a sound profile by which two presets are told apart.
//
// Profile: the rendering's mono sum described by
//   - its spectral shape: the average power in third-octave bands from 31.5 Hz to 16 kHz, in dB
//     relative to the loudest band (so a mere level difference does not count);
//   - its time envelope: the RMS of 50 ms frames, in dB relative to the loudest frame;
// every value floored at -60 dB. The distance of two profiles is the root of the mean of the two
// parts' mean squared differences in dB, so spectrum and envelope weigh alike (the shorter
// envelope is extended with the floor). Two
// renderings of one preset have distance 0; presets a listener tells apart lie several dB away.

#include "tools/factory-content/FactoryEngineRig.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

struct FactoryRenderStats
{
    bool mFinite = true;  // no NaN or infinity in either channel
    float mPeak = 0.0f;   // largest magnitude of both channels
    float mPeakDb = -200.0f;
    float mRmsDb = -200.0f;  // of both channels together
    float mDc = 0.0f;        // largest |mean| of the two channels (full scale 1)
};

struct FactorySoundProfile
{
    std::vector<float> mSpectrum;  // dB per band
    std::vector<float> mEnvelope;  // dB per frame
};

FactoryRenderStats MeasureRender(const FactoryRender& inRender);
FactorySoundProfile MakeSoundProfile(const FactoryRender& inRender);
float ProfileDistance(const FactorySoundProfile& inA, const FactorySoundProfile& inB);

// Brightness: the power-weighted mean frequency (Hz) of the mono sum's spectrum, over the
// whole rendering.
float SpectralCentroid(const FactoryRender& inRender);

// Level in dB of a linear magnitude (-200 for 0).
float ToDecibels(float inMagnitude);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
