/*
 * Ties one host instance to one wrapped plug-in, whose fake host is chosen, checked and opened
 * during construction. When that fails the object lives on with a null mFakeHost, so the later
 * methods test the pointer before they use the plug-in. Overrides that may run plug-in code go
 * through GuardEntry, some to a private worker that holds the real logic. Parameter ids are the
 * plug-in's indexes written as text, made in MirrorParameters and read back in UpdateParameter.
 * The render thread and the chunk writer meet in mInRender and mRenderHolds: each side raises its
 * own mark first and then reads the other's.
 */
#include "Ambrel_Parameters.h"

#include "EntryGuard.h"
#include "FakeHostVST3.h"
#include "PluginSearch.h"
#include "WrapperChunk.h"
#include "WrapperLog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <thread>

namespace Ambrel {

using Meridane::CLog;
using Meridane::kLogParameters;

namespace {

constexpr const char* kRule = "########################################";

}  // namespace

// Defined with the VST2 fake host.
std::unique_ptr<IFakeHost> MakeFakeHostVST2(Ambrel_Parameters* inParameters,
                                            const std::string& inPath);

Aax::AAX_IEffectParameters* Ambrel_Parameters::Create()
{
    WrapperLog().Log(kLogParameters, CLog::kError, "Ambrel_Parameters::Create");
    // The null pointer is the fallback for a constructor that throws. Its cast is needed so that
    // the fallback has the interface type the host expects.
    return GuardEntry("Ambrel_Parameters::Create",
                      static_cast<Aax::AAX_IEffectParameters*>(nullptr),
                      [] { return new Ambrel_Parameters(WrapperPluginType()); });
}

Ambrel_Parameters::Ambrel_Parameters(const std::string& inPluginType)
{
    // Paired with ReleaseLogUser, the last step of the destructor, so everything this object logs
    // about itself falls between the two.
    AcquireLogUser();
    std::string conf;
    if (FindWrapperFile("log.conf", conf))
    {
        WrapperLog().ApplyConfigFile(conf, "");
        WrapperLog().Log(kLogFakeHost, CLog::kInfo, "Config file : ", conf);
    }
    CreateFakeHost(inPluginType);
}

// Leaves mFakeHost set only for a plug-in that passed each check. A refusal does not throw: it
// logs the reason and leaves the pointer null, and the instance goes on without a plug-in.
void Ambrel_Parameters::CreateFakeHost(const std::string& inPluginType)
{
    CLog& log = WrapperLog();
    const std::string extension = ExtensionForType(inPluginType);
    for (const std::string& line :
         {std::string(kRule), std::string("###########   Bundle Info   ############"),
          std::string(kRule), std::string("## Bundle id           : ") + kAaxBundleId,
          std::string("## AAX Wrapper Version : ") + kWrapperVersion,
          std::string("## VST Plugin          : ") + kVstPluginName,
          "## File extension      : " + extension,
          "## AAX Unique ID       : " + std::to_string(kProductCode),
          std::string("## Git Revision        : ") + kGitRevision, std::string(kRule)})
        log.Log(kLogFakeHost, CLog::kNotice, line);

    // An empty extension means the type is not known, so there is no file to search for and no
    // fake host to choose.
    if (extension.empty())
    {
        log.Log(kLogFakeHost, CLog::kError, "Extension not well defined ",
                "\n[LOG] ## VST_PLUGIN_NAME = ", kVstPluginName,
                "\n[LOG] ## file_extension = ", inPluginType);
        log.Log(kLogFakeHost, CLog::kError, "Fakehost null.");
        return;
    }
    const std::string path = FindPlugin(kVstPluginName, inPluginType);
    if (inPluginType == "vst")
        mFakeHost = MakeFakeHostVST2(this, path);
    else
        mFakeHost = std::make_unique<CFakeHostVST3>(this, path);
    // make_unique never returns null, so this test is for the VST2 factory, whose result can be.
    if (!mFakeHost)
    {
        log.Log(kLogFakeHost, CLog::kError, "Fakehost null.");
        return;
    }

    // The vendor and id are read before CreateEffect, so a plug-in that is refused below never
    // gets that far.
    const std::string vendor = mFakeHost->GetVendorString();
    const std::string version = mFakeHost->GetVendorVersion();
    const int32_t uniqueId = mFakeHost->GetUniqueID();
    log.Log(kLogFakeHost, CLog::kNotice, "###########   Plugins Info   ###########");
    log.Log(kLogFakeHost, CLog::kNotice, "## Vendor   : ", vendor);
    log.Log(kLogFakeHost, CLog::kNotice, "## Version  : ", version);
    log.Log(kLogFakeHost, CLog::kNotice, "## Unique ID: ", uniqueId);
    log.Log(kLogFakeHost, CLog::kNotice, kRule);

    // Lower case makes the check ignore letter case: "Meridane" and "MERIDANE" both become
    // "meridane". The lambda takes an unsigned char because std::tolower is undefined for negative
    // values, which a plain char above 127 can be.
    std::string lower = vendor;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower != "meridane")
    {
        log.Log(kLogFakeHost, CLog::kError, "WARNING !!! Plugins not enabled, coming from ", lower);
        mFakeHost.reset();
    }
    else if (uniqueId != 0 && static_cast<uint32_t>(uniqueId) != kProductCode)
    {
        // Reached only for an id other than 0; a plug-in that reports 0 is accepted on its vendor
        // alone.
        log.Log(kLogFakeHost, CLog::kError,
                "WARNING !!! AAX Plugins product ID different of VST unique id ",
                "\n[LOG] ## VSTUniqueID = ", static_cast<uint32_t>(uniqueId),
                "\n[LOG] ## cWrapper_ProductID = 3XRT");
        mFakeHost.reset();
    }
    else
        mFakeHost->CreateEffect();
    // Tests again because either refusal above may have reset the pointer; both then end with the
    // same log line as the earlier failures.
    if (!mFakeHost)
        log.Log(kLogFakeHost, CLog::kError, "Fakehost null.");
}

Ambrel_Parameters::~Ambrel_Parameters()
{
    const std::string prefix = AMBREL_TRACE("Ambrel_Parameters::~Ambrel_Parameters");
    WrapperLog().Log(kLogParameters, CLog::kInfo, prefix);
    if (mFakeHost)
    {
        // A destructor that lets an exception out ends the whole host process, so Quit runs inside
        // the guard. If it throws, the fake host is still deleted below.
        GuardEntry("Ambrel_Parameters::~Ambrel_Parameters", 0, [this] {
            mFakeHost->Quit();
            return 0;
        });
        WrapperLog().Log(kLogParameters, CLog::kInfo, prefix, " QUIT OK");
        // Deleted here and not left to the member's own destruction, which would come after
        // ReleaseLogUser.
        mFakeHost.reset();
        WrapperLog().Log(kLogParameters, CLog::kInfo, prefix, " DELETE  OK");
        WrapperLog().Log(kLogParameters, CLog::kInfo, prefix, " NULL  OK");
    }
    ReleaseLogUser();
}

Aax::AAX_Result Ambrel_Parameters::EffectInit()
{
    return GuardEntry("Ambrel_Parameters::EffectInit", Aax::AAX_ERROR_UNKNOWN_EXCEPTION,
                      [this] { return MirrorParameters(); });
}

// Builds the host's parameter list: the bypass first, which exists even without a plug-in, then
// one parameter for each of the plug-in's.
Aax::AAX_Result Ambrel_Parameters::MirrorParameters()
{
    using namespace Aax;
    auto* bypass = new AAX_CParameter<bool>(kAAX_ParamID_MasterBypass, "Master Bypass", false,
                                            AAX_CBinaryTaperDelegate<bool>(),
                                            AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
    bypass->SetNumberOfSteps(2);
    bypass->SetType(AAX_eParameterType_Discrete);
    mParameterManager.AddParameter(bypass);
    // Ties the bypass parameter to the field the render procedure reads as mBypass. The plug-in's
    // own parameters get no packet, because UpdateParameter sends their changes to the fake host.
    mPacketDispatcher.RegisterPacket(kAAX_ParamID_MasterBypass, kFieldBypass);

    if (mFakeHost)
    {
        const int32_t count = mFakeHost->GetParameterCount();
        for (int32_t i = 0; i < count; ++i)
        {
            std::string name;
            float value = 0.0f;
            mFakeHost->GetParameterInfo(i, name, value);
            // The id is the index in decimal, which UpdateParameter turns back with atoi: 12
            // becomes "12" and then 12 again. Any other form of id would break that way back.
            const std::string id = std::to_string(i);
            // The value the plug-in reports now becomes the default. The linear taper from 0 to 1
            // makes real and normalized values equal, so 0.25 is 0.25 on both sides.
            auto* parameter =
                new AAX_CParameter<float>(id, name, value,
                                          AAX_CLinearTaperDelegate<float, 0>(0.0f, 1.0f),
                                          AAX_CNumberDisplayDelegate<float, 2, 0>(), true);
            parameter->SetNumberOfSteps(50);
            mParameterManager.AddParameter(parameter);
            WrapperLog().Log(kLogParameters, CLog::kDebug, "Ambrel_Parameters::EffectInit",
                             " Add Parameter id:", id, " name:", name, " value:", value,
                             " uid=", id);
        }
        // Processing starts only after the whole parameter list has been read.
        mFakeHost->StartProcessing();
    }
    return AAX_SUCCESS;
}

Aax::AAX_Result Ambrel_Parameters::UpdateParameterNormalizedValue(Aax::AAX_CParamID inID,
                                                                  double inValue,
                                                                  Aax::AAX_EUpdateSource inSource)
{
    return GuardEntry("Ambrel_Parameters::UpdateParameterNormalizedValue",
                      Aax::AAX_ERROR_UNKNOWN_EXCEPTION,
                      [&] { return UpdateParameter(inID, inValue, inSource); });
}

// Passes a changed value to the plug-in and then, in every case, lets the base class do its own
// update. The bypass is kept out by name because atoi gives 0 for text without leading digits, and
// the change would land on parameter 0. The lookup by id keeps out ids that were never registered.
Aax::AAX_Result Ambrel_Parameters::UpdateParameter(Aax::AAX_CParamID inID, double inValue,
                                                   Aax::AAX_EUpdateSource inSource)
{
    if (mFakeHost && inID != nullptr && std::strcmp(inID, Aax::kAAX_ParamID_MasterBypass) != 0 &&
        GetParameterByID(inID) != nullptr)
    {
        const int32_t index = std::atoi(inID);
        // The NaN tests are needed beside the comparison: NaN differs from every number, itself
        // included, so inValue != current alone would let it through. With current at 0.5, an
        // update to 0.5 sends nothing and one to 0.6 is passed on.
        double current = 0.0;
        // Only a value the plug-in does not have already goes to it: back to the default too.
        if (mFakeHost->GetCurrentValue(index, current) && !std::isnan(inValue) &&
            !std::isnan(current) && inValue != current)
        {
            CLog& log = WrapperLog();
            // The name is wanted for the log line alone, so the plug-in is asked for it only when
            // that line will be written.
            if (log.IsEnabled(kLogParameters, CLog::kDebug))
            {
                std::string name;
                float reported = 0.0f;
                if (!mFakeHost->GetParameterInfo(index, name, reported))
                    name = std::to_string(index);
                log.Log(kLogParameters, CLog::kDebug,
                        "Ambrel_Parameters::UpdateParameterNormalizedValue", " Update parameter ",
                        name, " from ", current, " to ", inValue);
            }
            // The value is sent twice, to the controller and as an input change for processing.
            // With only one of the calls, the two sides of the plug-in would hold different
            // values.
            mFakeHost->SetParamNormalizedOnController(static_cast<uint32_t>(index), inValue);
            mFakeHost->AddInputChangeForProcessing(static_cast<uint32_t>(index), inValue);
        }
    }
    return AAX_CEffectParameters::UpdateParameterNormalizedValue(inID, inValue, inSource);
}

// Stores the address of this object, not a copy of it, in the private data field, from which the
// render procedure takes it. The address is good only while this object lives.
Aax::AAX_Result Ambrel_Parameters::ResetFieldData(Aax::AAX_CFieldIndex inField, void* outData,
                                                  uint32_t inDataSize) const
{
    WrapperLog().Log(kLogParameters, CLog::kInfo, "Ambrel_Parameters::ResetFieldData");
    if (inField != kFieldPrivateData)
        return AAX_CEffectParameters::ResetFieldData(inField, outData, inDataSize);
    if (outData == nullptr || inDataSize < sizeof(Ambrel_Parameters*))
        return Aax::AAX_ERROR_NULL_OBJECT;
    // Zeroes the whole field first, so that any bytes beyond the pointer have a known value; the
    // size test above guarantees that the pointer itself fits.
    std::memset(outData, 0, inDataSize);
    const Ambrel_Parameters* self = this;
    std::memcpy(outData, &self, sizeof(self));
    return Aax::AAX_SUCCESS;
}

// --- chunks -------------------------------------------------------------------------------------

Aax::AAX_Result Ambrel_Parameters::GetNumberOfChunks(int32_t* outCount) const
{
    // The plug-in's chunk comes after those of the base class. If the base has 1, the host is told
    // 2, and index 1 is the one GetChunkIDFromIndex answers with the product code.
    const Aax::AAX_Result result = AAX_CEffectParameters::GetNumberOfChunks(outCount);
    if (result == Aax::AAX_SUCCESS)
        ++*outCount;
    return result;
}

Aax::AAX_Result Ambrel_Parameters::GetChunkIDFromIndex(int32_t inIndex,
                                                       Aax::AAX_CTypeID* outID) const
{
    int32_t baseCount = 0;
    AAX_CEffectParameters::GetNumberOfChunks(&baseCount);
    // Only the index just past the base's chunks is ours. Others, and a null outID, go to the base
    // class, which gives the answer for them.
    if (inIndex == baseCount && outID != nullptr)
    {
        *outID = kProductCode;
        return Aax::AAX_SUCCESS;
    }
    return AAX_CEffectParameters::GetChunkIDFromIndex(inIndex, outID);
}

Aax::AAX_Result Ambrel_Parameters::GetChunkSize(Aax::AAX_CTypeID inID, uint32_t* outSize) const
{
    if (inID != kProductCode)
        return AAX_CEffectParameters::GetChunkSize(inID, outSize);
    if (outSize == nullptr)
        return Aax::AAX_ERROR_NULL_OBJECT;
    *outSize = 0;
    return GuardEntry("Ambrel_Parameters::GetChunkSize", Aax::AAX_ERROR_UNKNOWN_EXCEPTION, [&] {
        // A null buffer makes this a size query: GetState writes the number of bytes into
        // *outSize. Without a plug-in the 0 set above stands and the answer is still success.
        if (mFakeHost)
            mFakeHost->GetState(*outSize, nullptr);
        return Aax::AAX_SUCCESS;
    });
}

Aax::AAX_Result Ambrel_Parameters::GetChunk(Aax::AAX_CTypeID inID,
                                            Aax::AAX_SPlugInChunk* ioChunk) const
{
    return GuardEntry("Ambrel_Parameters::GetChunk", Aax::AAX_ERROR_UNKNOWN_EXCEPTION,
                      [&] { return ReadChunk(inID, ioChunk); });
}

// On entry fSize is the room the host has in fData, on return the number of bytes written.
// GetState uses its size argument in the same two ways.
Aax::AAX_Result Ambrel_Parameters::ReadChunk(Aax::AAX_CTypeID inID,
                                             Aax::AAX_SPlugInChunk* ioChunk) const
{
    if (ioChunk == nullptr)
        return Aax::AAX_ERROR_NULL_OBJECT;
    WrapperLog().Log(kLogParameters, CLog::kInfo, "Ambrel_Parameters::GetChunk IN ", inID,
                     " size = ", ioChunk->fSize);
    if (inID != kProductCode)
        return AAX_CEffectParameters::GetChunk(inID, ioChunk);
    // fSize is signed, so a negative value is taken as no room at all and not cast to a huge
    // unsigned one. The figure is kept apart from size, which GetState overwrites, for the error
    // message.
    const uint32_t room = ioChunk->fSize > 0 ? static_cast<uint32_t>(ioChunk->fSize) : 0;
    uint32_t size = room;
    if (!mFakeHost)
        size = 0;
    else
        mFakeHost->GetState(size, ioChunk->fData);
    ioChunk->fSize = static_cast<int32_t>(size);
    ioChunk->fChunkID = kProductCode;
    // Size 0 is an error only when there is a plug-in. Say the host was told 1000 bytes and the
    // state has since grown to 1200: GetState leaves size at 0 and the host gets the error. With
    // no plug-in, 0 is the true size and the chunk is returned as a success.
    if (mFakeHost && size == 0)
    {
        // The state no longer fits what the host was told: an empty chunk would save the
        // project without the plug-in's sound.
        WrapperLog().Log(kLogParameters, CLog::kError, "Ambrel_Parameters::GetChunk ", inID,
                         ": the state grew past the ", room,
                         " bytes of the size query, nothing written; the host asks again");
        return Aax::AAX_ERROR_INCORRECT_CHUNK_SIZE;
    }
    WrapperLog().Log(kLogParameters, CLog::kInfo, "Ambrel_Parameters::GetChunk OUT ", inID,
                     " size = ", ioChunk->fSize);
    return Aax::AAX_SUCCESS;
}

Aax::AAX_Result Ambrel_Parameters::SetChunk(Aax::AAX_CTypeID inID,
                                            const Aax::AAX_SPlugInChunk* inChunk)
{
    return GuardEntry("Ambrel_Parameters::SetChunk", Aax::AAX_ERROR_UNKNOWN_EXCEPTION,
                      [&] { return WriteChunk(inID, inChunk); });
}

Aax::AAX_Result Ambrel_Parameters::WriteChunk(Aax::AAX_CTypeID inID,
                                              const Aax::AAX_SPlugInChunk* inChunk)
{
    if (inChunk == nullptr)
        return Aax::AAX_ERROR_NULL_OBJECT;
    if (inID != kProductCode)
        return AAX_CEffectParameters::SetChunk(inID, inChunk);
    WrapperLog().Log(kLogParameters, CLog::kInfo, "Ambrel_Parameters::SetChunk IN ", inID,
                     " size = ", inChunk->fSize);
    // A negative size must not reach the cast below, where -1 would become 4294967295 bytes.
    if (mFakeHost && inChunk->fSize >= 0)
    {
        // Lives to the end of this block, so no render call of this instance runs in the plug-in
        // while its state is replaced. The destructor lifts the hold even if SetState throws;
        // otherwise the instance would stay silent for good.
        RenderHold hold(this);
        mFakeHost->SetState(static_cast<uint32_t>(inChunk->fSize), inChunk->fData);
    }
    WrapperLog().Log(kLogParameters, CLog::kInfo, "Ambrel_Parameters::SetChunk OUT ", inID,
                     " size = ", inChunk->fSize);
    return Aax::AAX_SUCCESS;
}

namespace {

// The instance whose render call runs on this thread.
thread_local const Ambrel_Parameters* tRendering = nullptr;

}  // namespace

// Raises the render mark first and reads the hold count second, while RenderHold raises the count
// first and reads the mark second. With the sequentially consistent default order of these
// atomics, at least one side sees the other, so both can never go ahead together. Swapping the two
// steps, or using a weaker order, would break that.
bool Ambrel_Parameters::BeginRender()
{
    mInRender.store(true);
    if (mRenderHolds.load() > 0)
    {
        // The mark has to come down before leaving, because the holder may already be waiting for
        // it and no EndRender follows a false answer.
        mInRender.store(false);
        return false;
    }
    tRendering = this;
    return true;
}

// Call only after a BeginRender that answered true. Lowering the mark lets a waiting RenderHold go
// on, and what the render call wrote is visible to that thread by then.
void Ambrel_Parameters::EndRender()
{
    tRendering = nullptr;
    mInRender.store(false);
}

// Needs no atomic, since each thread sees its own copy of tRendering. It lets code find out that
// it is inside this instance's render call, where creating a RenderHold would wait for ever for
// that same call to end.
bool Ambrel_Parameters::IsRenderingOnThisThread() const
{
    return tRendering == this;
}

Ambrel_Parameters::RenderHold::RenderHold(Ambrel_Parameters* inParameters)
    : mParameters(inParameters)
{
    if (mParameters == nullptr)
        return;
    // A count and not a flag, so that holds can overlap: two holds take it from 0 to 2, and after
    // the first is gone it is 1 and rendering stays off. It must be raised before the wait, or a
    // new render call could start just after the loop ends.
    mParameters->mRenderHolds.fetch_add(1);
    while (mParameters->mInRender.load())
        std::this_thread::yield();
}

Ambrel_Parameters::RenderHold::~RenderHold()
{
    if (mParameters != nullptr)
        mParameters->mRenderHolds.fetch_sub(1);
}

}  // namespace Ambrel
