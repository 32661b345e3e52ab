#pragma once
// A CTarnix set up as the processor sets it up (Init, the sample rate, key-state listener), with
// helpers to send messages and notes and to render blocks.

#include "engine/core/CTarnix.h"
#include "engine/interface/NKSHostNotifier.h"

#include <memory>
#include <utility>
#include <vector>

namespace TarnixTest {

using namespace TarnixEngine;

// Records the key-state notices the engine sends.
class KeyRecorder : public Meridane::NKSHostNotifier
{
public:
    KeyRecorder() : NKSHostNotifier(nullptr, nullptr) {}
    bool NotifyHost19(int key, bool on) override
    {
        mEvents.emplace_back(key, on);
        return true;
    }
    std::vector<int> NotesStarted() const
    {
        std::vector<int> notes;
        for (const auto& e : mEvents)
            if (e.second)
                notes.push_back(e.first);
        return notes;
    }
    std::vector<std::pair<int, bool>> mEvents;
};

struct EngineRig
{
    std::unique_ptr<CTarnix> engine{new CTarnix()};
    EngineMessage message;
    KeyRecorder keys;
    float left[kBlockSize] = {};
    float right[kBlockSize] = {};
    std::vector<float> renderedLeft;
    std::vector<float> renderedRight;

    explicit EngineRig(float sampleRate = 44100.0f)
    {
        engine->SeedRandom(12345u, 67890u);
        EngineMessage init;
        initialised = engine->Init(init) == 0;
        message.mSampleRate = sampleRate;
        Send(MessageCode::SampleRate);
        engine->SetKeyStateListener(&keys);
    }

    bool initialised = false;

    void Send(MessageCode code) { engine->HandleMessage(message, code); }

    void NoteOn(int note, int velocity = 100)
    {
        message.mSwitch = NoteEvent::kOn;
        message.mNote = note;
        message.mVelocity = velocity;
        Send(MessageCode::Note);
    }
    void NoteOff(int note)
    {
        message.mSwitch = NoteEvent::kOff;
        message.mNote = note;
        message.mVelocity = 0;
        Send(MessageCode::Note);
    }

    // Renders blocks; keeps every frame when `keep` is set.
    void Run(int blocks = 1, bool keep = false, const float* inL = nullptr,
             const float* inR = nullptr)
    {
        for (int b = 0; b < blocks; ++b)
        {
            engine->Process(inL, inR, left, right);
            if (keep)
            {
                renderedLeft.insert(renderedLeft.end(), left, left + kBlockSize);
                renderedRight.insert(renderedRight.end(), right, right + kBlockSize);
            }
        }
    }

    void SetVoiceCount(int count)
    {
        message.mVoiceCount = count;
        Send(MessageCode::VoiceCount);
    }
    void SetPlayMode(int playMode, int legatoMode = LegatoMode::kOff)
    {
        message.mPlayMode = playMode;
        message.mLegatoMode = legatoMode;
        Send(MessageCode::PlayMode);
    }
    void SetGlide(float ms, int on = 1)
    {
        message.mGlideTime = ms;
        message.mSwitch = on;
        Send(MessageCode::Glide);
    }
    // Envelope of a bank for every voice: attack, decay (ms), sustain level; release follows
    // the decay.
    void SetEnvelope(int bank, float attack, float decay, float sustain)
    {
        message.mIndex = bank;
        message.mEnvelope[0] = attack;
        message.mEnvelope[1] = decay;
        message.mEnvelope[2] = decay;
        message.mEnvelope[3] = 0.0f;
        message.mEnvelope[4] = 1.0f;
        message.mEnvelope[5] = sustain;
        for (int v = 0; v < kMaxVoices; ++v)
        {
            message.mVoice = v;
            Send(MessageCode::Envelope);
        }
    }
    // Mixer level of one source row (0..4) for every voice.
    void SetMixerLevel(int row, float level)
    {
        message.mIndex = row;
        message.mLevel = level;
        for (int v = 0; v < kMaxVoices; ++v)
        {
            message.mVoice = v;
            Send(MessageCode::MixerLevel);
        }
    }
    // Filter fully open without resonance for every voice.
    void OpenFilter(float cutoff = 20000.0f, float emphasis = 0.0f)
    {
        message.mCutoff = cutoff;
        message.mEmphasis = emphasis;
        for (int v = 0; v < kMaxVoices; ++v)
        {
            message.mVoice = v;
            Send(MessageCode::FilterCutoff);
        }
    }
    // Oscillator waveform (one of the OscillatorWave codes) for every voice.
    void SetWave(MessageCode code, int saw, int pulse, int triangle, float width = 0.5f)
    {
        message.mWaveSaw = saw;
        message.mWavePulse = pulse;
        message.mWaveTriangle = triangle;
        message.mWaveSawTriangle = 0;
        message.mFlag = 0;
        message.mPulseWidth = width;
        for (int v = 0; v < kMaxVoices; ++v)
        {
            message.mVoice = v;
            Send(code);
        }
    }
    // An audible patch: oscillator 1 at full level, open filter, sustained amplifier.
    void AudiblePatch()
    {
        SetMixerLevel(0, 1.0f);
        OpenFilter();
        SetEnvelope(1, 0.0f, 10.0f, 1.0f);
        SetEnvelope(0, 0.0f, 10.0f, 1.0f);
    }

    // A voice's first per-note random value: it changes exactly when the voice gets a new gate.
    float GateMark(int voice) const { return engine->GetVoice(voice).mRandom1[1]; }
};

}  // namespace TarnixTest
