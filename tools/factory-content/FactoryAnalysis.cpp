/*
 * Turns a stereo rendering into level figures, a brightness figure and a sound profile that can be
 * compared with another. MeasureRender works on the raw channels; the profile and SpectralCentroid
 * start from the mono sum, and both take their spectrum from PowerSpectrum, which windows the
 * signal and runs Fft on each frame. Band and envelope powers then pass through RelativeDecibels,
 * which removes the overall level before ProfileDistance compares them. The functions keep no
 * state between calls, but they index the right channel by the left one's length, so it must be at
 * least as long.
 */
#include "tools/factory-content/FactoryAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Serves both as the lowest value in a profile and as the padding in ProfileDistance; the two must
// match for a missing frame to count as a silent one.
constexpr float kFloorDb = -60.0f;
// Must stay a power of two for Fft. At 44.1 kHz it gives bins about 10.8 Hz wide, already close to
// the width of the lowest bands.
constexpr std::size_t kFftSize = 4096;
constexpr std::size_t kHop = kFftSize / 2;
constexpr double kFirstBandHz = 31.5;
constexpr int kBands = 30;  // 31.5 Hz .. 16 kHz in thirds of an octave
constexpr double kEnvelopeFrameSeconds = 0.05;
constexpr double kPi = 3.14159265358979323846;

// In-place radix-2 transform; the size is a power of two.
void Fft(std::vector<std::complex<double>>& ioData)
{
    const std::size_t n = ioData.size();
    // Puts the samples in bit-reversed order, as the in-place butterflies below need. j counts
    // upwards with its carry running from the top bit down: for n = 8 it goes 4, 2, 6, 1 and so
    // on. Swapping only when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(ioData[i], ioData[j]);
    }
    // Merges transforms of half the length into ones of the full length, doubling until one covers
    // everything. The result is not scaled by n, which cancels out in the ratios its callers form.
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * kPi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += length)
        {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> u = ioData[i + k];
                const std::complex<double> v = ioData[i + k + length / 2] * w;
                ioData[i + k] = u + v;
                ioData[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Averaging the channels means that content in opposite phase cancels and is missing from the
// profile and the centroid.
std::vector<float> Mono(const FactoryRender& inRender)
{
    std::vector<float> mono(inRender.mLeft.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (inRender.mLeft[i] + inRender.mRight[i]);
    return mono;
}

// Values in dB relative to the largest, floored.
void RelativeDecibels(std::vector<float>& ioPowers)
{
    // Takes powers, hence the factor 10: with a largest value of 4, 0.04 becomes -20 dB. A silent
    // input has no reference level and ends on the floor throughout, and an empty one stays empty.
    const float largest =
        ioPowers.empty() ? 0.0f : *std::max_element(ioPowers.begin(), ioPowers.end());
    for (float& value : ioPowers)
    {
        const float db =
            largest > 0.0f && value > 0.0f ? 10.0f * std::log10(value / largest) : kFloorDb;
        value = std::max(db, kFloorDb);
    }
}

// Power per FFT bin, summed over half-overlapping Hann-windowed frames.
std::vector<double> PowerSpectrum(const std::vector<float>& inMono)
{
    std::vector<double> power(kFftSize / 2 + 1, 0.0);
    std::vector<std::complex<double>> frame(kFftSize);
    // Only whole frames count: 10000 samples give frames at 0, 2048 and 4096, and the last 1808
    // are left out. A rendering shorter than one frame yields all zeros.
    for (std::size_t start = 0; start + kFftSize <= inMono.size(); start += kHop)
    {
        for (std::size_t i = 0; i < kFftSize; ++i)
        {
            const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) /
                                                       static_cast<double>(kFftSize));
            // The frame has to be refilled completely each time because Fft overwrote it with the
            // previous spectrum.
            frame[i] = std::complex<double>(window * inMono[start + i], 0.0);
        }
        Fft(frame);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm(frame[k]);
    }
    return power;
}

std::vector<float> SpectralShape(const std::vector<float>& inMono, float inSampleRate)
{
    const std::vector<double> power = PowerSpectrum(inMono);
    std::vector<float> bands(kBands, 0.0f);
    const double binHz = static_cast<double>(inSampleRate) / static_cast<double>(kFftSize);
    for (int b = 0; b < kBands; ++b)
    {
        // Three steps double the centre, so b = 3 lies at 63 Hz. The edges lie a sixth of an
        // octave to either side, where neighbouring bands meet.
        const double centre = kFirstBandHz * std::pow(2.0, b / 3.0);
        const double low = centre / std::pow(2.0, 1.0 / 6.0);
        const double high = centre * std::pow(2.0, 1.0 / 6.0);
        double sum = 0.0;
        // Starts at bin 1 to leave out the constant offset. A band that no bin falls into sums to
        // 0 and ends on the floor, alike for renderings at one sample rate.
        for (std::size_t k = 1; k < power.size(); ++k)
        {
            const double hz = static_cast<double>(k) * binHz;
            if (hz >= low && hz < high)
                sum += power[k];
        }
        bands[static_cast<std::size_t>(b)] = static_cast<float>(sum);
    }
    RelativeDecibels(bands);
    return bands;
}

std::vector<float> TimeEnvelope(const std::vector<float>& inMono, float inSampleRate)
{
    // 2205 samples at 44.1 kHz. The sample rate must give at least one sample per frame, since the
    // loop below advances by this amount. An incomplete last frame is dropped.
    const std::size_t frame =
        static_cast<std::size_t>(std::lround(kEnvelopeFrameSeconds * inSampleRate));
    std::vector<float> envelope;
    for (std::size_t start = 0; start + frame <= inMono.size(); start += frame)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < frame; ++i)
            sum += static_cast<double>(inMono[start + i]) * inMono[start + i];
        // The mean square is kept without its root, because RelativeDecibels takes 10 log10 of a
        // power, which equals 20 log10 of the RMS.
        envelope.push_back(static_cast<float>(sum / static_cast<double>(frame)));
    }
    RelativeDecibels(envelope);
    return envelope;
}

}  // namespace

float ToDecibels(float inMagnitude)
{
    return inMagnitude > 0.0f ? 20.0f * std::log10(inMagnitude) : -200.0f;
}

FactoryRenderStats MeasureRender(const FactoryRender& inRender)
{
    FactoryRenderStats stats;
    double sumLeft = 0.0;
    double sumRight = 0.0;
    double squares = 0.0;
    for (std::size_t i = 0; i < inRender.mLeft.size(); ++i)
    {
        const float left = inRender.mLeft[i];
        const float right = inRender.mRight[i];
        if (!std::isfinite(left) || !std::isfinite(right))
        {
            // One bad sample would turn every later sum into NaN, so the pair is flagged and
            // skipped in both channels. It still counts in the divisor below.
            stats.mFinite = false;
            continue;
        }
        stats.mPeak = std::max({stats.mPeak, std::fabs(left), std::fabs(right)});
        sumLeft += left;
        sumRight += right;
        squares += static_cast<double>(left) * left + static_cast<double>(right) * right;
    }
    const double count = static_cast<double>(inRender.mLeft.size());
    if (count > 0.0)
    {
        stats.mDc = static_cast<float>(std::max(std::fabs(sumLeft), std::fabs(sumRight)) / count);
        // squares covers both channels, hence 2 * count: a constant 1 on the left with silence on
        // the right gives sqrt(0.5), about -3 dB. An empty rendering keeps the defaults.
        stats.mRmsDb = ToDecibels(static_cast<float>(std::sqrt(squares / (2.0 * count))));
    }
    stats.mPeakDb = ToDecibels(stats.mPeak);
    return stats;
}

FactorySoundProfile MakeSoundProfile(const FactoryRender& inRender)
{
    const std::vector<float> mono = Mono(inRender);
    FactorySoundProfile profile;
    profile.mSpectrum = SpectralShape(mono, inRender.mSampleRate);
    profile.mEnvelope = TimeEnvelope(mono, inRender.mSampleRate);
    return profile;
}

float SpectralCentroid(const FactoryRender& inRender)
{
    const std::vector<double> power = PowerSpectrum(Mono(inRender));
    const double binHz = static_cast<double>(inRender.mSampleRate) / static_cast<double>(kFftSize);
    double weighted = 0.0;
    double total = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k)
    {
        weighted += power[k] * static_cast<double>(k) * binHz;
        total += power[k];
    }
    // Equal power in bins 10 and 30 gives the frequency of bin 20. Silence, or a rendering shorter
    // than one FFT frame, has no power to weigh and gives 0.
    return total > 0.0 ? static_cast<float>(weighted / total) : 0.0f;
}

float ProfileDistance(const FactorySoundProfile& inA, const FactorySoundProfile& inB)
{
    auto meanSquare = [](const std::vector<float>& a, const std::vector<float>& b) {
        const std::size_t n = std::max(a.size(), b.size());
        // Runs over the longer list: {0} against {0, -20} compares the second frame as -60 with
        // -20, giving 1600 / 2 = 800. Two empty lists count as equal.
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double x = i < a.size() ? a[i] : kFloorDb;
            const double y = i < b.size() ? b[i] : kFloorDb;
            sum += (x - y) * (x - y);
        }
        return n == 0 ? 0.0 : sum / static_cast<double>(n);
    };
    const double spectrum = meanSquare(inA.mSpectrum, inB.mSpectrum);
    const double envelope = meanSquare(inA.mEnvelope, inB.mEnvelope);
    // Equal spectra with envelopes 4 dB apart in every frame give sqrt(0.5 * 16), about 2.8 dB.
    return static_cast<float>(std::sqrt(0.5 * (spectrum + envelope)));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
