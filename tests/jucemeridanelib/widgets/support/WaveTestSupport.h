#pragma once
// Test audio files: a mono 44.1 kHz 16-bit WAV file of a sine, optionally loud in its first
// half only, and a pump of the message loop until a waveform viewer has read every file.

#include "jucemeridanelib/widgets/displays/Waveforms.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace TarnixTest {

inline bool WriteTestWave(const juce::File& file, double seconds, bool loudFirstHalf = false)
{
    const int n = static_cast<int>(seconds * 44100.0);
    juce::AudioBuffer<float> buffer(1, n);
    for (int i = 0; i < n; ++i)
        buffer.setSample(0, i,
                         loudFirstHalf && i >= n / 2
                             ? 0.0f
                             : 0.8f * std::sin(0.05f * static_cast<float>(i)));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(file), 44100.0, 1, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer(buffer, 0, n);
}

// Runs the message loop until the viewer has no thumbnail left loading (20 s at most); the
// longest time the message thread spent in one step, in ms.
inline double PumpUntilLoaded(Meridane::JuceMeridaneLib::WaveformViewer& viewer)
{
    double longest = 0.0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (viewer.GetPending() > 0 && std::chrono::steady_clock::now() < limit)
    {
        const auto start = std::chrono::steady_clock::now();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
    }
    return longest;
}

}  // namespace TarnixTest
