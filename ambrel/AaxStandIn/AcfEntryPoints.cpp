/*
 * Forwards registration to GetEffectDescriptions and answers the other host calls with fixed
 * results, keeping no state between calls.
 */
#include "AcfEntryPoints.h"

using namespace Aax;

AAX_Result ACFRegisterPlugin(AAX_ICollection* inHostCollection)
{
    // GetEffectDescriptions uses the collection without a null test of its own, so a null one has
    // to be turned away here.
    if (inHostCollection == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return GetEffectDescriptions(inHostCollection);
}

AAX_Result ACFRegisterComponent(void* /*inHost*/, void* /*inComponent*/)
{
    return AAX_SUCCESS;
}

AAX_Result ACFGetClassFactory(void* /*inHost*/, const void* /*inClassId*/,
                              const void* /*inInterfaceId*/, void** outFactory)
{
    // Cleared before the error is returned, so a caller that skips the result finds null and not a
    // stale pointer.
    if (outFactory != nullptr)
        *outFactory = nullptr;
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result ACFCanUnloadNow(void* /*inHost*/)
{
    return AAX_SUCCESS;
}

AAX_Result ACFStartup(void* /*inHost*/)
{
    return AAX_SUCCESS;
}

AAX_Result ACFShutdown(void* /*inHost*/)
{
    return AAX_SUCCESS;
}

AAX_Result ACFGetSDKVersion(uint64_t* outVersion)
{
    if (outVersion == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *outVersion = 0x0002000000000000ull;
    return AAX_SUCCESS;
}
