#pragma once
// The vocal (formant) filter: first stage of the engine's stereo output chain.
//
// Five vowels (A, E, I, O, U) sit as points on the unit square together with a listener point.
// Once per block each vowel gets a weight that falls off with its squared distance h from the
// (modulated) listener as max(0, 1 - h)^32, normalised over the five; the weights glide and
// blend the vowels' five formant frequencies, which tune the five bands of the FormantBank.
// A vowel one unit or more away from the listener has no weight: the weight never grows back
// as the distance increases further.
//
// The listener can circle the centre with its own LFO (the radius is held constant), and is
// pushed by two per-voice modulation inputs (X and Y), averaged over the active voices.
//
// The engine's setters forward here between blocks; Process runs once per block. Everything runs
// on the audio thread and nothing allocates.

#include "engine/modules/FormantBank.h"
#include "engine/types/EngineTypes.h"

#include <cstdint>

namespace TarnixEngine {

struct VowelPoint
{
    float mX = 0.5f;
    float mPreviousX = 0.5f;
    float mY = 0.5f;
    float mPreviousY = 0.5f;
    uint8_t mChanged = 1;    // set when X or Y changes, cleared when the position is read
    float mFormant[5] = {};  // F1 .. F5 in Hz
};

class FormantFilter
{
public:
    static constexpr int kVowels = 5;
    static constexpr int kListener = 5;  // point index of the listener
    static constexpr int kInputX = 1;    // modulation input pushing the listener along X
    static constexpr int kInputY = 2;    // along Y
    static constexpr int kSlotsPerVoice = 32;

    // Vowel table with its default positions, listener at the centre, bank at rest.
    FormantFilter();

    void SetSampleRate(float sampleRate);

    void SetOn(int on);
    void SetMix(float mix);              // limited to 0..1
    void SetResonance(float resonance);  // bandwidth (1 - r) x 5 + 0.05, r limited to 0..1
    void SetLfoRate(float rate);         // rotation step rate x 882 / sample rate radians
    void SetLfoOn(float x);              // on when x > 0.5

    // Indices 0-4 set a vowel coordinate (limited to 0..1); index 5 sets the listener's, without
    // limits, and recomputes the radius. Non-finite values and other indices are ignored.
    void SetPointX(int index, float x);
    void SetPointY(int index, float y);
    void SetPoint(int index, float x, float y);

    // Indices 0-4: the vowel's coordinates and whether they changed since the last call (which
    // clears the flag); index 5 and above: the listener and true; negative: false.
    bool GetPosition(int index, float& x, float& y);
    bool GetRadius(float& radius) const;

    int GetOn() const { return mOn; }
    float GetMix() const { return mBank.GetMixTarget(); }
    float GetResonance() const { return mBank.GetBandwidth(); }
    float GetLfoRate() const { return mLfoRate; }
    int GetLfoOn() const { return mLfoOn; }

    // Set by the engine before every block: the voices to scan and how many of them sound.
    void SetVoiceCounts(int voiceCount, int activeVoiceCount);

    // Input kInputX or kInputY: the first free of the voice's 32 slots takes the signal and
    // the route key. Returns 0, or 1 when the slots are full or the input or voice is invalid.
    int Connect(int input, ModulationSignal* signal, int voice, int key);
    // Empties every slot of the voice on that input that holds the key.
    void Disconnect(int input, int voice, int key);

    // Zeroes the band filters' memories, as after construction.
    void ClearState() { mBank.ClearState(); }

    // Once per block, in place allowed. Off: the audio passes untouched.
    void Process(const float* leftIn, const float* rightIn, float* leftOut, float* rightOut,
                 int frames);

    // Blended centre of band k as the bank holds it (for display and checks).
    float GetBandCentre(int band) const;

private:
    struct Slot
    {
        ModulationSignal* mSignal = nullptr;
        int mKey = -1;
    };
    struct ModulationInput
    {
        Slot mSlots[kMaxVoices][kSlotsPerVoice];
        int mCount = 0;
    };

    void UpdateRadius();
    float ModulationSum(const ModulationInput& input) const;
    void UpdateWeights();

    int mOn = 0;
    FormantBank mBank;
    VowelPoint mVowels[kVowels];
    float mTargetWeight[kVowels] = {};
    float mWeight[kVowels] = {};
    uint8_t mChanged = 1;
    float mWeightSmoothing = 0.9f;
    int mVoiceCount = 0;
    int mActiveVoiceCount = 0;
    ModulationInput mInputX;
    ModulationInput mInputY;
    float mListenerX = 0.5f;
    float mListenerY = 0.5f;
    float mEffectiveX = 0.5f;
    float mEffectiveY = 0.5f;
    float mLfoRate = 0.0f;
    float mRadius = 0.0f;
    float mSampleRate = 44100.0f;
    int mLfoOn = 0;
    float mCos = 1.0f;
    float mSin = 0.0f;
};

}  // namespace TarnixEngine
