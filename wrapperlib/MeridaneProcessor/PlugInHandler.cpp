/*
 * Drives one audio engine processor through its life: a factory from a shared library creates it,
 * initialisation reads its parameter table, then blocks, parameters and state are passed through
 * until termination. The table read at initialisation is kept as two maps, name to engine id and
 * engine id to info, and the conversions between plug-in values and engine values look parameters
 * up there. An atomic flag tells whether the engine is initialised, and the calls that reach a
 * running engine test it first. A mutex keeps block processing and termination apart: termination
 * waits for it, while processing gives up at once and counts the block as skipped.
 */
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/SharedLibrary.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/Params/ParameterDescriptor.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <vector>

namespace Meridane {
namespace WrapperLib {

using Processor::IProcessorFactory;
using Processor::ParameterPacket;
using Processor::ParamInfo;
using Processor::ProcessData;

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// Float to signed 32-bit integer, dropping the fraction. Values beyond the integer range
// (and NaN) saturate instead of being undefined.
int32_t Truncate(float inValue)
{
    // The test is negated so that NaN, for which every ordered comparison is false, also lands
    // here; only NaN differs from itself, so it gives 0 and the rest give INT32_MIN.
    if (!(inValue > -2147483648.0f))
        return inValue != inValue ? 0 : INT32_MIN;
    // The bound is 2^31, which a float holds exactly. INT32_MAX itself would round up to it, so
    // the comparison must be >= for the cast below to stay in range.
    if (inValue >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(inValue);
}

// The name of a ParamInfo, bounded by its array even when the engine left no terminator.
std::string NameOf(const ParamInfo& inInfo)
{
    return std::string(inInfo.mName, ::strnlen(inInfo.mName, ParamInfo::kNameSize));
}

// The file name of a data dump taken now: the ctime text without blanks and newlines, then
// ".dumplog".
std::string DumpFileName()
{
    std::string text;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char buffer[100] = {};
    // When the clock or the conversion fails, text stays empty and the dump is named just
    // ".dumplog". The name resolves to seconds, so two dumps within the same second share a file
    // and the later one replaces the earlier.
    if (now != static_cast<std::time_t>(-1) && ::localtime_r(&now, &local) != nullptr &&
        std::strftime(buffer, sizeof(buffer), "%a %b %e %H:%M:%S %Y\n", &local) > 0)
        text = buffer;
    std::string name;
    for (char c : text)
        if (c != ' ' && c != '\n')
            name += c;
    return name + ".dumplog";
}

}  // namespace

// A null factory is accepted and leaves the handler without a processor; Initialize then logs an
// error and returns false until CreateProcessor supplies one.
PlugInHandler::PlugInHandler(std::string inPlugInName, IProcessorFactory* inFactory)
    : mPlugInName(std::move(inPlugInName))
{
    if (inFactory != nullptr)
        mProcessor.reset(inFactory->CreateProcessor());
}

// The engine is terminated in the body because mProcessor is released only after it. The flag is
// tested first since Terminate logs an error on a handler that is not initialised.
PlugInHandler::~PlugInHandler()
{
    if (IsInitialized())
    {
        Terminate();
        Logger().Log(kLogProcess, CLog::kInfo, "Dtor (call terminate) for plugins ", mPlugInName,
                     "...");
    }
}

// Level 1 becomes a warning and 2 an error; any other value, negative ones included, is logged as
// a notice. A null message is logged as empty text.
void PlugInHandler::Log(const char* inMessage, int32_t inLevel)
{
    int level = CLog::kNotice;
    if (inLevel == 1)
        level = CLog::kWarning;
    else if (inLevel == 2)
        level = CLog::kError;
    Logger().Log(kLogExternal, level, inMessage != nullptr ? inMessage : "");
}

// Treats the data as text: writing stops before the first zero byte, or at inSize when there is
// none. Ten bytes with a zero at index 4 give a file of 4 bytes. Null or empty data still creates
// an empty file, in the current working directory.
void PlugInHandler::DumpData(const void* inData, uint64_t inSize)
{
    const std::string fileName = DumpFileName();
    Logger().Log(kLogExternal, CLog::kNotice, "Dump data in file ", fileName);
    std::ofstream file(fileName, std::ios::out | std::ios::trunc);
    if (!file.is_open())
    {
        Logger().Log(kLogExternal, CLog::kError, "File failed to open", fileName);
        return;
    }
    if (inData == nullptr || inSize == 0)
        return;
    const char* bytes = static_cast<const char*>(inData);
    const void* zero = std::memchr(bytes, 0, static_cast<std::size_t>(inSize));
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes)
                        : static_cast<std::size_t>(inSize);
    file.write(bytes, static_cast<std::streamsize>(length));
}

bool PlugInHandler::CreateProcessor(IProcessorFactory* inFactory)
{
    if (IsInitialized())
        Terminate();
    // Terminate clears these only when the engine agrees to stop, so they are reset here in any
    // case; otherwise the new processor would pass for initialised and be described by the old
    // one's parameters.
    mParamIds.clear();
    mParamInfos.clear();
    mIsInitialized.store(false, std::memory_order_release);
    mProcessorInfo = Processor::ProcessorInfo();
    // The new processor is created before reset deletes the previous one, so both exist for a
    // moment. The caller must still call Initialize on the new one.
    mProcessor.reset(inFactory != nullptr ? inFactory->CreateProcessor() : nullptr);
    return mProcessor != nullptr;
}

// Starts the engine with this handler as its host, then copies its parameter table. The flag is
// set only at the very end, so after a failure on a fresh processor the other methods keep
// refusing to work.
bool PlugInHandler::Initialize()
{
    if (!mProcessor)
    {
        Logger().Log(kLogProcess, CLog::kError, "Processor has not been initialized");
        return false;
    }
    if (!mProcessor->Init(this))
    {
        Logger().Log(kLogProcess, CLog::kError, "Processor init failed");
        return false;
    }
    mParamIds.clear();
    mParamInfos.clear();
    const Processor::ProcessorInfo* info = mProcessor->GetInfo();
    // The info is fetched again on each round, so the loop follows a parameter count that changes
    // while it runs and stops if the engine returns null.
    for (uint32_t i = 0; info != nullptr && i < static_cast<uint32_t>(info->mParameterNumber);
         ++i, info = mProcessor->GetInfo())
    {
        int32_t id = -1;
        ParamInfo paramInfo;
        if (!mProcessor->GetParamInfoByIndex(static_cast<int32_t>(i), &id, &paramInfo))
        {
            Logger().Log(kLogProcess, CLog::kError,
                         "ERROR : Processor Parameters info can not be accessed");
            return false;
        }
        // A name or id that occurs twice keeps the last entry. Ids are cast to unsigned as keys,
        // and the lookups below must use the same cast.
        mParamIds[NameOf(paramInfo)] = id;
        mParamInfos[static_cast<uint32_t>(id)] = paramInfo;
    }
    const Processor::ProcessorInfo* finalInfo = mProcessor->GetInfo();
    if (finalInfo == nullptr)
    {
        Logger().Log(kLogProcess, CLog::kError, "Processor has no info");
        return false;
    }
    // An engine without parameters is reported as an error, yet initialisation still succeeds.
    if (finalInfo->mParameterNumber == 0)
        Logger().Log(kLogProcess, CLog::kError, "assert fail  => ",
                     "mProcessor->GetInfo().mParameterNumber!=0", "\n", "at file : ", __FILE__,
                     " +", __LINE__, "\n",
                     "ERROR : mProcessor->GetInfo().mParameterNumber empty !");
    mProcessorInfo = *finalInfo;
    // Stored last and with release order, so that a thread which reads true with acquire order
    // also sees the filled maps and mProcessorInfo.
    mIsInitialized.store(true, std::memory_order_release);
    return true;
}

// Returns true only when the engine itself accepted to stop. If it refuses, the flag and the maps
// stay as they were and the call can be repeated.
bool PlugInHandler::Terminate()
{
    bool result = false;
    {
        // Waits for a block in progress to finish, so the engine is not stopped in the middle of
        // Process. Blocks arriving while the lock is held are skipped.
        std::lock_guard<std::mutex> lock(mMutex);
        if (!IsInitialized())
        {
            Logger().Log(kLogProcess, CLog::kError,
                         "ERROR : Handler is not initialized, always call initialize first");
        }
        else if (mProcessor->Terminate())
        {
            mParamIds.clear();
            mParamInfos.clear();
            mIsInitialized.store(false, std::memory_order_release);
            result = true;
        }
    }
    // Reads and clears the counter in one step, so each skipped block is reported once. Three
    // blocks skipped give a single line with the value 3. Logging happens here because Process
    // only counts, which keeps log work out of block processing.
    const uint32_t skipped = mSkippedBlocks.exchange(0, std::memory_order_acq_rel);
    if (skipped > 0)
        Logger().Log(kLogProcess, CLog::kError, "Trying to process while terminating processor",
                     MERIDANE_WATCH(skipped));
    return result;
}

bool PlugInHandler::SetUpProcessing(float& ioSampleRate)
{
    if (!IsInitialized())
    {
        Logger().Log(kLogInit, CLog::kError, "PlugInHandler : audio engine not yet initialized");
        return false;
    }
    Logger().Log(kLogInit, CLog::kNotice,
                 "SetUpProcessing to audio engine, samplerate=", ioSampleRate);
    // The rate goes by address, so the engine can change it; the caller should read ioSampleRate
    // again afterwards.
    return mProcessor->SetUpProcessing(&ioSampleRate);
}

bool PlugInHandler::Process(ProcessData& ioData)
{
    if (!IsInitialized() || !mProcessor)
        return false;
    // Tries the lock without waiting, so a termination in progress cannot stall the calling audio
    // thread. On false the engine was not called for this block, and the caller has to deal with
    // the output itself.
    std::unique_lock<std::mutex> lock(mMutex, std::try_to_lock);
    if (!lock.owns_lock())
    {
        // Relaxed order is enough, as the counter guards no other data.
        mSkippedBlocks.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    return mProcessor->Process(ioData);
}

// Fills a packet for the engine from a plug-in value. The id and the offset are set before the
// checks but mValue only on success, so the packet may be used only when true is returned.
bool PlugInHandler::CreateParameterPacket(const ParameterDescriptor& inDescriptor, float inValue,
                                          ParameterPacket& outPacket) const
{
    outPacket.mId = inDescriptor.mEngineParamId;
    outPacket.mSampleOffset = 0;
    if (!IsInitialized())
    {
        Logger().Log(kLogInternal, CLog::kError, " The Pluginhandler is not initialized ",
                     MERIDANE_LOG_LOCATION);
        return false;
    }
    const auto found = mParamInfos.find(static_cast<uint32_t>(inDescriptor.mEngineParamId));
    if (found == mParamInfos.end())
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "processor param id ",
                             inDescriptor.mEngineParamId, " not found on audio engine");
        return false;
    }
    const ParamInfo& paramInfo = found->second;
    // Initialize stores infos as the engine gives them, so an entry can exist with an empty name;
    // it counts as unknown.
    if (paramInfo.mName[0] == '\0')
    {
        MERIDANE_LOG_LOCATED(kLogProcess, CLog::kError, "error paramid unknown");
        return false;
    }
    float engineValue = 0.0f;
    if (!ScaleParamValueToIProcessor(inDescriptor, inValue, paramInfo, engineValue))
    {
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "couldnot map");
        return false;
    }
    outPacket.mValue = engineValue;
    return true;
}

// Maps a discrete value in three steps: position to item index, index to processor value,
// processor value to the engine's 0..1 range. With 4 items, processor values 0, 2, 4, 6 and
// mValuesNb 8, an input of 0.5 gives index 2, processor value 4 and the result 4/7, about 0.571.
// Continuous parameters pass unchanged. outValue is written only on success.
bool PlugInHandler::ScaleParamValueToIProcessor(const ParameterDescriptor& inDescriptor,
                                                float inValue, const ParamInfo& inParamInfo,
                                                float& outValue)
{
    if (!inDescriptor.mIsDiscrete)
    {
        outValue = inValue;
        return true;
    }
    const int32_t items = static_cast<int32_t>(inDescriptor.mDiscreteItems.size());
    int32_t itemIndex = 0;
    if (items > 0)
    {
        // The range is cut into equal slices, one for each item. An input of 1.0 yields the item
        // count itself, one past the end, and is brought back to the last item.
        itemIndex = Truncate(static_cast<float>(items) * inValue);
        if (itemIndex > items - 1)
            itemIndex = items - 1;
    }
    const std::size_t valuesCount = inDescriptor.mDiscreteProcessorValues.size();
    // The cast turns a negative index, from a negative input, into a huge number, so this one test
    // rejects both ends. It also catches a descriptor with fewer processor values than items.
    if (static_cast<uint32_t>(itemIndex) >= valuesCount)
    {
        Logger().Log(kLogParameters, CLog::kError, "wrong value to map",
                     MakeLogWatch("_tmp", itemIndex),
                     MakeLogWatch("desc.mDiscreteProcessorValues.size()", valuesCount));
        return false;
    }
    // An engine that reports 0 values is taken to have as many as the descriptor has items.
    const int32_t nb = inParamInfo.mValuesNb != 0 ? inParamInfo.mValuesNb : items;
    const uint32_t mapped =
        inDescriptor.mDiscreteProcessorValues[static_cast<std::size_t>(itemIndex)];
    // A mapped value below nb keeps the result within 0..1. The sign of nb is tested first because
    // a negative count would become huge in the cast.
    if (nb <= 0 || mapped >= static_cast<uint32_t>(nb))
    {
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "wrong value to map",
                             MakeLogWatch("desc.mName", inDescriptor.mName),
                             MakeLogWatch("desc.mDiscreteProcessorValues.size()", valuesCount),
                             MakeLogWatch("_desc_value_mapped", mapped),
                             MakeLogWatch("paraminfo.mValuesNb", inParamInfo.mValuesNb));
        return false;
    }
    // With a single value the divisor would be 0, so the result is fixed at 0.
    outValue = nb - 1 != 0 ? static_cast<float>(mapped) / static_cast<float>(nb - 1) : 0.0f;
    return true;
}

// The way back from an engine value to the plug-in's 0..1 range. Continuing the example with 8
// engine values, 4/7 times 8 is about 4.57 and truncates to 4, found at index 2 of 4 items, which
// gives 2/3; sent forward again, 2/3 selects index 2 once more. An unknown parameter or an
// unmapped value is logged and gives 0, the same result as the first item.
float PlugInHandler::ScaleIProcessorValueToParam(const ParameterDescriptor& inDescriptor,
                                                 float inValue) const
{
    if (!inDescriptor.mIsDiscrete)
        return inValue;
    const auto found = mParamInfos.find(static_cast<uint32_t>(inDescriptor.mEngineParamId));
    if (found == mParamInfos.end())
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "processor param id ",
                             inDescriptor.mEngineParamId, " not found on audio engine");
        return 0.0f;
    }
    const ParamInfo& info = found->second;
    const int32_t items = static_cast<int32_t>(inDescriptor.mDiscreteItems.size());
    const int32_t nb_processor_values = info.mValuesNb != 0 ? info.mValuesNb : items;
    int32_t processor_int = 0;
    if (nb_processor_values > 0)
    {
        processor_int = Truncate(static_cast<float>(nb_processor_values) * inValue);
        if (processor_int > nb_processor_values - 1)
            processor_int = nb_processor_values - 1;
    }
    int32_t match = -1;
    const std::vector<uint32_t>& values = inDescriptor.mDiscreteProcessorValues;
    // The search runs to the end, so when several items share a processor value the last one is
    // chosen: with values 0, 1, 1 the engine value 1 gives index 2. A negative processor_int
    // matches nothing.
    for (std::size_t k = 0; k < values.size(); ++k)
        if (processor_int >= 0 && values[k] == static_cast<uint32_t>(processor_int))
            match = static_cast<int32_t>(k);
    if (match < 0)
    {
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "wrong value to map",
                             MakeLogWatch("inDesc.mName", inDescriptor.mName),
                             MakeLogWatch("inDesc.mDiscreteProcessorValues.size()", values.size()),
                             MERIDANE_WATCH(processor_int),
                             MakeLogWatch("info.mValuesNb", info.mValuesNb),
                             MERIDANE_WATCH(nb_processor_values));
        return 0.0f;
    }
    return items - 1 != 0 ? static_cast<float>(match) / static_cast<float>(items - 1) : 0.0f;
}

// Takes the engine's own id and an already scaled value; the discrete mapping of
// CreateParameterPacket is not applied here.
bool PlugInHandler::SetParameter(int32_t inEngineId, float inValue)
{
    if (!IsInitialized() || !mProcessor)
        return false;
    return mProcessor->SetParameter(inEngineId, inValue);
}

bool PlugInHandler::GetParameter(int32_t inEngineId, float& outValue)
{
    if (!IsInitialized() || !mProcessor)
        return false;
    return mProcessor->GetParameter(inEngineId, &outValue);
}

bool PlugInHandler::SetParameterData(int32_t inEngineId, const void* inData, uint32_t inSize)
{
    if (!IsInitialized() || !mProcessor)
        return false;
    // The engine takes the size by address; this copy keeps whatever it writes there from reaching
    // the caller, who learns only the returned result.
    uint32_t size = inSize;
    return mProcessor->SetParameterData(inEngineId, inData, &size);
}

bool PlugInHandler::GetParameterData(int32_t inEngineId, void* outBuffer, int32_t& outSize)
{
    if (!IsInitialized() || !mProcessor)
        return false;
    return mProcessor->GetParameterData(inEngineId, outBuffer, &outSize);
}

bool PlugInHandler::SetState(const void* inData, uint64_t inSize)
{
    if (!IsInitialized() || !mProcessor)
    {
        Logger().Log(kLogState, CLog::kError, "call SetState before plug engine initialization");
        return false;
    }
    return mProcessor->SetState(inData, inSize);
}

bool PlugInHandler::GetState(void*& ioBuffer, uint64_t& ioSize)
{
    if (!IsInitialized() || !mProcessor)
    {
        Logger().Log(kLogState, CLog::kError, "call GetState before plug engine initialization");
        return false;
    }
    return mProcessor->GetState(ioBuffer, &ioSize);
}

// Finds an id by the engine's parameter name. The map is filled by Initialize and emptied by a
// successful Terminate, so outside that span nothing is found. outEngineId is left untouched on a
// miss.
bool PlugInHandler::GetProcessorParamId(const std::string& inName, int32_t& outEngineId) const
{
    const auto found = mParamIds.find(inName);
    if (found == mParamIds.end())
        return false;
    outEngineId = found->second;
    return true;
}

// Reads the texts straight from the object's memory, so it depends on the factory having one table
// pointer followed directly by the three arrays. With 8-byte pointers they start at offsets 8, 264
// and 520. At most 255 characters are taken from each, even without a terminator.
ProcessorFactoryTexts PlugInHandler::GetFactoryTexts(const IProcessorFactory& inFactory)
{
    // The texts follow the object's table pointer, 256 characters each.
    const char* texts = reinterpret_cast<const char*>(&inFactory) + sizeof(void*);
    auto text = [texts](int inIndex) {
        const char* start = texts + inIndex * ParamInfo::kNameSize;
        return std::string(start, ::strnlen(start, ParamInfo::kNameSize - 1));
    };
    return ProcessorFactoryTexts{text(0), text(1), text(2)};
}

// Loads the library, finds its exported creation function and returns the factory it makes, owned
// by the caller, or null after logging the reason. The factory's code lives in the library, so
// ioLibrary must stay loaded as long as the factory or a processor made by it exists.
std::unique_ptr<IProcessorFactory> PlugInHandler::LoadProcessorFactory(SharedLibrary& ioLibrary,
                                                                       const std::string& inPath)
{
    CLog& log = Logger();
    try
    {
        // A library still held from an earlier call is unloaded first, so objects created from it
        // must be gone before this call.
        if (ioLibrary.IsLoaded())
            ioLibrary.FreeLibrary();
        log.Log(kLogProcess, CLog::kNotice, "Loading PlugIn ", inPath, "...");
        if (!ioLibrary.LoadLibrary(inPath))
        {
            log.Log(kLogProcess, CLog::kError, "Library not found - Path = ", inPath,
                    MakeLogWatch("reason", ioLibrary.GetErrorText()));
            return nullptr;
        }
        log.Log(kLogProcess, CLog::kInfo, "Loaded.");
        auto create = ioLibrary.GetFunction<FactoryFunction>(kFactoryExportName);
        if (!create)
        {
            log.Log(kLogProcess, CLog::kError, "ERROR : ", ioLibrary.GetErrorText());
            return nullptr;
        }
        log.Log(kLogProcess, CLog::kInfo, "Factory Create Ptr found.");
        std::unique_ptr<IProcessorFactory> factory(create());
        if (!factory)
        {
            log.Log(kLogProcess, CLog::kError, "ERROR : Factory could not be created");
            return nullptr;
        }
        const ProcessorFactoryTexts texts = GetFactoryTexts(*factory);
        log.Log(kLogProcess, CLog::kInfo, "Factory loaded");
        log.Log(kLogProcess, CLog::kInfo, " -- Version : ", texts.mVersion);
        log.Log(kLogProcess, CLog::kInfo, " -- Vendor  : ", texts.mVendor);
        log.Log(kLogProcess, CLog::kInfo, " -- Name    : ", texts.mProductName);
        return factory;
    }
    catch (const std::exception& exception)
    {
        log.Log(kLogProcess, CLog::kError, "ERROR : exception caught",
                MakeLogWatch("what", exception.what()));
    }
    catch (...)
    {
        // Catches what does not derive from std::exception, so that a failure in the library's
        // creation function also ends in a null result.
        log.Log(kLogProcess, CLog::kError, "ERROR : exception caught");
    }
    return nullptr;
}

}  // namespace WrapperLib
}  // namespace Meridane
