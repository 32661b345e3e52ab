/*
 * Builds and takes apart the slot-qualified parameter names. Parsing stores the fallback answer
 * first and replaces it only once the whole prefix has been accepted, so each early return leaves
 * a complete result.
 */
#include "wrapperlib/Params/SlotParamNames.h"

#include "wrapperlib/Constants/ParamNames.h"

#include <limits>

namespace Meridane {
namespace WrapperLib {

std::string MakeSlotParamPrefix(int32_t inSlot)
{
    if (inSlot == 0)
        return std::string();
    return kSlotPrefix + std::to_string(inSlot) + "_";
}

std::string BuildSlotParamName(int32_t inSlot, const std::string& inName)
{
    return MakeSlotParamPrefix(inSlot) + inName;
}

void SplitSlotParamName(const std::string& inText, uint32_t& outSlot, std::string& outName)
{
    outSlot = 0;
    outName = inText;
    if (inText.compare(0, kSlotPrefix.size(), kSlotPrefix) != 0)
        return;

    uint64_t slot = 0;
    std::size_t pos = kSlotPrefix.size();
    const std::size_t firstDigit = pos;
    while (pos < inText.size() && inText[pos] >= '0' && inText[pos] <= '9')
    {
        slot = slot * 10 + static_cast<uint64_t>(inText[pos] - '0');
        // Checked after each digit, so slot is at most 4294967295 before the next multiplication
        // and the 64-bit sum cannot wrap, however many digits follow.
        if (slot > std::numeric_limits<uint32_t>::max())
            return;
        ++pos;
    }
    if (pos == firstDigit || pos >= inText.size() || inText[pos] != '_')
        return;

    outSlot = static_cast<uint32_t>(slot);
    outName = inText.substr(pos + 1);
}

}  // namespace WrapperLib
}  // namespace Meridane
