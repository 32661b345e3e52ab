/*
 * Keeps parameters in a list that owns them and a map that finds them by id, both filled by
 * AddParameter.
 */
#include "AaxParameter.h"

namespace Aax {

bool AAX_CParameterManager::AddParameter(AAX_IParameter* inParameter)
{
    std::unique_ptr<AAX_IParameter> owned(inParameter);
    if (!owned || mById.count(owned->Identifier()) != 0)
        return false;
    // Must precede the move, which empties owned. The raw pointer stays valid when mOrder grows.
    mById.emplace(owned->Identifier(), owned.get());
    mOrder.push_back(std::move(owned));
    return true;
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(const std::string& inID) const
{
    const auto found = mById.find(inID);
    return found != mById.end() ? found->second : nullptr;
}

AAX_IParameter* AAX_CParameterManager::GetParameter(int32_t inIndex) const
{
    if (inIndex < 0 || inIndex >= NumParameters())
        return nullptr;
    return mOrder[static_cast<std::size_t>(inIndex)].get();
}

}  // namespace Aax
