#pragma once
// Playing a phrase through a hosted plug-in and looking at the result: the notes are cut into
// host blocks with their events at the right offsets, the stereo output is collected, and can be
// written as a WAV file (16-bit PCM) or measured (pitch by zero crossings or by
// autocorrelation, level).

#include "HostedPlugin.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TarnixTest {

struct PhraseNote
{
    int16_t mPitch;
    int32_t mStart;   // frame
    int32_t mLength;  // frames
    float mVelocity = 0.8f;
};

struct StereoBuffer
{
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

// Processes `totalFrames` in blocks of `blockSize` (the last one shorter), with each note's
// on and off events in the block that holds them. `changes` are applied at their frames the
// same way. False when a process call fails.
bool RenderPhrase(HostedPlugin& plugin, int32_t blockSize, int32_t totalFrames,
                  const std::vector<PhraseNote>& notes, StereoBuffer& out,
                  const std::vector<HostedPlugin::ParameterChange>& changes = {});

// Writes the buffer as a 16-bit stereo PCM WAV file (samples clipped to [-1, 1]).
bool WriteWavFile(const std::string& path, const StereoBuffer& buffer, int32_t sampleRate);

// The frequency of a periodic signal from its rising zero crossings (interpolated between
// samples), over samples [begin, end); 0 when fewer than two crossings are found.
double MeasureFrequency(const std::vector<float>& samples, size_t begin, size_t end,
                        double sampleRate);

// The pitch of a held note of any timbre over samples [begin, end), to a small fraction of a
// hertz: the autocorrelation's first strong peak gives the period roughly, the peak near as
// many whole periods as fit in half the window gives it finely (refined by a parabola); 0 when
// no period between 50 Hz and 2 kHz stands out.
double MeasurePitch(const std::vector<float>& signal, size_t begin, size_t end, double rate);

// The largest absolute sample in [begin, end).
float PeakLevel(const std::vector<float>& samples, size_t begin, size_t end);

}  // namespace TarnixTest
