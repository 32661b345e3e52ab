#pragma once
// The parameters object of one effect instance: the host-facing face AAX_IEffectParameters and
// the base class AAX_CEffectParameters that effects derive from. The base keeps the parameter
// manager, the packet dispatcher (parameters whose value reaches the render call through a
// data-in port) and a chunk of its own with the values of every parameter.
//
// Calling order of a host: the create procedure, Initialize (the base calls EffectInit),
// ResetFieldData for the context's private data, then parameter updates, chunk calls and render
// calls in any interleaving, then deletion.
//
// Threads: Initialize and deletion on the host's thread that creates instances; updates and
// chunks on its non-real-time threads. Parameter values are atomic; packets are posted to the
// controller from the thread that made the update.

#include "AaxChunk.h"
#include "AaxController.h"
#include "AaxParameter.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Aax {

// The base chunk's id: the values of every parameter.
constexpr AAX_CTypeID kAAX_ControlsChunkID = FourCharCode('A', 'X', 'c', 's');

class AAX_IEffectParameters
{
public:
    virtual ~AAX_IEffectParameters() = default;

    virtual AAX_Result Initialize(AAX_IController* inController,
                                  AAX_IAutomationDelegate* inAutomation) = 0;

    virtual int32_t GetNumberOfParameters() const = 0;
    // The parameter at that index of the manager, or null.
    virtual AAX_IParameter* GetParameter(int32_t inIndex) const = 0;
    virtual AAX_IParameter* GetParameterByID(AAX_CParamID inID) const = 0;

    // A change the effect (or its editor) asks for: through the automation delegate when the
    // host gave one, else applied at once through UpdateParameterNormalizedValue.
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID inID, double inValue) = 0;
    // The host applies a value (automation, a control surface, a chunk).
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID inID, double inValue,
                                                      AAX_EUpdateSource inSource) = 0;
    virtual AAX_Result TouchParameter(AAX_CParamID inID) = 0;
    virtual AAX_Result ReleaseParameter(AAX_CParamID inID) = 0;
    // Posts the packets of the parameters changed since the last call.
    virtual AAX_Result GenerateCoefficients() = 0;

    virtual AAX_Result ResetFieldData(AAX_CFieldIndex inField, void* outData,
                                      uint32_t inDataSize) const = 0;

    virtual AAX_Result GetNumberOfChunks(int32_t* outCount) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(int32_t inIndex, AAX_CTypeID* outID) const = 0;
    virtual AAX_Result GetChunkSize(AAX_CTypeID inID, uint32_t* outSize) const = 0;
    // ioChunk->fSize holds the room of the data area on entry and the size written on return.
    virtual AAX_Result GetChunk(AAX_CTypeID inID, AAX_SPlugInChunk* ioChunk) const = 0;
    virtual AAX_Result SetChunk(AAX_CTypeID inID, const AAX_SPlugInChunk* inChunk) = 0;
};

class AAX_CPacketDispatcher
{
public:
    // The parameter's value goes to the data-in port at inField as 32 bits whenever it changes.
    void RegisterPacket(const std::string& inParamID, AAX_CFieldIndex inField);
    void SetDirty(const std::string& inParamID);
    void Dispatch(const AAX_CParameterManager& inManager, AAX_IController* inController);

private:
    struct Entry
    {
        std::string mParamID;
        AAX_CFieldIndex mField;
        std::unique_ptr<std::atomic<bool>> mDirty;
    };
    std::vector<Entry> mEntries;
};

class AAX_CEffectParameters : public AAX_IEffectParameters
{
public:
    AAX_CEffectParameters() = default;
    ~AAX_CEffectParameters() override = default;

    AAX_Result Initialize(AAX_IController* inController,
                          AAX_IAutomationDelegate* inAutomation) override;
    int32_t GetNumberOfParameters() const override { return mParameterManager.NumParameters(); }
    AAX_IParameter* GetParameter(int32_t inIndex) const override
    {
        return mParameterManager.GetParameter(inIndex);
    }
    AAX_IParameter* GetParameterByID(AAX_CParamID inID) const override;
    AAX_Result SetParameterNormalizedValue(AAX_CParamID inID, double inValue) override;
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID inID, double inValue,
                                              AAX_EUpdateSource inSource) override;
    AAX_Result TouchParameter(AAX_CParamID inID) override;
    AAX_Result ReleaseParameter(AAX_CParamID inID) override;
    AAX_Result GenerateCoefficients() override;
    AAX_Result ResetFieldData(AAX_CFieldIndex inField, void* outData,
                              uint32_t inDataSize) const override;
    AAX_Result GetNumberOfChunks(int32_t* outCount) const override;
    AAX_Result GetChunkIDFromIndex(int32_t inIndex, AAX_CTypeID* outID) const override;
    AAX_Result GetChunkSize(AAX_CTypeID inID, uint32_t* outSize) const override;
    AAX_Result GetChunk(AAX_CTypeID inID, AAX_SPlugInChunk* ioChunk) const override;
    AAX_Result SetChunk(AAX_CTypeID inID, const AAX_SPlugInChunk* inChunk) override;

protected:
    // Adds the effect's parameters and packets; called once by Initialize.
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

    AAX_IController* Controller() const { return mController; }

    AAX_CParameterManager mParameterManager;
    AAX_CPacketDispatcher mPacketDispatcher;

private:
    // The base chunk: per parameter, its id's length (32 bits), the id and the value (double).
    std::vector<unsigned char> WriteControls() const;

    AAX_IController* mController = nullptr;
    AAX_IAutomationDelegate* mAutomation = nullptr;
};

}  // namespace Aax
