#pragma once
// The sizes of a module's per-voice signal buffers, settled once when the module is set up.
//
// Each buffer holds `mHistory` samples followed by one block of `mBlockFrames` frames. The sizes
// come from the module's set-up command when its caller asks for that, otherwise from fixed
// defaults; values a buffer cannot work with are mended rather than refused. Set-up only: this is
// never called from the per-block path.

#include <algorithm>

#include "engine/types/EngineTypes.h"

namespace TarnixEngine {

struct BufferGeometry
{
    static constexpr int kDefaultVoiceCount = 1;
    static constexpr int kDefaultBlockFrames = kBlockSize;
    static constexpr int kDefaultHistory = 12;

    int mVoiceCount = kDefaultVoiceCount;
    int mBlockFrames = kDefaultBlockFrames;
    int mHistory = kDefaultHistory;
    int mBufferLength = kDefaultBlockFrames + kDefaultHistory;

    // fromCommand: voiceCount (cut to kMaxVoices), blockFrames and history as the command gives
    // them; otherwise defaultVoiceCount, kDefaultBlockFrames and kDefaultHistory. Block frames
    // below 1 then become kBlockSize and history below minimumHistory becomes minimumHistory.
    static BufferGeometry Resolve(bool fromCommand, int voiceCount, int blockFrames, int history,
                                  int defaultVoiceCount = kDefaultVoiceCount,
                                  int minimumHistory = 0)
    {
        BufferGeometry geometry;
        if (fromCommand)
        {
            geometry.mVoiceCount = std::min(voiceCount, kMaxVoices);
            geometry.mBlockFrames = blockFrames;
            geometry.mHistory = history;
        }
        else
        {
            geometry.mVoiceCount = defaultVoiceCount;
        }
        if (geometry.mBlockFrames < 1)
            geometry.mBlockFrames = kBlockSize;
        if (geometry.mHistory < minimumHistory)
            geometry.mHistory = minimumHistory;
        geometry.mBufferLength = geometry.mBlockFrames + geometry.mHistory;
        return geometry;
    }
};

}  // namespace TarnixEngine
