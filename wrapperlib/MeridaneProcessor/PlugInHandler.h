#pragma once
// PlugInHandler: owner of the engine processor of one engine slot.
//
// - holds the IProcessor made by the engine library's factory and forwards the engine
//   operations to it, each guarded by the handler's initialised state;
// - is the engine's IProcessorHandler: the engine logs (category "external") and dumps data
//   through it;
// - keeps the engine's parameter table, read once by Initialize: name -> engine id and
//   engine id -> ParamInfo;
// - keeps block processing and termination apart with a mutex that Process only tries;
// - converts values of discrete (item-list) parameters between the plug-in's normalised scale
//   (item k of n owns [k/n, (k+1)/n) and reads back as k/(n-1)) and the engine's (engine
//   integer m of nb is m/(nb-1)), and builds the ParameterPacket of one plug-in value.
//
// Lifecycle: constructed (processor held, not initialised) -> Initialize -> SetUpProcessing
// whenever the rate changes -> Process per block -> Terminate (Initialize may follow again) ->
// destroyed (terminates an initialised processor, then deletes it). The owner (PlugInsManager)
// destroys every handler before the factory and the library its processor came from.
//
// Threads:
// - audio thread: Process, CreateParameterPacket, ScaleIProcessorValueToParam, IsInitialized,
//   GetInfo. They never block, allocate only on their failure paths (to log), and read the
//   ParamInfo in the table in place (its writers never run beside them, below).
// - message thread: everything else. Initialize and Terminate are the only writers of the
//   parameter table; the owner never runs them, nor destroys the handler, while another thread
//   is inside a conversion or forwarding operation of the same handler.
// - Terminate (any thread) waits for a running block to end and then keeps blocks out until the
//   engine is terminated. A block that finds the lock taken is skipped without touching the
//   engine; it leaves no log on the audio thread: Terminate reports the skipped blocks with
//   "Trying to process while terminating processor" once it has let go of the lock.
//
// Not copyable and not movable: the engine keeps the handler's address for its log reports.

#include "engine/interface/ProcessorInterface.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Meridane {

class SharedLibrary;

namespace WrapperLib {

struct ParameterDescriptor;

// The three texts that follow the table pointer of every engine factory object.
struct ProcessorFactoryTexts
{
    std::string mVersion;
    std::string mVendor;
    std::string mProductName;
};

class PlugInHandler : public Processor::IProcessorHandler
{
public:
    // The export every engine library provides: a new factory on each call, owned by the
    // caller and deleted before the library is released.
    static constexpr const char* kFactoryExportName = "GetProcessorFactory";
    using FactoryFunction = Processor::IProcessorFactory*();

    // Takes the product name for the log lines, and a processor from the factory (none when
    // the factory is null). No other engine call is made.
    PlugInHandler(std::string inPlugInName, Processor::IProcessorFactory* inFactory);
    // Terminates an initialised processor (logged at info), then deletes it.
    ~PlugInHandler() override;
    PlugInHandler(const PlugInHandler&) = delete;
    PlugInHandler& operator=(const PlugInHandler&) = delete;

    // --- Called by the engine -------------------------------------------------------------
    // Logs the message unchanged in category "external": engine level 1 -> warning, 2 -> error,
    // anything else -> notice.
    void Log(const char* inMessage, int32_t inLevel) override;
    // Writes the block's bytes up to its first zero byte (never more than inSize) to a new file
    // "<ctime text without blanks and newlines>.dumplog" in the current directory.
    void DumpData(const void* inData, uint64_t inSize) override;

    // --- Lifecycle (message thread) -------------------------------------------------------
    // Replaces the held processor by a new one from the factory (none for a null factory);
    // true when a processor is held afterwards. An initialised processor is terminated first.
    bool CreateProcessor(Processor::IProcessorFactory* inFactory);

    // Init with this handler, then reads the engine's parameter table. False (logged) without
    // a processor, when the engine refuses Init or a parameter's info. An engine with no
    // parameter is reported as an assertion line but accepted.
    bool Initialize();
    // Under the mutex: terminates the engine and forgets the parameter table. False (logged)
    // when not initialised; false, with table and state kept, when the engine refuses.
    bool Terminate();
    // Logs the rate at notice and hands the engine its address. False (logged) when not
    // initialised.
    bool SetUpProcessing(float& ioSampleRate);

    // --- Audio thread ---------------------------------------------------------------------
    // One engine block under a try-lock. False, without a log and without calling the engine,
    // when not initialised, without a processor, or while Terminate holds the lock.
    bool Process(Processor::ProcessData& ioData);
    bool IsInitialized() const { return mIsInitialized.load(std::memory_order_acquire); }
    // The engine's counts, copied at initialisation; all 0 before it.
    const Processor::ProcessorInfo& GetInfo() const { return mProcessorInfo; }

    // The engine packet of a plug-in value of a bound descriptor: the descriptor's engine id,
    // offset 0 and the value scaled to the engine (ScaleParamValueToIProcessor). False (logged)
    // when not initialised, when the engine id is unknown or unnamed, or when the value cannot
    // be mapped; the caller then sends nothing.
    bool CreateParameterPacket(const ParameterDescriptor& inDescriptor, float inValue,
                               Processor::ParameterPacket& outPacket) const;

    // Plug-in value -> engine value. Continuous descriptors pass unchanged. Discrete ones: the
    // item index (float(items) * value truncated toward zero, at most items - 1) picks the
    // engine integer m of mDiscreteProcessorValues, sent as m / (nb - 1) (0 when nb is 1), nb
    // being the engine's mValuesNb or, when that is 0, the item count. False (logged, outValue
    // unchanged) when the index has no entry or m is not below nb.
    static bool ScaleParamValueToIProcessor(const ParameterDescriptor& inDescriptor, float inValue,
                                            const Processor::ParamInfo& inParamInfo,
                                            float& outValue);
    // Engine value -> plug-in value, the inverse for discrete descriptors: the engine integer
    // (float(nb) * value truncated, at most nb - 1) is searched in mDiscreteProcessorValues
    // (the last matching item wins) and item k reads back as k / (items - 1). 0.0 (logged) when
    // the engine id is not in the table or no item has that integer.
    float ScaleIProcessorValueToParam(const ParameterDescriptor& inDescriptor, float inValue) const;

    // --- Forwarding (message thread); false without a log when not initialised ----------------
    bool SetParameter(int32_t inEngineId, float inValue);
    bool GetParameter(int32_t inEngineId, float& outValue);
    bool SetParameterData(int32_t inEngineId, const void* inData, uint32_t inSize);
    // A null buffer asks for the size only.
    bool GetParameterData(int32_t inEngineId, void* outBuffer, int32_t& outSize);
    // The state operations log "call SetState/GetState before plug engine initialization"
    // (category "state", error) when not initialised. GetState with ioSize 0 asks for the size.
    bool SetState(const void* inData, uint64_t inSize);
    bool GetState(void*& ioBuffer, uint64_t& ioSize);

    // The engine id of a parameter name (exact comparison; a later duplicate name wins). False,
    // with outEngineId unchanged, when the engine has no such name.
    bool GetProcessorParamId(const std::string& inName, int32_t& outEngineId) const;

    const std::string& GetName() const { return mPlugInName; }

    // --- Engine libraries ---------------------------------------------------------------------
    // Loads the library at inPath into ioLibrary (releasing what it held) and returns the
    // factory its "GetProcessorFactory" export creates, with its three texts logged (category
    // "process"). Null (logged) when the library does not load, lacks the export, or the export
    // returns null; the module then stays loaded in ioLibrary. The caller owns the factory.
    static std::unique_ptr<Processor::IProcessorFactory> LoadProcessorFactory(
        SharedLibrary& ioLibrary, const std::string& inPath);

    // The version, vendor and product-name texts of a factory object (each at most 255
    // characters, cut at its first zero byte).
    static ProcessorFactoryTexts GetFactoryTexts(const Processor::IProcessorFactory& inFactory);

private:
    std::unique_ptr<Processor::IProcessor> mProcessor;
    std::mutex mMutex;
    std::string mPlugInName;
    std::unordered_map<uint32_t, Processor::ParamInfo> mParamInfos;  // read per block and tick
    std::map<std::string, int32_t> mParamIds;
    std::atomic<bool> mIsInitialized{false};
    Processor::ProcessorInfo mProcessorInfo;
    // Blocks skipped while Terminate held the lock, reported by Terminate.
    std::atomic<uint32_t> mSkippedBlocks{0};
};

}  // namespace WrapperLib
}  // namespace Meridane
