/*
 * Turns the shared descriptor list into loaded libraries and factories, fills slots with handlers
 * made from those factories, and connects each handler to the instrument of the same slot. Control
 * runs from the list check, which sizes the slot tables, through loading, which also fills slot 0,
 * to slot creation, which initialises a handler and then walks the instrument's descriptors one by
 * one. A processor id serves as list position, library index and factory key alike. The slot-to-id
 * table decides which descriptors belong to a slot's engine, and the stored sample rate is given
 * to handlers created later.
 */
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/SharedLibrary.h"
#include "basictools/resources/Resources.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDesc.h"
#include "wrapperlib/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Shared/IParametersModifier.h"

#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

ProcessorDescriptors& Descriptors()
{
    return *CSingleton<ProcessorDescriptors>::GetInstance();
}

}  // namespace

PlugInsManager::PlugInsManager() = default;

// The explicit clears matter: left to member destruction, which runs in reverse order of
// declaration, the libraries would go before the factories, and deleting a factory would then run
// code that is already unloaded.
PlugInsManager::~PlugInsManager()
{
    // Engine objects go before the code that made them.
    mPluginSlots.clear();
    mPlugInFactories.clear();
    mSharedLibraries.clear();
}

// Factories and libraries of an earlier load are not released here, only the slots. The duplicate
// test looks at the factory map, so a list whose ids already have an entry from an earlier load is
// rejected.
bool PlugInsManager::CheckProcessorDescriptors(IParametersModifier* inParamsModifier)
{
    mParamsModifier = inParamsModifier;
    mPlugInsLoaded = false;

    ProcessorDescriptors& descriptors = Descriptors();
    const uint32_t count = descriptors.GetSize();
    const std::size_t nbSlots = count == 1 ? 1 : kMaxSlots;
    // Clearing first destroys the handlers of an earlier setup; resize alone would keep those
    // within the new size.
    mPluginSlots.clear();
    mPluginSlots.resize(nbSlots);
    mSlotIdToProcessorIdCache.assign(nbSlots, -1);

    for (uint32_t i = 0; i < count; ++i)
    {
        const ProcessorDescriptor& desc = descriptors.GetDescriptor(static_cast<int32_t>(i));
        // Id and position must agree because later code passes the id straight to GetDescriptor
        // and uses it as the index into mSharedLibraries.
        if (desc.mProcessorInstanceName.empty() || desc.mProcessorId != static_cast<int32_t>(i))
        {
            Logger().Log(kLogDescription, CLog::kError, "one of the processor is bad");
            return false;
        }
        if (mPlugInFactories.count(desc.mProcessorId) != 0)
        {
            Logger().Log(kLogDescription, CLog::kError, "twice the same ",
                         MERIDANE_WATCH(desc.mProcessorId),
                         MERIDANE_WATCH(desc.mProcessorInstanceName),
                         " ProcessorDescriptor state:", "\n", " ", descriptors.Dump());
            return false;
        }
    }
    return true;
}

bool PlugInsManager::LoadPlugIns()
{
    if (mPlugInsLoaded)
    {
        Logger().Log(kLogInternal, CLog::kError, "Plugins already loaded, no need to reload");
        return true;
    }
    ProcessorDescriptors& descriptors = Descriptors();
    const uint32_t count = descriptors.GetSize();
    // LoadPlugIn refuses ids beyond this vector, so it needs its full size before the first load.
    // New entries are null until their library is attempted.
    mSharedLibraries.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const ProcessorDescriptor& desc = descriptors.GetDescriptor(static_cast<int32_t>(i));
        const std::string& processor_name = desc.mProcessorInstanceName;
        const std::string& libPath = desc.mProcessorType;
        if (LoadPlugIn(static_cast<int32_t>(i)))
        {
            // The slot is filled as soon as its library is loaded, before later libraries are
            // tried. The result is not used here; a main engine that fails does not stop the loop.
            if (desc.mIsMain)
                CreateProcessorInSlot(static_cast<int32_t>(i), 0);
        }
        else
        {
            Logger().Log(kLogInternal, CLog::kError, "could not load the engine ",
                         MERIDANE_WATCH(processor_name.c_str()), MERIDANE_WATCH(libPath.c_str()));
        }
    }
    // Set even when some libraries failed, so calling LoadPlugIns again does not retry them.
    mPlugInsLoaded = true;
    return true;
}

bool PlugInsManager::LoadPlugIn(int32_t inProcessorId)
{
    ProcessorDescriptors& descriptors = Descriptors();
    // The casts let one comparison reject negative ids too: -1 becomes 4294967295, which is not
    // below the list size.
    if (static_cast<uint32_t>(inProcessorId) >= descriptors.GetSize() ||
        static_cast<uint32_t>(inProcessorId) >= mSharedLibraries.size())
    {
        Logger().Log(kLogProcess, CLog::kError, "invalid processor id");
        return false;
    }
    const std::string fileText = descriptors.GetDescriptor(inProcessorId).mProcessorType;
    // Leaves before a factory entry is made, so a descriptor without a library name is not counted
    // by GetNbPlugIns.
    if (fileText.empty())
        return false;

    std::string folder;
    if (!CSingleton<Resources>::GetInstance()->FindFile(fileText, folder, true))
    {
        Logger().Log(kLogProcess, CLog::kError, "unable to find lib: ", fileText);
        return false;
    }
    // No separator is inserted, so any that is needed must already be at the end of the folder
    // text FindFile delivers.
    const std::string path = folder + fileText;
    try
    {
        Logger().Log(kLogProcess, CLog::kNotice, "Loading PlugIn ", path, "...");
        std::unique_ptr<SharedLibrary>& library =
            mSharedLibraries[static_cast<std::size_t>(inProcessorId)];
        // A factory made from a library must go before that library is replaced.
        mPlugInFactories.erase(inProcessorId);
        library = std::make_unique<SharedLibrary>();
        // The index operator creates a null entry before loading starts. If loading fails or
        // throws, that entry remains, which is why CreateProcessorInSlot tests the pointer as well
        // as the key.
        std::unique_ptr<Processor::IProcessorFactory>& factory = mPlugInFactories[inProcessorId];
        factory = PlugInHandler::LoadProcessorFactory(*library, path);
        return factory != nullptr;
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogProcess, CLog::kError, "ERROR : exception caught",
                     MakeLogWatch("what", exception.what()));
    }
    catch (...)
    {
        Logger().Log(kLogProcess, CLog::kError, "ERROR : exception caught");
    }
    return false;
}

// Works in a fixed order: validate the slot, record the id, replace the handler, initialise it,
// set the rate, then bind. Failures up to the missing instrument return at once; a refused rate or
// a failed binding only turns the final result false while the remaining steps still run.
bool PlugInsManager::CreateProcessorInSlot(int32_t inProcessorId, uint32_t inSlot)
{
    if (inSlot >= kMaxSlots)
    {
        Logger().Log(kLogProcess, CLog::kError, "invalid processor slot id:", inSlot);
        return false;
    }
    if (mParamsModifier == nullptr)
        return false;
    if (inSlot >= mSlotIdToProcessorIdCache.size())
    {
        Logger().Log(kLogProcess, CLog::kError, "invalid processor slot id:", inSlot,
                     " (mSlotIdToProcessorIdCache Size:", mSlotIdToProcessorIdCache.size(), ")");
        return false;
    }
    if (inSlot >= mPluginSlots.size())
    {
        Logger().Log(kLogProcess, CLog::kError, "invalid processor slot id:", inSlot,
                     " (mPluginSlots Size:", mPluginSlots.size(), ")");
        return false;
    }

    // Must precede the binding loops, since InitBindingParamId compares each descriptor's
    // processor id with this entry and would otherwise skip the new engine's parameters.
    mSlotIdToProcessorIdCache[inSlot] = inProcessorId;
    std::unique_ptr<PlugInHandler>& handler = mPluginSlots[inSlot];
    if (inProcessorId == -1)
    {
        if (handler)
        {
            handler->Terminate();
            handler.reset();
        }
        return true;
    }

    const auto found = mPlugInFactories.find(inProcessorId);
    if (found == mPlugInFactories.end() || !found->second)
    {
        Logger().Log(kLogProcess, CLog::kError, "invalid processorid ", inProcessorId,
                     " for mPlugInFactories");
        return false;
    }
    Processor::IProcessorFactory& factory = *found->second;
    const std::string name = PlugInHandler::GetFactoryTexts(factory).mProductName;
    // The previous handler terminates and deletes its processor first.
    handler.reset();
    // With the old handler already gone, the old and new processors of this slot never exist
    // together. The factory is only borrowed; the map keeps ownership.
    handler = std::make_unique<PlugInHandler>(name, &factory);
    if (!handler->Initialize())
    {
        Logger().Log(kLogInternal, CLog::kError, "could not init the engine ", name);
        return false;
    }
    // Passes the member itself because the handler gives the engine the address of the rate; until
    // SetUpProcessing has stored another value, this is the default 44100.
    bool result = handler->SetUpProcessing(mSampleRate);

    InstrumentParamDescProxy& proxy = mParamsModifier->GetParamDescProxy();
    if (!proxy.IsSlotUsed(inSlot))
    {
        // Callers place the instrument first; a slot without one has nothing to bind.
        Logger().Log(kLogProcess, CLog::kError, "no instrument in slot ", inSlot, ": the engine ",
                     name, " runs without bound parameters");
        return false;
    }
    InstrumentParamDesc* instrument = nullptr;
    try
    {
        instrument = &proxy.GetInstrumentParamDesc(inSlot);
    }
    catch (const std::out_of_range&)
    {
        return false;  // logged by the proxy
    }

    // Outside slot 0, an engine that has the preset-loading parameter is told 1 before the initial
    // values arrive and 0 after the last one, so it can tell this burst from ordinary changes. If
    // the instrument or the engine lacks the parameter, binding runs without the bracket.
    int32_t loadingEngineId = -1;
    bool loadingBracket = false;
    int32_t presetLoadingId = -1;
    if (inSlot != 0 &&
        mParamsModifier->GetKnownInternalParamId(kKeyPresetLoading, presetLoadingId, inSlot))
    {
        const ParameterDescriptor& loadingDesc =
            proxy.GetParameterDescriptor(static_cast<uint32_t>(presetLoadingId));
        if (handler->GetProcessorParamId(loadingDesc.mProcessorParamName, loadingEngineId))
        {
            loadingBracket = true;
            handler->SetParameter(loadingEngineId, 1.0f);
        }
    }

    const uint32_t nbVst = instrument->GetNbVstParams();
    for (uint32_t i = 0; i < nbVst; ++i)
    {
        const int32_t id = static_cast<int32_t>(ComposeSlotParamId(inSlot, i, false));
        // The call stands left of the && so that it still runs once result is false; swapped, the
        // first failure would leave the remaining descriptors unbound.
        result = InitBindingParamId(id, inSlot, i, *instrument) && result;
    }
    const uint32_t nbInternal = instrument->GetNbInternalParams();
    for (uint32_t i = 0; i < nbInternal; ++i)
    {
        const int32_t id = static_cast<int32_t>(ComposeSlotParamId(inSlot, i, true));
        // The parameter id and the descriptor index are separate numbers: the id also encodes the
        // slot, while the index is local to the instrument. Internal descriptor 2 gets index
        // 0x80000002.
        result = InitBindingParamId(id, inSlot, i | kInternalParamIdFlag, *instrument) && result;
    }

    // No return lies between the two ends of the bracket, so the engine leaves its loading state
    // even when bindings failed.
    if (loadingBracket)
        handler->SetParameter(loadingEngineId, 0.0f);

    // The result also includes the rate setup, so FAILED can be logged although every descriptor
    // was bound.
    Logger().Log(kLogParameters, CLog::kNotice,
                 result ? "[XML] Binding between vst3 and engine parameters OK"
                        : "[XML] Binding between vst3 and engine parameters FAILED");
    return result;
}

float PlugInsManager::GetCurrentFloatValue(int32_t inParamId)
{
    if (!InternalParamIds::IsInternalParam(static_cast<uint32_t>(inParamId)))
        return mParamsModifier->GetVstParameterValue(inParamId);
    int32_t size = 0;
    const void* data = nullptr;
    mParamsModifier->GetInternalValue(inParamId, size, data);
    // Internal values arrive as raw bytes; a missing value, or one that is not exactly 4 bytes
    // long, reads as 0.0.
    return data != nullptr && size == 4 ? LoadFloatBytes(data) : 0.0f;
}

// True means bound or nothing to do, so skipped descriptors do not spoil the caller's result.
// False means an engine name that was not found, a binding that could not be stored, or an initial
// value that was not accepted.
bool PlugInsManager::InitBindingParamId(int32_t inParamId, uint32_t inSlot,
                                        uint32_t inDescriptorIndex,
                                        InstrumentParamDesc& ioInstrument)
{
    if (inSlot >= GetNbSlots())
    {
        Logger().Log(kLogParameters, CLog::kError,
                     "InitBindingParamId: slot id out of range: ", inSlot);
        return false;
    }
    PlugInHandler* handler = mPluginSlots[inSlot].get();
    if (handler == nullptr)
        return true;

    const ParameterDescriptor& desc = ioInstrument.GetDescriptor(inDescriptorIndex);
    if (desc.mProcessorId != mSlotIdToProcessorIdCache[inSlot] || !desc.mTransmitToEngine)
        return true;
    if (desc.mProcessorParamName.empty())
    {
        Logger().Log(kLogParameters, CLog::kError, "the parameter ", desc.mName,
                     " did not provide processor_paramname informations and can't be connected");
        return true;
    }
    int32_t engineId = -1;
    if (!handler->GetProcessorParamId(desc.mProcessorParamName, engineId))
    {
        Logger().Log(kLogParameters, CLog::kError, "param ", desc.mProcessorParamName,
                     " not found in the engine ", handler->GetName(),
                     ". Meaning VST not recognized");
        return false;
    }
    // Has to come before the value is sent, because CreateParameterPacket takes the engine id from
    // the descriptor.
    if (!ioInstrument.SetDescriptorPlugInsBinding(inDescriptorIndex, engineId))
    {
        Logger().Log(kLogInternal, CLog::kError, "could not set bindinginfo of the descriptor ");
        return false;
    }
    // The binding is kept, but neither the initial value is sent nor the listener below
    // registered.
    if ((desc.mFlags & ParameterDescriptor::kFlagIgnoreOnLoad) != 0)
        return true;

    bool sent = false;
    if (desc.mData.IsFloat())
    {
        Processor::ParameterPacket packet;
        // The && keeps a value that cannot be mapped from reaching the engine. For a discrete
        // descriptor with 4 items, 0.5 selects item 2, and the packet carries that item's engine
        // value instead of 0.5.
        sent = handler->CreateParameterPacket(desc, GetCurrentFloatValue(inParamId), packet) &&
               handler->SetParameter(packet.mId, packet.mValue);
    }
    else
    {
        int32_t size = 0;
        const void* data = nullptr;
        mParamsModifier->GetInternalValue(inParamId, size, data);
        // The sign test protects the cast, which would turn a size of -1 into 4294967295 bytes. A
        // size of 0 with a non-null pointer is still sent.
        sent = data != nullptr && size >= 0 &&
               handler->SetParameterData(engineId, data, static_cast<uint32_t>(size));
    }
    if (!sent)
    {
        Logger().Log(kLogParameters, CLog::kWarning, "set parameter failed for param ", desc.mName,
                     " param id ", inParamId);
        return false;
    }
    if (desc.mEngineListener)
        ioInstrument.AddEngineListener(inDescriptorIndex);
    return true;
}

// A null pointer sends the stored rate again. A handler whose engine refused initialisation stays
// in its slot and refuses the rate too, so the result is false for as long as it is there.
bool PlugInsManager::SetUpProcessing(const float* inSampleRate)
{
    if (inSampleRate != nullptr)
        mSampleRate = *inSampleRate;
    bool result = true;
    for (const std::unique_ptr<PlugInHandler>& handler : mPluginSlots)
    {
        if (!handler)
            continue;
        if (!handler->SetUpProcessing(mSampleRate))
        {
            Logger().Log(kLogInit, CLog::kError,
                         "error when setting processor::setup on plug in handler ",
                         handler->GetName(), MERIDANE_LOG_LOCATION);
            result = false;
        }
    }
    return result;
}

PlugInHandler* PlugInsManager::GetPlugInHandler(uint32_t inSlot) const
{
    if (inSlot >= mPluginSlots.size())
    {
        Logger().Log(kLogProcess, CLog::kError, "invalid processor slot id");
        return nullptr;
    }
    // The slot keeps ownership; the pointer is valid only until the slot is refilled, emptied or
    // cleared.
    return mPluginSlots[inSlot].get();
}

int32_t PlugInsManager::GetProcessorIdForSlot(uint32_t inSlot) const
{
    if (inSlot >= mSlotIdToProcessorIdCache.size())
    {
        Logger().Log(kLogProcess, CLog::kError, "invalid processor slot id");
        return -1;
    }
    // This is the id last requested, not proof of a running engine: asking for an id without a
    // factory in an empty slot records that id, while GetPlugInHandler still gives null.
    return mSlotIdToProcessorIdCache[inSlot];
}

bool PlugInsManager::CreateParameterPacket(uint32_t inSlot, const ParameterDescriptor& inDescriptor,
                                           float inValue,
                                           Processor::ParameterPacket& outPacket) const
{
    // Tests the slot directly instead of through GetPlugInHandler, whose log for a bad slot would
    // allocate on the audio thread.
    if (inSlot >= mPluginSlots.size() || !mPluginSlots[inSlot])
        return false;
    return mPluginSlots[inSlot]->CreateParameterPacket(inDescriptor, inValue, outPacket);
}

}  // namespace WrapperLib
}  // namespace Meridane
