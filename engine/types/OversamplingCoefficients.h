#pragma once
// Coefficients of the 4th-order Chebyshev type I low-pass (1 dB ripple, band edge at 0.4535
// of the base rate) that interpolates into and decimates out of an oversampled section.
// Numerator b0 * (1, 4, 6, 4, 1), i.e. b1 = 4 b0 and b2 = 6 b0; each filter is 1 dB down at DC.

namespace TarnixEngine {

struct OversamplingCoefficients
{
    float b0, b1, b2, a1, a2, a3, a4;
};

// For twice the base rate (also the soft clipper's pair).
constexpr OversamplingCoefficients kOversamplingX2 = {0.038620014f, 0.15448005f, 0.23172009f,
                                                      -1.151526f,   1.3424125f,  -0.762187f,
                                                      0.26461843f};

// For four times the base rate.
constexpr OversamplingCoefficients kOversamplingX4 = {0.0029433426f, 0.01177337f, 0.017660055f,
                                                      -2.8833854f,   3.5197787f,  -2.0924003f,
                                                      0.5088469f};

}  // namespace TarnixEngine
