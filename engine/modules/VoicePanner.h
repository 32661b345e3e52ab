#pragma once
// Per-voice stereo position, fed by up to six pan routes per voice.
//
// Once per block each playing voice sums its routes' first values, each squared with its sign
// kept, limits the sum to -0.5..0.5 and ramps its 44-sample output from the previous offset to
// the new one, around the centre 0.5. The engine's final mix reads the output as the voice's
// position: 0 hard left, 1 hard right. Voices that do not play keep their last block; with no
// route every voice sits at 0.5.
//
// Audio thread only; nothing allocates.

#include "engine/types/EngineTypes.h"

namespace TarnixEngine {

class VoicePanner
{
public:
    VoicePanner();

    // Takes the first empty slot of the voice unless the key is already connected there.
    // Always returns 0; a seventh route is dropped.
    int Connect(ModulationSignal* signal, int voice, int key);
    // Empties the first slot of the voice holding the key.
    void Disconnect(int voice, int key);

    void SetVoiceState(int voice, int state) { mVoiceState[ClampVoice(voice)] = state; }
    void Process();

    const float* GetOutput(int voice) const { return mOutput[ClampVoice(voice)]; }
    int GetConnectionCount() const { return mConnections; }

private:
    float mOutput[kMaxVoices][kBlockSize];
    int mConnections = 0;
    const float* mSource[kInputSlots][kMaxVoices] = {};
    int mKey[kInputSlots][kMaxVoices] = {};
    float mPrevious[kMaxVoices] = {};
    int mVoiceState[kMaxVoices];
};

}  // namespace TarnixEngine
