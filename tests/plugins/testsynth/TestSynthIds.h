#pragma once
// What the test instrument's processor and controller share: the parameter and the state.

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <cstring>

namespace TarnixTest {

constexpr Steinberg::Vst::ParamID kLevelParamId = 0;
constexpr double kDefaultLevel = 0.5;
// MIDI controller 7 (volume) moves the level.
constexpr int kLevelMidiController = 7;

// Component state: tag "TSYN" then the level as a little-endian double (12 bytes).
constexpr char kStateTag[4] = {'T', 'S', 'Y', 'N'};

inline bool WriteLevelState(Steinberg::IBStream* stream, double level)
{
    char bytes[12];
    std::memcpy(bytes, kStateTag, 4);
    std::memcpy(bytes + 4, &level, 8);
    Steinberg::int32 written = 0;
    return stream != nullptr && stream->write(bytes, 12, &written) == Steinberg::kResultOk &&
           written == 12;
}

// False (level untouched) unless the stream holds a well-formed state with a level in [0, 1].
inline bool ReadLevelState(Steinberg::IBStream* stream, double& level)
{
    char bytes[12];
    Steinberg::int32 read = 0;
    if (stream == nullptr || stream->read(bytes, 12, &read) != Steinberg::kResultOk || read != 12 ||
        std::memcmp(bytes, kStateTag, 4) != 0)
        return false;
    double value = 0.0;
    std::memcpy(&value, bytes + 4, 8);
    if (!(value >= 0.0 && value <= 1.0))
        return false;
    level = value;
    return true;
}

}  // namespace TarnixTest
