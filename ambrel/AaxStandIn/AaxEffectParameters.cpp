/*
 * Carries parameter changes from the host towards the render call, and saves or restores them as
 * one chunk. A request goes out through the automation delegate if there is one; the host's answer
 * arrives in UpdateParameterNormalizedValue, which stores the value, marks its packets dirty and
 * has them posted through the controller. SetChunk sends the ids it knows through that same
 * update, so restored values reach the data-in ports as well. Initialize has to come first, since
 * it supplies the controller and lets EffectInit fill the manager and the dispatcher.
 */
#include "AaxEffectParameters.h"

#include <cstring>

namespace Aax {

// --- packets ------------------------------------------------------------------------------------

void AAX_CPacketDispatcher::RegisterPacket(const std::string& inParamID, AAX_CFieldIndex inField)
{
    // Dirty from the start, so the first render call sees the initial value.
    mEntries.push_back({inParamID, inField, std::make_unique<std::atomic<bool>>(true)});
}

void AAX_CPacketDispatcher::SetDirty(const std::string& inParamID)
{
    // One id may be registered for several fields, so the search goes on after a match. An id
    // without a packet changes nothing.
    for (Entry& entry : mEntries)
        if (entry.mParamID == inParamID)
            entry.mDirty->store(true);
}

void AAX_CPacketDispatcher::Dispatch(const AAX_CParameterManager& inManager,
                                     AAX_IController* inController)
{
    // Returns before touching the flags, so changes stay pending until there is a controller.
    if (inController == nullptr)
        return;
    for (Entry& entry : mEntries)
    {
        // The flag is cleared before the value is read. A change that lands in between sets it
        // again and goes out with the next call; clearing it afterwards could lose that change.
        if (!entry.mDirty->exchange(false))
            continue;
        if (const AAX_IParameter* parameter = inManager.GetParameterByID(entry.mParamID))
        {
            const uint32_t value = parameter->GetPacketValue();
            inController->PostPacket(entry.mField, &value, sizeof(value));
        }
    }
}

// --- parameters ---------------------------------------------------------------------------------

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* inController,
                                             AAX_IAutomationDelegate* inAutomation)
{
    // Both pointers are stored first so that EffectInit can already use Controller(). Packets
    // registered there start dirty, so the GenerateCoefficients call after it posts the initial
    // values, whatever EffectInit returned.
    mController = inController;
    mAutomation = inAutomation;
    const AAX_Result result = EffectInit();
    GenerateCoefficients();
    return result;
}

AAX_IParameter* AAX_CEffectParameters::GetParameterByID(AAX_CParamID inID) const
{
    return inID != nullptr ? mParameterManager.GetParameterByID(inID) : nullptr;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID inID, double inValue)
{
    if (GetParameterByID(inID) == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // With a delegate the stored value does not change here; it waits for the host to call back.
    if (mAutomation != nullptr)
        return mAutomation->PostSetValueRequest(inID, inValue);
    return UpdateParameterNormalizedValue(inID, inValue, AAX_eUpdateSource_Unspecified);
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID inID, double inValue,
                                                                 AAX_EUpdateSource /*inSource*/)
{
    AAX_IParameter* parameter = GetParameterByID(inID);
    if (parameter == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // Value first, flag second: a dispatch that finds the flag set then reads the new value.
    parameter->SetNormalizedValue(inValue);
    mPacketDispatcher.SetDirty(inID);
    return GenerateCoefficients();
}

AAX_Result AAX_CEffectParameters::TouchParameter(AAX_CParamID inID)
{
    // Without a delegate there is nobody to tell about the gesture, so this counts as success, as
    // does an unknown id.
    if (mAutomation == nullptr || GetParameterByID(inID) == nullptr)
        return AAX_SUCCESS;
    return mAutomation->PostTouchRequest(inID);
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(AAX_CParamID inID)
{
    if (mAutomation == nullptr || GetParameterByID(inID) == nullptr)
        return AAX_SUCCESS;
    return mAutomation->PostReleaseRequest(inID);
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients()
{
    mPacketDispatcher.Dispatch(mParameterManager, mController);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex /*inField*/, void* outData,
                                                 uint32_t inDataSize) const
{
    if (outData != nullptr)
        std::memset(outData, 0, inDataSize);
    return AAX_SUCCESS;
}

// --- chunks -------------------------------------------------------------------------------------

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* outCount) const
{
    if (outCount == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *outCount = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t inIndex, AAX_CTypeID* outID) const
{
    if (outID == nullptr || inIndex != 0)
        return AAX_ERROR_NULL_OBJECT;
    *outID = kAAX_ControlsChunkID;
    return AAX_SUCCESS;
}

std::vector<unsigned char> AAX_CEffectParameters::WriteControls() const
{
    std::vector<unsigned char> bytes;
    for (int32_t i = 0; i < mParameterManager.NumParameters(); ++i)
    {
        const AAX_IParameter* parameter = mParameterManager.GetParameter(i);
        const std::string& id = parameter->Identifier();
        const uint32_t length = static_cast<uint32_t>(id.size());
        const double value = parameter->GetNormalizedValue();
        const std::size_t at = bytes.size();
        // An id of four characters takes 4 + 4 + 8 = 16 bytes. The fields go in with memcpy
        // because id lengths can leave later ones unaligned.
        bytes.resize(at + sizeof(length) + length + sizeof(value));
        std::memcpy(&bytes[at], &length, sizeof(length));
        std::memcpy(&bytes[at + sizeof(length)], id.data(), length);
        std::memcpy(&bytes[at + sizeof(length) + length], &value, sizeof(value));
    }
    return bytes;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID inID, uint32_t* outSize) const
{
    // The size comes from building the whole chunk. It depends on the ids and not on the values,
    // so it still holds for a later GetChunk if only values have changed.
    if (outSize == nullptr || inID != kAAX_ControlsChunkID)
        return AAX_ERROR_NULL_OBJECT;
    *outSize = static_cast<uint32_t>(WriteControls().size());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID inID, AAX_SPlugInChunk* ioChunk) const
{
    if (ioChunk == nullptr || inID != kAAX_ControlsChunkID)
        return AAX_ERROR_NULL_OBJECT;
    const std::vector<unsigned char> bytes = WriteControls();
    if (ioChunk->fSize < 0 || bytes.size() > static_cast<std::size_t>(ioChunk->fSize))
        return AAX_ERROR_NULL_OBJECT;
    std::memcpy(ioChunk->fData, bytes.data(), bytes.size());
    // Up to here fSize was the room available; from here it is the size written. The version, name
    // and other ids in the header are left as the caller set them.
    ioChunk->fSize = static_cast<int32_t>(bytes.size());
    ioChunk->fChunkID = inID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID inID, const AAX_SPlugInChunk* inChunk)
{
    if (inChunk == nullptr || inID != kAAX_ControlsChunkID || inChunk->fSize < 0)
        return AAX_ERROR_NULL_OBJECT;
    const std::size_t size = static_cast<std::size_t>(inChunk->fSize);
    std::size_t at = 0;
    // at never passes size, so the subtraction cannot wrap. One to three leftover bytes end the
    // loop unread.
    while (size - at >= sizeof(uint32_t))
    {
        uint32_t length = 0;
        std::memcpy(&length, inChunk->fData + at, sizeof(length));
        at += sizeof(length);
        // The length is checked first so that the second subtraction cannot wrap. With 12 bytes
        // left, a length of 4 leaves 8 for the double and passes; a length of 5 leaves 7 and is
        // refused.
        if (length > size - at || sizeof(double) > size - at - length)
            return AAX_ERROR_NULL_OBJECT;
        const std::string id(reinterpret_cast<const char*>(inChunk->fData + at), length);
        double value = 0.0;
        std::memcpy(&value, inChunk->fData + at + length, sizeof(value));
        at += length + sizeof(value);
        // Ids this effect does not have are skipped, and parameters the chunk does not mention
        // keep their values. The update is applied directly, not requested through the delegate.
        if (GetParameterByID(id.c_str()) != nullptr)
            UpdateParameterNormalizedValue(id.c_str(), value, AAX_eUpdateSource_Chunk);
    }
    return AAX_SUCCESS;
}

}  // namespace Aax
