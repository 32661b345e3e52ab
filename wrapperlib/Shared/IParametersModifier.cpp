/*
 * Resolves parameter ids and values for both sides of the plug-in, and prepares presets and
 * resource folders at start-up. Lookups by key read a table of atomic ids that is filled from the
 * description proxy, so the table must be rebuilt after a slot's description changes. Value reads
 * go through the virtual operations of the owner, chosen by the sign of the id. The preset and
 * folder services keep no state in the object: they work on files, the environment and the shared
 * log and resources singletons.
 */
#include "wrapperlib/Shared/IParametersModifier.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "sdkhelpers/String128Text.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/Shared/UserDataFolder.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// The first and last instrument rows whose data the preset-player product looks for.
constexpr uint32_t kFirstHostedInstrument = 2;
// Inclusive: rows 2 to 19 are 18 instruments, and with two folders each they add 36 search paths.
constexpr uint32_t kLastHostedInstrument = 19;

}  // namespace

IParametersModifier::IParametersModifier(uint32_t inNbSlots)
    : mNbSlots(inNbSlots),
      mKnownInternalParamIds(new KnownIds[inNbSlots]),
      mParamDescProxy(inNbSlots)
{
    // Before C++20 a default-constructed atomic holds no defined value, so each entry is set here
    // before it can be read. -1 marks a parameter that the slot does not have.
    for (uint32_t slot = 0; slot < mNbSlots; ++slot)
        for (std::atomic<int32_t>& id : mKnownInternalParamIds[slot])
            id.store(-1, std::memory_order_relaxed);
}

IParametersModifier::~IParametersModifier() = default;

const ParameterDescriptor& IParametersModifier::GetParameterDescriptor(int32_t inId) const
{
    // The cast keeps the bits: the internal id -2 is looked up as 0xFFFFFFFE.
    return mParamDescProxy.GetParameterDescriptor(static_cast<uint32_t>(inId));
}

InstrumentParamDesc& IParametersModifier::GetInstrumentParamDesc(uint32_t inSlot)
{
    return mParamDescProxy.GetInstrumentParamDesc(inSlot);
}

const InstrumentParamDesc& IParametersModifier::GetInstrumentParamDesc(uint32_t inSlot) const
{
    return mParamDescProxy.GetInstrumentParamDesc(inSlot);
}

bool IParametersModifier::GetKnownInternalParamId(uint32_t inKey, int32_t& outId,
                                                  uint32_t inSlot) const
{
    if (inSlot >= mNbSlots || inKey >= kNbKnownInternalParams)
        return false;
    // Relaxed order is enough because each id stands alone and no other data is published through
    // it.
    outId = mKnownInternalParamIds[inSlot][inKey].load(std::memory_order_relaxed);
    return outId != -1;
}

void IParametersModifier::BuildKnownInternalParamIds(uint32_t inSlot)
{
    if (inSlot >= mNbSlots)
        return;
    KnownIds& ids = mKnownInternalParamIds[inSlot];
    // An unused slot skips the lookups but still runs the loop, so that ids of an earlier
    // description are overwritten with -1.
    const bool used = mParamDescProxy.IsSlotUsed(inSlot);
    for (std::size_t key = 0; key < kNbKnownInternalParams; ++key)
    {
        int32_t id = -1;
        uint32_t paramId = 0;
        uint32_t slotOfId = 0;
        // An id counts only when the proxy places it in this very slot; a name that resolves to a
        // parameter of another slot is stored as -1.
        if (used &&
            mParamDescProxy.GetParamIdByName(inSlot, kKnownInternalParamNames[key], paramId) &&
            mParamDescProxy.GetSlotIdFromParamId(paramId, slotOfId) && slotOfId == inSlot)
            id = static_cast<int32_t>(paramId);
        // Entries change one by one, so a reader on the audio thread may meet new ids beside old
        // ones during a rebuild, but never a half-written id.
        ids[key].store(id, std::memory_order_relaxed);
    }
}

float IParametersModifier::GetParamFloatValue(int32_t inId)
{
    // Zero is a host-visible id, so only negative ids take the internal path.
    if (inId >= 0)
        return GetVstParameterValue(inId);
    int32_t size = 0;
    const void* data = nullptr;
    GetInternalValue(inId, size, data);
    // The size is checked before the bytes are read as a float: a shorter value would be read past
    // its end, and a longer one is not a float.
    if (data == nullptr || size != 4)
        return -1.0f;
    return LoadFloatBytes(data);
}

std::chrono::milliseconds IParametersModifier::StateSyncWait(const char* inVariable,
                                                             std::chrono::milliseconds inDefault)
{
    // Both variables must be set, and the test mode must be exactly "1", before the default can be
    // shortened.
    const char* testMode = std::getenv("TARNIX_TEST_MODE");
    const char* asked = inVariable != nullptr ? std::getenv(inVariable) : nullptr;
    if (testMode == nullptr || std::string(testMode) != "1" || asked == nullptr)
        return inDefault;
    // strtol gives 0 for text without a leading number, which the lower limit then rejects. With a
    // default of 2000, "500" gives 500 ms, while "5", "abc" and "2000" all give 2000 ms; the wait
    // can only become shorter.
    const long value = std::strtol(asked, nullptr, 10);
    return value >= 10 && value < inDefault.count() ? std::chrono::milliseconds(value) : inDefault;
}

float IParametersModifier::StateSyncToFloat(int32_t inStep)
{
    switch (inStep)
    {
    case 1:
        return 0.1f;
    case 2:
        return 0.2f;
    case 3:
        return 0.3f;
    case 4:
        return 0.4f;
    case 5:
        return 1.0f;
    default:
        // Step 0 and unknown steps share this value, so a receiver cannot tell them apart.
        return 0.0f;
    }
}

std::string IParametersModifier::GetHostApplicationName(Steinberg::FUnknown* inContext)
{
    if (inContext == nullptr)
        return {};
    Steinberg::Vst::IHostApplication* host = nullptr;
    // A successful query adds a reference to the host interface, which the release below gives
    // back once the name has been copied into result.
    if (inContext->queryInterface(Steinberg::Vst::IHostApplication::iid,
                                  reinterpret_cast<void**>(&host)) != Steinberg::kResultOk ||
        host == nullptr)
        return {};
    Steinberg::Vst::String128 name = {};
    std::string result;
    if (host->getName(name) == Steinberg::kResultOk)
        result = Steinberg::Vst::String128ToUtf8(name);
    host->release();
    return result;
}

void IParametersModifier::DumpStateToFile(const JuceMeridaneLib::PresetData& inPreset,
                                          const std::string& inName)
{
    // Checked first, so that without debug logging neither the folder is created nor an earlier
    // dump replaced.
    if (!Log().IsEnabled(kLogState, CLog::kDebug))
        return;
    const std::string folder = GetUserDataFolder();
    if (folder.empty() || inName.empty())
        return;
    try
    {
        std::error_code error;
        // The error code form does not throw on a file system error. Its result is not read, since
        // a missing folder shows up as a file that does not open.
        std::filesystem::create_directories(folder, error);
        std::ofstream file(folder + GetPathSeparator() + inName,
                           std::ios::binary | std::ios::trunc);
        if (file.is_open())
            JuceMeridaneLib::PresetData::SaveToStream(file, inPreset);
    }
    catch (const std::exception&)
    {
        // A debugging aid: a dump that cannot be written is skipped.
    }
}

bool IParametersModifier::InitPresetPath(const std::string& inName, const std::string& inFolder,
                                         JuceMeridaneLib::PresetData& outPreset)
{
    return InitPresetPath(inName, inFolder, outPreset,
                          JuceMeridaneLib::GetCurrentInstrumentIndex());
}

bool IParametersModifier::InitPresetPath(const std::string& inName, const std::string& inFolder,
                                         JuceMeridaneLib::PresetData& outPreset,
                                         uint32_t inCurrentInstrument)
{
    const std::string path = inFolder + GetPathSeparator() + inName;
    bool found = false;
    // With an empty name the path would be the folder itself, which some platforms open as a
    // stream without error.
    if (!inName.empty())
    {
        std::ifstream probe(path, std::ios::binary);
        found = probe.good();
    }
    if (!found)
    {
        Log().Log(kLogInit, CLog::kError, "Load preset failed [File not found] ",
                  MakeLogWatch("initPresetPath", inName), MakeLogWatch("path", path));
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    // Loaded into a local and moved out at the end, so an exception from the reader or the
    // conversion leaves the caller's preset as it was.
    JuceMeridaneLib::PresetData preset;
    JuceMeridaneLib::PresetData::LoadFromStream(preset, file);
    // A preset whose slot 0 already holds the preset player is a multi preset and must not be
    // converted a second time.
    if (inCurrentInstrument == JuceMeridaneLib::kPresetPlayerInstrument &&
        preset.GetInstrumentOnSlot(0) != static_cast<int>(JuceMeridaneLib::kPresetPlayerInstrument))
        preset.ConvertPresetToCorvaleSlot(1, 0);
    outPreset = std::move(preset);
    return true;
}

void IParametersModifier::AddPresetPlayerResourcePaths()
{
    AddPresetPlayerResourcePaths(JuceMeridaneLib::GetCurrentInstrumentIndex());
}

void IParametersModifier::AddPresetPlayerResourcePaths(uint32_t inCurrentInstrument)
{
    if (inCurrentInstrument != JuceMeridaneLib::kPresetPlayerInstrument)
        return;
    Resources& resources = *CSingleton<Resources>::GetInstance();
    const std::string resourcesFolder = resources.GetResourcesFolder();
    Log().Log(kLogInit, CLog::kNotice, "Corvale Resources Folder : ", resourcesFolder);
    std::string productFolder;
    // The call fills productFolder, and its result decides whether the sibling folders below have
    // a "data" level.
    const bool dataLayout = resources.AddDataFolderPath(resourcesFolder, productFolder);
    Log().Log(kLogInit, CLog::kNotice, "Corvale Product Folder : ", productFolder);

    const std::string separator = GetPathSeparator();
    // Trailing separators are removed because the loop adds its own, which would otherwise be
    // doubled.
    const std::string base = RemoveTrailingSeparators(resourcesFolder);
    for (uint32_t row = kFirstHostedInstrument; row <= kLastHostedInstrument; ++row)
    {
        const std::string name = JuceMeridaneLib::GetInstrumentFullName(row);
        // With parent folder "/p" and instrument "N" this gives "/p/N/data/resources/" in the data
        // layout and "/p/N/resources/" otherwise.
        const std::string beside = GetParentFolder(productFolder) + separator + name +
                                   (dataLayout ? separator + "data" : std::string()) + separator +
                                   "resources" + separator;
        Log().Log(kLogInit, CLog::kNotice, "Corvale : add new resources path : ", beside);
        resources.AddNewResourcesPath(beside);
        // With the base "/r" the same instrument gives "/r/N/resources/". Each path joins the
        // front of the list, so this folder is searched before the one beside the product, and row
        // 19 before row 2.
        const std::string inside = base + separator + name + separator + "resources" + separator;
        Log().Log(kLogInit, CLog::kNotice, "Corvale : add new resources path : ", inside);
        resources.AddNewResourcesPath(inside);
    }
    // Must come after the loop: added earlier, the product's own resources would be searched after
    // those of the hosted instruments.
    resources.AddNewResourcesPath(resourcesFolder);
}

}  // namespace WrapperLib
}  // namespace Meridane
