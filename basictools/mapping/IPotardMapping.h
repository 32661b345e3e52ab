#pragma once
// A knob-response curve: turns a knob position in 0..1 into a curve output and back.
//
// Curves are made by MappingTools::GetPotardMapping from a tag text, cached for the life of
// the process and never changed afterwards, so any thread may call Map and InverseMap at once
// and `Mapping` records may hold plain pointers to them. All arithmetic is single precision.

#include <string>

namespace Meridane {
namespace MappingTools {

class IPotardMapping
{
public:
    explicit IPotardMapping(std::string tag) : mTag(std::move(tag)) {}
    IPotardMapping(const IPotardMapping&) = delete;
    IPotardMapping& operator=(const IPotardMapping&) = delete;

    // Curve output for a position in 0..1: normally 0..1, the final value for an absolute curve.
    virtual float Map(float position) const = 0;
    // The position whose output is `value`.
    virtual float InverseMap(float value) const = 0;
    // True when Map already yields the final value instead of a 0..1 output to be scaled.
    virtual bool IsAbsolute() const { return false; }

    virtual ~IPotardMapping() = default;

    // The tag text the curve was made from.
    const std::string& GetTag() const { return mTag; }

protected:
    std::string mTag;
};

}  // namespace MappingTools
}  // namespace Meridane
