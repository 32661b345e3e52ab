/*
 * Plays a timed phrase through a hosted plug-in block by block, writes stereo buffers as 16-bit
 * WAV files and measures the frequency, pitch and peak of a sample range. RenderPhrase fills a
 * StereoBuffer, which WriteWavFile takes whole and whose channels suit the measuring functions. No
 * state is shared between the functions; ranges run from begin up to but not including end.
 */
#include "AudioRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace TarnixTest {

bool RenderPhrase(HostedPlugin& plugin, int32_t blockSize, int32_t totalFrames,
                  const std::vector<PhraseNote>& notes, StereoBuffer& out,
                  const std::vector<HostedPlugin::ParameterChange>& changes)
{
    // Sized before the loop because each block writes through pointers into these vectors. If a
    // block fails, the frames after it stay zero.
    out.mLeft.assign(static_cast<size_t>(totalFrames), 0.0f);
    out.mRight.assign(static_cast<size_t>(totalFrames), 0.0f);
    std::vector<Event> events;
    std::vector<HostedPlugin::ParameterChange> blockChanges;
    for (int32_t start = 0; start < totalFrames; start += blockSize)
    {
        const int32_t frames = std::min(blockSize, totalFrames - start);
        const int32_t end = start + frames;
        events.clear();
        for (const PhraseNote& note : notes)
        {
            // The half-open test puts an event on a block edge into exactly one block: with blocks
            // of 512, a note at 512 goes to the second block at offset 0.
            if (note.mStart >= start && note.mStart < end)
                events.push_back(
                    HostedPlugin::NoteOn(note.mStart - start, note.mPitch, note.mVelocity));
            // A release at or after totalFrames is not sent, so that note is still held when the
            // render ends.
            const int32_t off = note.mStart + note.mLength;
            if (off >= start && off < end)
                events.push_back(HostedPlugin::NoteOff(off - start, note.mPitch));
        }
        // Events were gathered note by note, not by time. Stability keeps list order at equal
        // offsets, so a release stays ahead of a later-listed note starting on the same frame.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.sampleOffset < b.sampleOffset;
        });
        blockChanges.clear();
        for (const HostedPlugin::ParameterChange& change : changes)
            if (change.mOffset >= start && change.mOffset < end)
                blockChanges.push_back({change.mId, change.mOffset - start, change.mValue});
        float* outputs[2] = {out.mLeft.data() + start, out.mRight.data() + start};
        if (plugin.Process(frames, outputs, events, blockChanges) != kResultOk)
            return false;
    }
    return true;
}

bool WriteWavFile(const std::string& path, const StereoBuffer& buffer, int32_t sampleRate)
{
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    const uint32_t frames =
        static_cast<uint32_t>(std::min(buffer.mLeft.size(), buffer.mRight.size()));
    const uint16_t channels = 2;
    const uint16_t bits = 16;
    const uint32_t dataBytes = frames * channels * (bits / 8);
    auto put32 = [&file](uint32_t v) {
        const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                               static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
        file.write(bytes, 4);
    };
    auto put16 = [&file](uint16_t v) {
        const char bytes[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        file.write(bytes, 2);
    };
    file.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    put32(36 + dataBytes);
    file.write("WAVE", 4);
    file.write("fmt ", 4);
    put32(16);
    put16(1);  // PCM
    put16(channels);
    put32(static_cast<uint32_t>(sampleRate));
    put32(static_cast<uint32_t>(sampleRate) * channels * (bits / 8));
    put16(channels * (bits / 8));
    put16(bits);
    file.write("data", 4);
    put32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
    {
        for (float sample : {buffer.mLeft[i], buffer.mRight[i]})
        {
            // Clipping comes first because a value beyond the 16-bit range would wrap to the wrong
            // sign.
            const float clipped = std::max(-1.0f, std::min(1.0f, sample));
            put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767.0f))));
        }
    }
    return static_cast<bool>(file);
}

double MeasureFrequency(const std::vector<float>& samples, size_t begin, size_t end,
                        double sampleRate)
{
    end = std::min(end, samples.size());
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
    {
        const float a = samples[i - 1];
        const float b = samples[i];
        if (a < 0.0f && b >= 0.0f)
        {
            // Interpolates between the two samples: a = -0.25 and b = 0.75 give a crossing 0.25
            // after the first. The divisor can't be zero, as a is negative and b is not.
            const double at = static_cast<double>(i - 1) + a / (a - b);
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2 || last <= first)
        return 0.0;
    // Counts intervals, not crossings: 11 crossings spanning 1000 samples at 44100 Hz give 441 Hz.
    return (crossings - 1) * sampleRate / (last - first);
}

// Finds a rough period by normalised autocorrelation, then refines it over many periods. The
// caller must keep end within the signal, since it is not clamped here.
double MeasurePitch(const std::vector<float>& signal, size_t begin, size_t end, double rate)
{
    const size_t length = end - begin;
    auto correlation = [&](size_t lag) {
        double sum = 0.0, a = 0.0, b = 0.0;
        for (size_t i = begin; i + lag < end && i < begin + length / 2; ++i)
        {
            sum += signal[i] * signal[i + lag];
            a += signal[i] * signal[i];
            b += signal[i + lag] * signal[i + lag];
        }
        return a > 0.0 && b > 0.0 ? sum / std::sqrt(a * b) : 0.0;
    };
    const auto minLag = static_cast<size_t>(rate / 2000.0);
    const auto maxLag = static_cast<size_t>(rate / 50.0);
    std::vector<double> r(maxLag + 2, 0.0);
    for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag)
        r[lag] = correlation(lag);
    const double best = *std::max_element(r.begin() + static_cast<long>(minLag),
                                          r.begin() + static_cast<long>(maxLag));
    size_t period = 0;
    // Multiples of the period correlate about as well, so the first peak within 90% of the best is
    // taken to avoid landing an octave or more too low.
    for (size_t lag = minLag; lag < maxLag && period == 0; ++lag)
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
            period = lag;
    if (period == 0)
        return 0.0;
    // Measuring across many periods divides the lag error: 8820 samples with period 100 give 44
    // periods and a lag near 4400.
    const size_t periods = std::max<size_t>(1, (length / 2) / period);
    size_t lag = period * periods;
    // The exact multiple may lie a few samples either way of the rough one.
    const auto slack = static_cast<long>(periods) + 2;
    double peak = -2.0;
    for (long shift = -slack; shift <= slack; ++shift)
    {
        const size_t candidate = static_cast<size_t>(static_cast<long>(period * periods) + shift);
        const double value = correlation(candidate);
        if (value > peak)
        {
            peak = value;
            lag = candidate;
        }
    }
    const double before = correlation(lag - 1);
    const double after = correlation(lag + 1);
    // Fits a parabola through the peak and its neighbours: 0.8, 1.0, 0.9 move the lag by about
    // 0.17 towards the higher side.
    const double denominator = before - 2.0 * peak + after;
    const double refined = static_cast<double>(lag) +
                           (denominator != 0.0 ? 0.5 * (before - after) / denominator : 0.0);
    return rate * static_cast<double>(periods) / refined;
}

float PeakLevel(const std::vector<float>& samples, size_t begin, size_t end)
{
    float peak = 0.0f;
    for (size_t i = begin; i < std::min(end, samples.size()); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

}  // namespace TarnixTest
