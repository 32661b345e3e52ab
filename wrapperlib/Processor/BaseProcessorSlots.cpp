// BaseProcessor: the value storage of the engine slots and the loading of instruments into
// the extra slots.
#include "wrapperlib/Processor/BaseProcessor.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InternalParamValues.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Processor/ProcessDataManager.h"

#include <stdexcept>

namespace Meridane {
namespace WrapperLib {

namespace {

// Builds the parameter values of an engine slot and swaps the instrument of a slot. A swap empties
// the slot, reads the new instrument's parameter file, points the slot at its description,
// rebuilds the values from that description and creates the engine last. Both operations work
// under the slot lock, during which blocks keep their input for later and output silence. The lock
// must nest, because the swap still holds it when it calls the value building.
CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

}  // namespace

// Returns true only when the internal values end up initialized. An unknown slot or a refused lock
// returns false with nothing changed.
bool BaseProcessor::InitSlotInternalValues(uint32_t inSlot)
{
    if (inSlot >= mInternalParamValues.size())
        return false;
    if (!LockSlots())
        return false;
    bool result = false;
    try
    {
        InternalParamValues& internalValues = *mInternalParamValues[inSlot];
        // Slot 0 keeps its values across calls. An extra slot may have a new description, so its
        // values are cleared to make the Init below run again.
        if (inSlot != 0)
            internalValues.Clear();
        if (!internalValues.IsInitialized())
            internalValues.Init(GetInstrumentParamDesc(inSlot));

        VstValues& vstValues = mVstParamValues[inSlot];
        if (inSlot != 0 || vstValues.mValues == nullptr)
        {
            const InstrumentParamDescProxy& proxy = GetParamDescProxy();
            const uint32_t count = proxy.GetNbVstParams(inSlot);
            // Filled locally and moved in only when complete: a descriptor that throws halfway
            // never leaves a partly filled array in the slot.
            auto values = std::make_unique<VstValueCell[]>(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                const ParamValue& value = proxy.GetDescriptorInSlot(inSlot, i).mData;
                // Parameters whose default is not a float start at 0.
                values[i].Reset(value.IsFloat() ? value.GetFloat() : 0.0f);
            }
            vstValues.mValues = std::move(values);
            vstValues.mCount = count;
            // Echoes are tracked for slot 0 only, one entry per host parameter, so their storage
            // must have the same count.
            if (inSlot == 0)
                mHostEchoes.Resize(count);
        }
        if (vstValues.mValues != nullptr)
        {
            // A new engine in the slot: what the last one showed counts no more.
            vstValues.mReports = std::make_unique<EngineReport[]>(vstValues.mCount);
        }
        result = internalValues.IsInitialized();
    }
    catch (const std::out_of_range&)
    {
        // A slot without description (logged by the proxy): nothing to build.
        mVstParamValues[inSlot] = VstValues();
    }
    // Runs after a failure too, so that the known ids are rebuilt for whatever the slot now holds.
    BuildKnownInternalParamIds(inSlot);
    UnlockSlots();
    return result;
}

// Instrument 0 stands for an empty slot. False means a bad index or slot, a refused lock, or a
// step that failed after the old engine was removed.
bool BaseProcessor::LoadInstrumentOnSlot(int32_t inInstrumentIndex, int32_t inSlot)
{
    if (inInstrumentIndex < 0 || inInstrumentIndex >= kNbInstruments || inSlot < 0)
    {
        Log().Log(kLogAudioEngine, CLog::kError, "[Processor] no instrument ", inInstrumentIndex,
                  " for slot ", inSlot);
        return false;
    }
    const auto slot = static_cast<uint32_t>(inSlot);
    const auto index = static_cast<uint32_t>(inInstrumentIndex);
    const std::string name = JuceMeridaneLib::GetInstrumentFullName(index);
    // Index 0 has no descriptor to look up; it maps to -1, the id an empty slot reports.
    const int32_t processorId = index == 0 ? -1
                                           : CSingleton<ProcessorDescriptors>::GetInstance()
                                                 ->GetDescriptorByFullName(name)
                                                 .mProcessorId;
    if (mPlugInsManager != nullptr && slot >= mPlugInsManager->GetNbSlots())
    {
        Log().Log(kLogAudioEngine, CLog::kError, "[Processor] no slot ", slot, " for ", name);
        return false;
    }
    // Asking for instrument 0 on an empty slot compares -1 with -1 and stops here, without locking
    // or rebuilding.
    if (mPlugInsManager == nullptr || mPlugInsManager->GetProcessorIdForSlot(slot) == processorId)
    {
        Log().Log(kLogAudioEngine, CLog::kNotice, "[Processor] ", name, " already loaded on slot ",
                  slot);
        return true;
    }

    Log().Log(kLogAudioEngine, CLog::kNotice, "[Processor] Loading Params and Engine on slot ",
              slot, " instrument id = ", name);
    if (!LockSlots())
        return false;
    bool result = false;
    if (mProcessDataManager != nullptr)
        mProcessDataManager->ClearSlotQueues(slot);
    // The old engine goes before its description and values are replaced beneath it.
    mPlugInsManager->CreateProcessorInSlot(-1, slot);

    bool described = true;
    if (index != 0)
    {
        std::string folder;
        const std::string fileName = name + ".xml";
        // A file that is not found is no failure: described stays true and the load goes on.
        if (CSingleton<Resources>::GetInstance()->FindFile(fileName, folder, true))
        {
            ContentLoader loader(index);
            if (loader.Load(folder + fileName) == MultiThreadLoader::kLoadFailed)
            {
                Log().Log(kLogParam, CLog::kError, "The parameter file '", folder + fileName,
                          "' has not been parsed correctly");
                described = false;
            }
        }
    }
    // Cleared again, since anything queued during the file load still refers to the former
    // description.
    if (mProcessDataManager != nullptr)
        mProcessDataManager->ClearSlotQueues(slot);
    // A description that cannot be read leaves the slot empty, description included, so that
    // no parameter of the former instrument stays without its engine.
    GetParamDescProxy().SetInstrumentIndexForSlot(slot, index == 0 || !described
                                                            ? -1
                                                            : static_cast<int32_t>(index));
    // Must follow the index change above, as the values are built from the slot's current
    // description.
    const bool valuesBuilt = InitSlotInternalValues(slot);
    if (described && valuesBuilt)
        result = mPlugInsManager->CreateProcessorInSlot(processorId, slot);
    UnlockSlots();
    return result;
}

}  // namespace WrapperLib
}  // namespace Meridane
