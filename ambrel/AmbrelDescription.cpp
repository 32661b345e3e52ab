// The wrapper's registration (GetEffectDescriptions and the descriptions it fills) and its
// render procedure. Registration runs on the host's registration thread; the render procedure
// on its real-time thread, where it allocates nothing and waits for nothing.
//
// The library lives in its host's process: while it loads, its log is sent to a file of its
// own in the user's data folder ("<data>/Meridane/Ambrel/Ambrel.log"), never to the host's
// standard output ("log.conf" and TARNIX_LOG_OUTPUT still choose otherwise).

#include "Ambrel_Parameters.h"
#include "PluginSearch.h"
#include "WrapperConstants.h"
#include "WrapperGUI.h"
#include "WrapperLog.h"

#include "ambrel/AaxStandIn/AcfEntryPoints.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

using namespace Aax;
using Meridane::CLog;

namespace Ambrel {

namespace {

// Exists only for its constructor: the constant below is initialised as the library loads, which
// sets the log's destination before the host calls an entry point.
struct LibraryLogOutput
{
    LibraryLogOutput() { CLog::SetModuleOutput(CLog::ModuleOutput::kOwnFile); }
};
const LibraryLogOutput kLibraryLogOutput;

}  // namespace

const char* WrapperPluginType()
{
    return AMBREL_PLUGIN_TYPE;
}

namespace {

// Writes silence from inFirstChannel up to the last output channel, skipping channels that have no
// buffer. Starting at 0 silences the whole instance; starting at kInputChannels leaves alone the
// channels a bypass has just copied.
void ZeroOutputs(const SAmbrelContext& inContext, int32_t inFirstChannel, int32_t inFrames)
{
    if (inContext.mOutputs == nullptr)
        return;
    for (int32_t channel = inFirstChannel; channel < kOutputChannels; ++channel)
        if (inContext.mOutputs[channel] != nullptr)
            std::fill_n(inContext.mOutputs[channel], inFrames, 0.0f);
}

}  // namespace

// The range holds one context pointer per instance, and inInstancesEnd points one past the last.
// Each instance is either passed through (bypass), silenced or rendered by its plug-in, and every
// early way out is a continue, so one instance that cannot render does not keep the next from its
// turn.
void Ambrel_AlgorithmProcessProc(void* const inInstancesBegin[], const void* inInstancesEnd)
{
    for (void* const* walk = inInstancesBegin; walk != inInstancesEnd; ++walk)
    {
        const auto* context = static_cast<const SAmbrelContext*>(*walk);
        if (context == nullptr)
            continue;
        // A missing or negative length becomes 0 frames. Without the clamp, a length of -1 would
        // turn into a huge byte count at the size_t cast below.
        const int32_t frames =
            context->mBufferLength != nullptr ? std::max<int32_t>(0, *context->mBufferLength) : 0;
        if (context->mBypass != nullptr && *context->mBypass != 0)
        {
            // memmove, because a host may hand the same memory as input and output, and memcpy
            // does not allow overlap. Bypass never touches the plug-in, so it needs no BeginRender
            // and keeps passing audio while a RenderHold lives.
            for (int32_t channel = 0; channel < kInputChannels; ++channel)
                if (context->mInputs != nullptr && context->mInputs[channel] != nullptr &&
                    context->mOutputs != nullptr && context->mOutputs[channel] != nullptr)
                    std::memmove(context->mOutputs[channel], context->mInputs[channel],
                                 static_cast<size_t>(frames) * sizeof(float));
            // Output channels beyond the inputs have no source to copy from, so they are silenced.
            ZeroOutputs(*context, kInputChannels, frames);
            continue;
        }
        // The private data field holds the address that ResetFieldData stored there, so one
        // dereference gives the instance's parameters object.
        Ambrel_Parameters* parameters =
            context->mPrivateData != nullptr ? *context->mPrivateData : nullptr;
        // BeginRender has to stay the last test: once it answers true, EndRender must follow, and
        // a later test that failed would skip it. When it answers false it has already withdrawn
        // its own mark, so this path leaves without EndRender.
        if (parameters == nullptr || parameters->GetFakeHost() == nullptr ||
            !parameters->BeginRender())
        {
            ZeroOutputs(*context, 0, frames);
            continue;
        }
        // Whatever Process throws is stopped here so that control still reaches EndRender. If it
        // did not, mInRender would stay true and the next RenderHold on this instance would wait
        // for ever.
        try
        {
            parameters->GetFakeHost()->Process(*context);
        }
        catch (const std::exception& error)
        {
            WrapperLog().Log(Meridane::kLogProcess, CLog::kError, "Exception in Process - ",
                             error.what());
            // The plug-in may have filled part of the buffers before it threw, so the whole block
            // is replaced by silence.
            ZeroOutputs(*context, 0, frames);
        }
        catch (...)
        {
            WrapperLog().Log(Meridane::kLogProcess, CLog::kError, "Exception in Process - ",
                             "unknown");
            ZeroOutputs(*context, 0, frames);
        }
        parameters->EndRender();
    }
}

void Ambrel_DescribeAlgorithmComponent(AAX_IComponentDescriptor* inComponent)
{
    WrapperLog().Log(Meridane::kLogDescription, CLog::kInfo, " Ambrel_DescribeAlgorithmComponent ",
                     kProductName);
    inComponent->AddAudioIn(kFieldInputs);
    inComponent->AddAudioOut(kFieldOutputs);
    inComponent->AddAudioBufferLength(kFieldBufferLength);
    inComponent->AddMIDINode(kFieldMidiInput, AAX_eMIDINodeType_LocalInput, kProductName, 0xffff);
    inComponent->AddMIDINode(kFieldMidiOutput, AAX_eMIDINodeType_LocalOutput, kProductName, 0xffff);
    inComponent->AddMIDINode(kFieldTransport, AAX_eMIDINodeType_Transport, kProductName, 0xffff);
    inComponent->AddSampleRate(kFieldSampleRate);
    inComponent->AddDataInPort(kFieldBypass, sizeof(int32_t), AAX_eDataInPortType_Unbuffered);
    // The field has room for a pointer only, not for the object; ResetFieldData fills it in.
    inComponent->AddPrivateData(kFieldPrivateData, sizeof(Ambrel_Parameters*), 0);
    WrapperLog().Log(Meridane::kLogDescription, CLog::kInfo, "Private data added");
    for (int i = 0; i < kAuxOutputStems; ++i)
    {
        // The names count from 0: "OutputStem_0", "OutputStem_1" and so on up to kAuxOutputStems -
        // 1.
        char name[256];
        std::snprintf(name, sizeof(name), "OutputStem_%d", i);
        inComponent->AddAuxOutputStem(0, AAX_eStemFormat_Stereo, name);
    }
    AAX_IPropertyMap* properties = inComponent->NewPropertyMap();
    if (properties == nullptr)
        return;
    properties->AddProperty(AAX_eProperty_ManufacturerID, static_cast<int32_t>(kMakerCode));
    properties->AddProperty(AAX_eProperty_ProductID, static_cast<int32_t>(kProductCode));
    properties->AddProperty(AAX_eProperty_CanBypass, 1);
    properties->AddProperty(AAX_eProperty_UsesClientGUI, 0);
    properties->AddProperty(AAX_eProperty_InputStemFormat, AAX_eStemFormat_Stereo);
    properties->AddProperty(AAX_eProperty_OutputStemFormat, AAX_eStemFormat_Stereo);
    properties->AddProperty(AAX_eProperty_PlugInID_Native, static_cast<int32_t>(kProductCode));
    properties->AddProperty(AAX_eProperty_LatencyContribution, 0x7fffffff);
    // The render procedure is registered together with its properties, so the map is filled before
    // this call.
    inComponent->AddProcessProc_Native(&Ambrel_AlgorithmProcessProc, properties);
}

AAX_Result Ambrel_GetPlugInDescription(AAX_IEffectDescriptor* inDescriptor)
{
    WrapperLog().Log(Meridane::kLogDescription, CLog::kInfo, " Ambrel_GetPlugInDescription ",
                     kProductName);
    AAX_IComponentDescriptor* component = inDescriptor->NewComponentDescriptor();
    if (component == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    inDescriptor->AddName(kProductName);
    inDescriptor->AddCategory(AAX_ePlugInCategory_SWGenerators);
    Ambrel_DescribeAlgorithmComponent(component);
    inDescriptor->AddComponent(component);
    // Both factories are passed as the same untyped procedure pointer. The id beside each is all
    // that tells the host which signature to call it with, so pointer and id must be changed
    // together.
    inDescriptor->AddProcPtr(reinterpret_cast<AAX_CProcPtr>(&Ambrel_Parameters::Create),
                             kAAX_ProcPtrID_Create_EffectParameters);
    inDescriptor->AddProcPtr(reinterpret_cast<AAX_CProcPtr>(&CWrapperGUI::Create),
                             kAAX_ProcPtrID_Create_EffectGUI);
    return AAX_SUCCESS;
}

}  // namespace Ambrel

// Describes the one effect and adds it to the collection only if its description succeeded. The
// result starts as the null-object error, which is what the host gets when the collection supplies
// no descriptor.
AAX_Result GetEffectDescriptions(AAX_ICollection* outCollection)
{
    using namespace Ambrel;
    WrapperLog().Log(Meridane::kLogDescription, CLog::kInfo, " Entry point on our plugin ",
                     kProductName);
    std::string conf;
    // The configuration is applied before the effect is described, so the description's log lines
    // already follow it; the line above is still logged under the earlier settings.
    if (FindWrapperFile("log.conf", conf))
    {
        WrapperLog().ApplyConfigFile(conf, "");
        WrapperLog().Log(Meridane::kLogDescription, CLog::kInfo, "GetEffectDescriptions");
    }
    AAX_Result result = AAX_ERROR_NULL_OBJECT;
    if (AAX_IEffectDescriptor* descriptor = outCollection->NewDescriptor())
    {
        result = Ambrel_GetPlugInDescription(descriptor);
        if (result == AAX_SUCCESS)
            result = outCollection->AddEffect(kAaxBundleId, descriptor);
    }
    // The maker and package details are set whatever the result was, and do not change it.
    outCollection->SetManufacturerName(kMakerName);
    outCollection->AddPackageName(kProductName);
    outCollection->SetPackageVersion(1);
    return result;
}
