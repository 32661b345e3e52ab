#pragma once
// Ambrel_Parameters: the wrapper's parameters object, one per instance in the AAX host.
// Construction finds the wrapped plug-in, creates the fake host of its type and refuses a
// plug-in that is not the maker's (vendor "meridane", any letter case) or not this product
// (a unique id other than 0 and 'TRX3'). EffectInit mirrors the plug-in's parameters after
// "Master Bypass" (ids "0", "1", ... named as the plug-in names them); host updates reach the
// plug-in when they differ from its current value; the chunk 'TRX3' carries the plug-in's
// whole state (a state that grew since the host's size query does not fit the host's chunk:
// GetChunk then writes nothing and answers AAX_ERROR_INCORRECT_CHUNK_SIZE, so that the host
// asks for the size again instead of keeping an empty state); ResetFieldData gives the render
// call this object's address.
//
// Threads: construction, EffectInit and destruction on the host's instance thread; updates and
// chunks on its non-real-time threads; BeginRender/EndRender on its real-time render thread.
// SetChunk (and the plug-in's request to set its buses up again) holds the render call off: a
// RenderHold raises an atomic count and waits (yielding) until a running render call of this
// instance has ended; render calls that start meanwhile stay silent. The render thread never
// waits. Holds may nest on one thread.
//
// Every entry point the host calls catches what the plug-in or the wrapper throws, logs it
// (category "fakehost") and answers AAX_ERROR_UNKNOWN_EXCEPTION; nothing thrown reaches the
// host.

#include "IFakeHost.h"
#include "WrapperConstants.h"

#include "ambrel/AaxStandIn/AaxEffectParameters.h"

#include <atomic>
#include <memory>
#include <string>

namespace Ambrel {

class Ambrel_Parameters : public Aax::AAX_CEffectParameters
{
public:
    static Aax::AAX_IEffectParameters* Create();

    // The plug-in type chooses the fake host ("vst3" or "vst"); the product name is the
    // plug-in's file name.
    explicit Ambrel_Parameters(const std::string& inPluginType = kPluginType);
    ~Ambrel_Parameters() override;

    Aax::AAX_Result UpdateParameterNormalizedValue(Aax::AAX_CParamID inID, double inValue,
                                                   Aax::AAX_EUpdateSource inSource) override;
    Aax::AAX_Result ResetFieldData(Aax::AAX_CFieldIndex inField, void* outData,
                                   uint32_t inDataSize) const override;
    Aax::AAX_Result GetNumberOfChunks(int32_t* outCount) const override;
    Aax::AAX_Result GetChunkIDFromIndex(int32_t inIndex, Aax::AAX_CTypeID* outID) const override;
    Aax::AAX_Result GetChunkSize(Aax::AAX_CTypeID inID, uint32_t* outSize) const override;
    Aax::AAX_Result GetChunk(Aax::AAX_CTypeID inID, Aax::AAX_SPlugInChunk* ioChunk) const override;
    Aax::AAX_Result SetChunk(Aax::AAX_CTypeID inID, const Aax::AAX_SPlugInChunk* inChunk) override;

    IFakeHost* GetFakeHost() const { return mFakeHost.get(); }
    Aax::AAX_IController* GetController() const { return Controller(); }

    // Render thread: true when this instance may render now (then EndRender after it).
    bool BeginRender();
    void EndRender();
    // True on the thread between a successful BeginRender and its EndRender.
    bool IsRenderingOnThisThread() const;

    // Non-real-time threads: render calls of this instance stay silent while one lives; the
    // constructor returns once a running render call has ended. A null object holds nothing.
    class RenderHold
    {
    public:
        explicit RenderHold(Ambrel_Parameters* inParameters);
        ~RenderHold();
        RenderHold(const RenderHold&) = delete;
        RenderHold& operator=(const RenderHold&) = delete;

    private:
        Ambrel_Parameters* mParameters;
    };

protected:
    Aax::AAX_Result EffectInit() override;

private:
    void CreateFakeHost(const std::string& inPluginType);
    Aax::AAX_Result MirrorParameters();
    Aax::AAX_Result UpdateParameter(Aax::AAX_CParamID inID, double inValue,
                                    Aax::AAX_EUpdateSource inSource);
    Aax::AAX_Result ReadChunk(Aax::AAX_CTypeID inID, Aax::AAX_SPlugInChunk* ioChunk) const;
    Aax::AAX_Result WriteChunk(Aax::AAX_CTypeID inID, const Aax::AAX_SPlugInChunk* inChunk);

    std::unique_ptr<IFakeHost> mFakeHost;
    std::atomic<int> mRenderHolds{0};
    std::atomic<bool> mInRender{false};
};

}  // namespace Ambrel
