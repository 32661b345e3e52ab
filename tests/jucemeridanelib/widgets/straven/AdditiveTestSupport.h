#pragma once
// The fake parameter set of the additive-synthesis page, laid out as its widgets bind it:
// frame selector 1 (13 items: none, frames 1 ... 12), selected slice 2 (51 items), active flags
// 100 ... 150 (two items), delays 200 ... 250 and times 300 ... 350 (the identity time mapping:
// the tests count in thousandths, 1000 being the largest time of a slice), slice blocks 1000 ... 1611 (448 bytes each, frame F's slice s at 1000 + 51 (F - 1) + s),
// play slices 2000 ... 2011, play positions 2100 ... 2111, per-frame selected slices 2200 ... 2211.

#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"

#include <cstring>
#include <string>
#include <vector>

namespace TarnixTest {
namespace Additive {

constexpr ParamId kFrame = 1;
constexpr ParamId kSelected = 2;
constexpr ParamId kFlags = 100;
constexpr ParamId kDelays = 200;
constexpr ParamId kTimes = 300;
constexpr ParamId kBlocks = 1000;
constexpr ParamId kPlaySlices = 2000;
constexpr ParamId kPlayPositions = 2100;
constexpr ParamId kFrameSelections = 2200;
constexpr float kMaxSliceTime = 1000.0f;

// The line element's nine parameter children.
inline std::string LineParams()
{
    std::string text;
    const ParamId ids[] = {kFrame,  kSelected,   kFlags,         kDelays,         kTimes,
                           kBlocks, kPlaySlices, kPlayPositions, kFrameSelections};
    for (ParamId id : ids)
        text += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
    return text;
}

// A 448-byte block: float 0 = valid, floats 16 ... 39 = values, the rest a pattern of `seed`.
inline std::vector<char> Block(int seed, float valid = 1.0f, const std::vector<float>& values = {})
{
    std::vector<char> bytes(448);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((seed * 31 + static_cast<int>(i)) & 0x7F);
    std::memcpy(bytes.data(), &valid, 4);
    for (std::size_t k = 0; k < values.size() && k < 24; ++k)
        std::memcpy(bytes.data() + 4 * (16 + k), &values[k], 4);
    return bytes;
}

inline float Normalized(float time)
{
    return time / kMaxSliceTime;
}

// Slices of frame `frame`: (delay, time) in time units, active from slice 0 on.
inline void AddSliceParameters(FakeParameterModel& model,
                               const std::vector<std::pair<float, float>>& slices, int frame = 1)
{
    model.AddDiscrete(kFrame, "Frame", 13, frame);
    model.AddDiscrete(kSelected, "Slice", 51, 0);
    for (ParamId s = 0; s < 51; ++s)
    {
        const bool active = s < slices.size();
        model.AddDiscrete(kFlags + s, "Active", 2, active ? 1 : 0);
        model.AddContinuous(kDelays + s, "Delay", active ? Normalized(slices[s].first) : 0.0f);
        model.AddContinuous(kTimes + s, "Time", active ? Normalized(slices[s].second) : 0.0f);
    }
    for (ParamId k = 0; k < 612; ++k)
        model.AddData(kBlocks + k, "Block", Block(static_cast<int>(k)));
    for (ParamId k = 0; k < 12; ++k)
    {
        model.AddContinuous(kPlaySlices + k, "PlaySlice");
        model.AddContinuous(kPlayPositions + k, "PlayPosition");
        model.AddContinuous(kFrameSelections + k, "FrameSlice");
    }
}

inline ParamId BlockId(int frame, int slice)
{
    return kBlocks + static_cast<ParamId>(51 * (frame - 1) + slice);
}

}  // namespace Additive
}  // namespace TarnixTest
