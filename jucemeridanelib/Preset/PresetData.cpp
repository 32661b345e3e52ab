/*
 * Compares presets, overlays one preset's parameters on another and leaves the log description to
 * the identity. A comparison stops at the first difference, and only a differing value pair is
 * logged.
 */
#include "jucemeridanelib/Preset/PresetData.h"

#include "basictools/log/CLog.h"

#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr double kValueTolerance = 0.00001;

}  // namespace

bool PresetData::operator==(const PresetData& inOther) const
{
    if (id != inOther.id)
        return false;
    if (values.size() != inOther.values.size())
        return false;
    // Both maps iterate in name order, so equal presets line up pair by pair; the size check above
    // keeps theirs from running past its end.
    for (auto mine = values.begin(), theirs = inOther.values.begin(); mine != values.end();
         ++mine, ++theirs)
    {
        const double difference =
            std::fabs(static_cast<double>(mine->second) - static_cast<double>(theirs->second));
        // The negated test makes a NaN difference count as unequal, so a preset holding a NaN or
        // an infinity does not equal even itself.
        if (mine->first != theirs->first || !(difference < kValueTolerance))
        {
            CSingleton<CLog>::GetInstance()->Log(kLogPreset, CLog::kInfo, "Preset are different ",
                                                 mine->first, " : ", mine->second,
                                                 " =/= ", theirs->first, " : ", theirs->second);
            return false;
        }
    }
    return dataParams == inOther.dataParams && slotChildren == inOther.slotChildren &&
           slotChildLists == inOther.slotChildLists;
}

bool PresetData::MergeParams(const PresetData& inOther)
{
    for (const auto& [name, value] : inOther.values)
        values[name] = value;
    for (const auto& [name, text] : inOther.dataParams)
        dataParams[name] = text;
    return true;
}

std::string PresetData::ToString() const
{
    return id.ToString();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
