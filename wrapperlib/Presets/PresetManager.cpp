/*
 * Ties preset loading to the plug-in's controller: each step is reported through per-slot internal
 * parameters, and a preset-player load can be held back until its instruments are there.
 * CheckPreloadDone starts that preload and has to be asked again until it answers true, while Load
 * raises and lowers PresetLoading around the generic load. Browser operations are forwarded to the
 * browser controller, and a file chosen there comes back through LoadPresetFile into Load on slot
 * 0. A null controller turns the parameter messages off. Work that touches the browser or its
 * widgets from another thread goes through the message thread's RunExclusive.
 */
#include "wrapperlib/Presets/PresetManager.h"

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/Controller/BaseControllerMessageListener.h"
#include "wrapperlib/MessageThread/IMessageThread.h"
#include "wrapperlib/MessageThread/PluginMessageThread.h"
#include "wrapperlib/Params/ParamSenders.h"
#include "wrapperlib/Presets/MessageThreadBrowserTimers.h"
#include "wrapperlib/Presets/PresetParamWrapper.h"
#include "wrapperlib/Processor/PlaylistInitialPreset.h"
#include "wrapperlib/Shared/IParametersModifier.h"

#include "pluginterfaces/base/ibstream.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace Meridane {
namespace WrapperLib {

using JuceMeridaneLib::PresetData;
using JuceMeridaneLib::PresetDataId;

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

constexpr int32_t kPresetPlayerRow = static_cast<int32_t>(JuceMeridaneLib::kPresetPlayerInstrument);
constexpr float kBuildNumberScale = 100000.0f;
constexpr float kEngineLoadingOneSlot = 1.0f;
constexpr float kEngineLoadingAllSlots = 2.0f;

// Compares instruments only, slot by slot, so two presets with different sounds for the same
// instruments count as equal. The size check comes first because the loop indexes both lists with
// one counter.
bool SameSlotInstruments(const PresetData& inA, const PresetData& inB)
{
    if (inA.slotChildren.size() != inB.slotChildren.size())
        return false;
    for (std::size_t i = 0; i < inA.slotChildren.size(); ++i)
        if (inA.slotChildren[i].instrument != inB.slotChildren[i].instrument)
            return false;
    return true;
}

// The hardware display's form of a filter entry: the list's display name is its column.
IControllerPresetManager::BrowseEntry ToBrowseEntry(
    const JuceMeridaneLib::FilterBrowseEntry& inEntry)
{
    return IControllerPresetManager::BrowseEntry{inEntry.displayName, inEntry.itemText};
}

// The browser's polling period of other instances' changes: 5000 ms, shortened by
// TARNIX_BROWSER_COUNTER_POLL_MS only while TARNIX_TEST_MODE is set.
int CounterPollMs()
{
    const int period = JuceMeridaneLib::PresetBrowserController::kCounterPollMs;
    const char* testMode = std::getenv("TARNIX_TEST_MODE");
    const char* asked = std::getenv("TARNIX_BROWSER_COUNTER_POLL_MS");
    // The test mode counts only with the exact text "1"; any other value, like a missing variable,
    // keeps the normal period.
    if (testMode == nullptr || std::string(testMode) != "1" || asked == nullptr)
        return period;
    // strtol gives 0 for text that does not start with a number, which the lower bound then
    // refuses. With a period of 5000, "250" gives 250, while "5", "abc" and "9000" all keep 5000.
    const long value = std::strtol(asked, nullptr, 10);
    return value >= 10 && value < period ? static_cast<int>(value) : period;
}

}  // namespace

// Hands the manager's preset notifications to a controller-side listener.
class PresetManager::ListenerAdapter : public JuceMeridaneLib::IPresetManager::IListener
{
public:
    // The target is held by reference and not owned, so a listener has to stay alive until
    // RemovePresetListener or the manager's destruction drops its adapter.
    explicit ListenerAdapter(IControllerPresetListener& inTarget) : mTarget(inTarget) {}
    void OnPresetListChanged() override { mTarget.OnPresetListChanged(); }
    void OnPresetLoaded() override { mTarget.OnPresetLoaded(); }

private:
    IControllerPresetListener& mTarget;
};

// The controller's message thread carries the notifications of the controller's manager.
class PresetManager::MessageThreadListener : public JuceMeridaneLib::IPresetManagerMessageListener
{
public:
    explicit MessageThreadListener(std::shared_ptr<IMessageThread> inThread)
        : mThread(std::move(inThread))
    {
    }
    // On the message thread, like every callback: those still queued find it gone.
    ~MessageThreadListener() override { *mAlive = false; }

    bool IsMessageThread() const override { return mThread->IsMessageThread(); }
    bool Post(std::function<void()> inCallback) override
    {
        // The queued callback holds its own share of the flag and not the listener, so the flag
        // can still be read after the listener has been destroyed. A plain bool is enough because
        // it is written and read on the same thread.
        return mThread->Post([alive = mAlive, callback = std::move(inCallback)] {
            if (*alive)
                callback();
        });
    }

private:
    std::shared_ptr<IMessageThread> mThread;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

std::unique_ptr<JuceMeridaneLib::IPresetManagerMessageListener>
PresetManager::CreateMessageListener()
{
    // A processor-side manager has no listeners: its notifications need no thread.
    if (mController == nullptr)
        return nullptr;
    return std::make_unique<MessageThreadListener>(mController->GetMessageThread());
}

PresetManager::PresetManager(IParametersModifier* inModifier, BaseController* inController)
    : mModifier(inModifier), mController(inController)
{
    // Checked before the next step, which dereferences the modifier to build the wrapper.
    if (mModifier == nullptr)
        throw std::invalid_argument("PresetManager needs a parameter modifier");
    mPresetParamWrapper = std::make_unique<PresetParamWrapper>(*this, *mModifier);
    std::string folder;
    // Only whether the file is found matters here; the folder it was found in is not used further.
    mSoundDesignMode =
        CSingleton<Resources>::GetInstance()->FindFile(kSoundDesignModeFile, folder, false);
    // The preset is read, changed and set back as a whole, so the manager starts with the running
    // product's instrument row and keeps the other fields as the base class made them.
    PresetData preset = GetCurrentPreset();
    preset.id.instrument = static_cast<int32_t>(JuceMeridaneLib::GetCurrentInstrumentIndex());
    SetCurrentPreset(preset);
    if (mController != nullptr)
    {
        mInitialPresetSource = std::make_shared<PlaylistInitialPresetSource>();
        // The preset widgets told after a hand-over read the current preset and its mark,
        // which the plug-in's own thread may be changing while no editor lends the host's run
        // loop: they are told as the message thread.
        const std::weak_ptr<PluginMessageThread> thread =
            std::dynamic_pointer_cast<PluginMessageThread>(mController->GetMessageThread());
        // The stored function holds the thread weakly, so it does not prolong the thread's life.
        // When the thread is gone, or was not a PluginMessageThread to begin with, the work runs
        // directly on the caller's thread.
        SetEditorRunAsMessageThread([thread](const std::function<void()>& inWork) {
            if (const std::shared_ptr<PluginMessageThread> held = thread.lock())
                held->RunExclusive(inWork);
            else
                inWork();
        });
    }
}

PresetManager::~PresetManager()
{
    // Under the message thread's run lock: a refresh that passed the check has finished.
    if (mBrowserThread != nullptr)
        mBrowserThread->RunExclusive([this] { mAlive->store(false); });
    // Covers a manager that never got a browser thread; after the locked store above it changes
    // nothing.
    mAlive->store(false);
    // The base class was given raw adapter pointers, so each one is unregistered before the map
    // that owns the adapters is cleared.
    for (auto& [listener, adapter] : mPresetListeners)
        RemoveListener(adapter.get());
    mPresetListeners.clear();
}

PresetParamWrapper& PresetManager::GetWrapper()
{
    // The downcast holds because the constructor puts a PresetParamWrapper, and nothing else,
    // behind this pointer.
    return static_cast<PresetParamWrapper&>(*mPresetParamWrapper);
}

int32_t PresetManager::GetBuildNumber()
{
    const std::string version = kProductVersion;
    // Takes the text after the last dot: "2.1.0.1234" gives 1234, and a version without a dot is
    // converted whole. std::stoi throws when no number starts there.
    const std::size_t dot = version.find_last_of('.');
    return std::stoi(dot == std::string::npos ? version : version.substr(dot + 1));
}

// --- Well-known parameters ----------------------------------------------------------------------

bool PresetManager::HasKnown(uint32_t inKey, uint32_t inSlot) const
{
    int32_t id = -1;
    return mModifier->GetKnownInternalParamId(inKey, id, inSlot);
}

// Finds the parameter's id for the given slot first, because the same key can have a different id
// in each slot or none at all. The false answer lets callers skip a slot without asking
// beforehand.
bool PresetManager::SendKnownValue(uint32_t inKey, uint32_t inSlot, float inValue, int32_t inSender)
{
    int32_t id = -1;
    if (mController == nullptr || !mModifier->GetKnownInternalParamId(inKey, id, inSlot))
        return false;
    ParamValue value;
    value.SetFloat(inValue);
    mController->DispatchParamMessage(kParamMessageSetFromX, inSender, static_cast<ParamID>(id),
                                      value);
    return true;
}

void PresetManager::SetPresetLoading(bool inLoading, int inSlot)
{
    // Set before the controller check, so IsPresetLoading is right on a processor-side manager
    // too. CheckPreloadDone reads the same flag to hold back a new preload.
    mPresetLoading = inLoading;
    if (mController == nullptr)
        return;
    const float value = inLoading ? 1.0f : 0.0f;
    if (HasKnown(kKeyPresetLoading, 0))
    {
        Log().Log(kLogAudioEngine, CLog::kNotice, "[Controller] set param PresetLoading to ",
                  inLoading);
        SendKnownValue(kKeyPresetLoading, 0, value, kSenderController);
    }
    // Slot 0 has been told above whatever inSlot is. The extra slots follow only when they are
    // meant: inSlot 2 reaches slots 0 and 2, and inSlot 0 reaches 0, 1 and 2, each where the
    // parameter exists.
    for (int slot = 1; slot <= 2; ++slot)
    {
        if ((inSlot != 0 && inSlot != slot) ||
            !HasKnown(kKeyPresetLoading, static_cast<uint32_t>(slot)))
            continue;
        Log().Log(kLogAudioEngine, CLog::kNotice, "[Controller] set param PresetLoading to ",
                  inLoading, " on slot ", slot);
        SendKnownValue(kKeyPresetLoading, static_cast<uint32_t>(slot), value, kSenderController);
    }
}

void PresetManager::SendPresetMode(int inSlot)
{
    if (mController == nullptr || inSlot < 0 ||
        !HasKnown(kKeyPresetMode, static_cast<uint32_t>(inSlot)))
        return;
    const PresetData& current = GetCurrentPreset();
    int32_t mode = current.id.mode;
    // Slots count from 1 and children from 0, so slot 2 reads slotChildren[1]. Slot 0, or a slot
    // past the last child, sends the mode of the preset itself.
    if (inSlot >= 1 && static_cast<std::size_t>(inSlot) <= current.slotChildren.size())
        mode = current.slotChildren[static_cast<std::size_t>(inSlot - 1)].mode;
    SendKnownValue(kKeyPresetMode, static_cast<uint32_t>(inSlot), static_cast<float>(mode),
                   kSenderPresetLoading);
}

void PresetManager::ResetEngineLoading()
{
    mPreloadPending = false;
    int32_t id = -1;
    if (mController == nullptr || !mModifier->GetKnownInternalParamId(kKeyEngineLoading, id, 0))
        return;
    Log().Log(kLogAudioEngine, CLog::kNotice, "[Controller] reset param EngineLoading to 0");
    // SetInternalValue takes the value as a size and an address, so the zero needs a float
    // variable of its own.
    const float zero = 0.0f;
    static_cast<IParametersModifier*>(mController)
        ->SetInternalValue(id, static_cast<int32_t>(sizeof(zero)), &zero,
                           kSenderEngineLoadingReset);
}

void PresetManager::RemoveSlot(uint32_t inSlot)
{
    const PresetData& current = GetCurrentPreset();
    if (current.id.name.empty() || current.id.pack.empty())
        return;
    // Works on a copy, since current refers to the manager's own preset, which SetCurrentPreset is
    // about to replace.
    PresetData preset = current;
    preset.RemoveSlot(static_cast<int>(inSlot));
    SetCurrentPreset(preset);
}

// --- Loading ------------------------------------------------------------------------------------

void PresetManager::LoadPresetOnSlot(const PresetData& inPreset, int inSlot)
{
    // The base class goes first: the mode sent below is read from the current preset, which has to
    // be the new one by then.
    IPresetManager::LoadPresetOnSlot(inPreset, inSlot);
    const PresetData& current = GetCurrentPreset();
    // A single preset loaded as a whole into the preset player reports its mode on slot 1 instead
    // of slot 0. SendPresetMode then takes the mode of the first child, or the preset's own when
    // it has no children.
    if (current.id.instrument == kPresetPlayerRow && inSlot == 0 &&
        current.id.mode == PresetDataId::kModeSingle)
        SendPresetMode(1);
    else
        SendPresetMode(inSlot);
}

// Works as a small state machine that is asked repeatedly. Take a preset with instruments 3 and 5
// on its slots: the first call stores it, sends EngineLoading 2.0, asks for both instruments and
// answers false. Calls made while the parameter is not 0 answer false as well. Once it is 0, a
// preset with 3 and 5 gets true, while one with 3 and 7 starts a new preload and gets false again.
bool PresetManager::CheckPreloadDone(const PresetData& inPreset, int inSlot)
{
    if (mController == nullptr || !HasKnown(kKeyEngineLoading, 0) ||
        inPreset.id.instrument != kPresetPlayerRow)
        return true;
    bool startPreload = true;
    if (mPreloadPending)
    {
        int32_t id = -1;
        mModifier->GetKnownInternalParamId(kKeyEngineLoading, id, 0);
        const float loading = mModifier->GetParamFloatValue(id);
        if (loading != 0.0f)
            return false;
        // Cleared before the comparison, so one finished preload answers true once. A different
        // preset falls through to the start of a new preload, which sets the mark again.
        mPreloadPending = false;
        Log().Log(kLogAudioEngine, CLog::kNotice, "[Controller] Preload done.");
        // For one slot only that slot's instrument has to match; for a whole preset the
        // instruments of all its slots do.
        const bool same = inSlot != 0 ? mPendingPreset.GetInstrumentOnSlot(inSlot) ==
                                            inPreset.GetInstrumentOnSlot(inSlot)
                                      : SameSlotInstruments(mPendingPreset, inPreset);
        // mPresetLoading stays set on this path. SetPresetLoading(false, ...) clears it, as Load
        // does when it ends.
        if (same)
            return true;
        Log().Log(kLogAudioEngine, CLog::kNotice, "[Controller] Another preload has been asked.");
    }
    else if (mPresetLoading)
    {
        Log().Log(kLogAudioEngine, CLog::kNotice,
                  "[Controller] Preset loading in progress, waiting...");
        startPreload = false;
    }
    if (!startPreload)
        return false;

    Log().Log(kLogAudioEngine, CLog::kNotice, "[Controller] Preload on preset ",
              inPreset.id.ToString());
    // The preset and both flags are set before the parameter is sent, so whoever asks
    // IsPreloadPending while handling that change already sees the preload.
    mPendingPreset = inPreset;
    mPresetLoading = true;
    mPreloadPending = true;
    if (inSlot != 0)
    {
        Log().Log(kLogAudioEngine, CLog::kNotice, "[Controller] set param EngineLoading to ", 1,
                  " on slot ", inSlot);
        // Sent before the instrument is asked for. The other way round, a reset to 0 made during
        // LoadSlotInstrument would be overwritten by 1.0, and later calls would keep answering
        // false.
        SendKnownValue(kKeyEngineLoading, 0, kEngineLoadingOneSlot, kSenderController);
        mController->LoadSlotInstrument(static_cast<uint32_t>(inSlot),
                                        inPreset.GetInstrumentOnSlot(inSlot));
        return false;
    }
    Log().Log(kLogAudioEngine, CLog::kNotice, "[Controller] set param EngineLoading to ", 2);
    SendKnownValue(kKeyEngineLoading, 0, kEngineLoadingAllSlots, kSenderController);
    // Only slots that have a child are loaded, so a preset with one child asks for slot 1 alone.
    // As above, the parameter is already set when the first instrument is asked for.
    for (uint32_t slot = 1; slot <= 2 && slot <= inPreset.slotChildren.size(); ++slot)
        mController->LoadSlotInstrument(slot, inPreset.slotChildren[slot - 1].instrument);
    return false;
}

bool PresetManager::Load(const PresetData& inPreset, int inSlot)
{
    if (mController != nullptr)
        SetPresetLoading(true, inSlot);
    // The result is kept instead of returned at once, so PresetLoading goes back to 0 after a
    // refused load as well.
    const bool loaded = IPresetManager::Load(inPreset, inSlot);
    if (mController != nullptr)
        SetPresetLoading(false, inSlot);
    return loaded;
}

bool PresetManager::ApplyStateToSlot(const PresetData& inPreset, int inSlot)
{
    // The argument may refer to the current preset. The copy keeps the values fixed while the
    // build number is dispatched and the base class applies the state.
    const PresetData preset = inPreset;
    // The build number goes out before the state is applied, scaled down to a small float: build
    // 1234 is sent as 0.01234. A negative slot sends nothing.
    if (mController != nullptr && inSlot >= 0)
        SendKnownValue(kKeyBuildNumber, static_cast<uint32_t>(inSlot),
                       static_cast<float>(GetBuildNumber()) / kBuildNumberScale, kSenderController);
    return IPresetManager::ApplyStateToSlot(preset, inSlot);
}

void PresetManager::SetCurrentSlot(int inSlot)
{
    IPresetManager::SetCurrentSlot(inSlot);
    // An extra slot's interface follows the instrument the preset put there.
    if (mController != nullptr && inSlot > 0)
        mController->RebuildSlotGui(static_cast<uint32_t>(inSlot));
}

void PresetManager::ConvertCurrentEditedPresetFromSingleToMulti()
{
    // The conversion comes first, so the mode sent below is the one the edited preset has
    // afterwards.
    IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti();
    const int slot = GetCurrentSlot();
    if (mController != nullptr && slot >= 0)
        SendKnownValue(kKeyPresetMode, static_cast<uint32_t>(slot),
                       static_cast<float>(GetEditedPresetId().mode), kSenderPresetLoading);
}

bool PresetManager::GetPreference(const std::string& inName, float& outValue)
{
    // Without a controller the answer is false and outValue keeps what the caller put there.
    return mController != nullptr && mController->GetPreference(inName, outValue);
}

void PresetManager::SetPreference(const std::string& inName, float inValue)
{
    if (mController != nullptr)
        mController->SetPreference(inName, inValue);
}

// --- State stream -------------------------------------------------------------------------------

bool PresetManager::WritePresetDataToStream(Steinberg::IBStream* ioStream,
                                            const PresetData& inPreset,
                                            const PresetData::DefaultValueLookup& inDefaults)
{
    if (ioStream == nullptr)
        throw std::runtime_error("no state stream to write to");
    // The archive is built in memory first, so an exception while saving leaves the stream
    // untouched.
    std::ostringstream text;
    PresetData::SaveToStream(text, inPreset, inDefaults);
    const std::string bytes = text.str();
    Steinberg::int32 written = 0;
    const Steinberg::tresult result =
        ioStream->write(const_cast<char*>(bytes.data()),
                        static_cast<Steinberg::int32>(bytes.size()), &written);
    if (result != Steinberg::kResultOk || written != static_cast<Steinberg::int32>(bytes.size()))
    {
        Log().Log(kLogPreset, CLog::kError, "error while writing in IBstream");
        return false;
    }
    return true;
}

void PresetManager::ReadPresetDataFromStream(PresetData& outPreset, Steinberg::IBStream* inStream)
{
    if (inStream == nullptr)
        throw std::runtime_error("no state stream to read from");
    Steinberg::int64 start = 0;
    Steinberg::int64 end = 0;
    // The length is measured by seeking to the end and back. The last seek matters: without it the
    // read below would start at the end and get nothing.
    if (inStream->tell(&start) != Steinberg::kResultOk ||
        inStream->seek(0, Steinberg::IBStream::kIBSeekEnd, &end) != Steinberg::kResultOk ||
        inStream->seek(start, Steinberg::IBStream::kIBSeekSet, nullptr) != Steinberg::kResultOk)
        throw std::runtime_error("the state stream cannot tell its length");
    // An end before the start would turn into a huge size in the conversion below. The upper limit
    // also keeps the length within the int32 that read takes.
    if (end < start || end - start > kMaxStateBytes)
        throw std::runtime_error("the state stream holds " + std::to_string(end - start) +
                                 " bytes");
    std::string bytes(static_cast<std::size_t>(end - start), '\0');
    Steinberg::int32 read = 0;
    // An empty rest of the stream skips the read and hands an empty text to the archive reader,
    // which decides what that means.
    if (!bytes.empty() && (inStream->read(bytes.data(), static_cast<Steinberg::int32>(bytes.size()),
                                          &read) != Steinberg::kResultOk ||
                           read != static_cast<Steinberg::int32>(bytes.size())))
    {
        Log().Log(kLogPreset, CLog::kError, "error while reading in IBstream");
        throw std::runtime_error("the state stream gave " + std::to_string(read) + " of " +
                                 std::to_string(bytes.size()) + " bytes");
    }
    std::istringstream text(bytes);
    PresetData::LoadFromStream(outPreset, text);
}

std::string PresetManager::CheckState(const PresetData& inPreset, uint32_t inProductRow)
{
    const int32_t row = inPreset.id.instrument;
    // Row 0 is accepted by every product. For a product on row 3, a state with row 0 or 3 passes
    // and one with row 5 is refused, while the preset player accepts all three.
    if (inProductRow != JuceMeridaneLib::kPresetPlayerInstrument && row != 0 &&
        row != static_cast<int32_t>(inProductRow))
        return "a state of another instrument (row " + std::to_string(row) + ")";
    for (std::size_t child = 0; child < inPreset.slotChildren.size(); ++child)
    {
        const int32_t instrument = inPreset.slotChildren[child].instrument;
        if (instrument < 0 || instrument >= static_cast<int32_t>(JuceMeridaneLib::kInstrumentCount))
            return "an unknown instrument (" + std::to_string(instrument) + ") on slot " +
                   std::to_string(child + 1);
    }
    return {};
}

float PresetManager::DefaultValueOf(const IParametersModifier& inModifier,
                                    const std::string& inName)
{
    uint32_t id = 0;
    if (!inModifier.GetParamDescProxy().GetParamIdFromSlotParamName(inName, id))
        return 0.0f;
    const ParamValue& value = inModifier.GetParameterDescriptor(static_cast<int32_t>(id)).mData;
    // A parameter whose default is not a float gives 0, the same answer as for an unknown name, so
    // 0 does not tell the caller which case it was.
    return value.IsFloat() ? value.GetFloat() : 0.0f;
}

// --- The controller's view ----------------------------------------------------------------------

std::string PresetManager::GetPresetsRootFolder()
{
    return JuceMeridaneLib::GetPresetsRootFolder();
}

// Fills in the hooks through which the browser reaches this manager and its threads, then lets the
// base class build it. A std::exception on the way is logged and goes no further, so the plug-in
// runs on without a browser; that is why several methods below ask HasPresetBrowserController
// first.
void PresetManager::CreatePresetBrowserController(const std::string& inDatabasePath,
                                                  const std::vector<std::string>& inInstruments,
                                                  const std::string& inMultiInstrument)
{
    try
    {
        JuceMeridaneLib::PresetBrowserControllerOptions options;
        options.playlistFile = JuceMeridaneLib::GetDefaultPlaylistFileLocation();
        options.counterPollMs = CounterPollMs();
        // The browser's timers tick on the controller's message thread, where the browser runs.
        if (mController != nullptr)
        {
            options.timers =
                std::make_unique<MessageThreadBrowserTimers>(mController->GetMessageThread());
            options.loadBrowsedPreset = [this](const std::string& inPath) {
                LoadPresetFile(inPath);
            };
            auto thread =
                std::dynamic_pointer_cast<PluginMessageThread>(mController->GetMessageThread());
            // Kept as a member so that the destructor can take the same run lock as the refreshes
            // posted below.
            mBrowserThread = thread;
            options.runExclusive = [thread](const std::function<void()>& inWork) {
                if (thread != nullptr)
                    thread->RunExclusive(inWork);
                else
                    inWork();
            };
            // Uses getInstanceWithoutCreating because creating the manager here would make the
            // calling thread JUCE's message thread. When there is none, the answer is true, as
            // there is no other thread to hand the views to.
            options.viewsReachable = [] {
                const juce::MessageManager* manager =
                    juce::MessageManager::getInstanceWithoutCreating();
                return manager == nullptr || manager->isThisTheMessageThread();
            };
            options.requestViewRefresh = [this, thread, alive = mAlive] {
                if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
                    return;
                // The refresh makes two hops: callAsync brings it to JUCE's message thread, then
                // RunExclusive runs it as the plug-in's message thread. It can arrive after the
                // manager is gone, so it carries its own share of the alive flag.
                juce::MessageManager::callAsync([this, thread, alive] {
                    const auto refresh = [this, alive] {
                        // The flag is tested inside RunExclusive and before any member is touched.
                        // The destructor clears it under the same lock, so the manager cannot go
                        // away between this test and the refresh.
                        if (alive->load() && HasPresetBrowserController())
                            GetPresetBrowserController().RefreshViews();
                    };
                    if (thread != nullptr)
                        thread->RunExclusive(refresh);
                    else
                        refresh();
                });
            };
        }
        IPresetManager::CreatePresetBrowserController(inDatabasePath, inInstruments,
                                                      inMultiInstrument, std::move(options));
    }
    catch (const std::exception& exception)
    {
        Log().Log(kLogPreset, CLog::kError,
                  "the preset browser could not start: ", exception.what());
    }
}

void PresetManager::SetBrowserRefreshNeeded(bool inNeeded)
{
    if (HasPresetBrowserController())
        GetPresetBrowserController().SetRefreshNeeded(inNeeded);
}

void PresetManager::SetBrowserPlaylistMode(bool inOn)
{
    if (HasPresetBrowserController())
        GetPresetBrowserController().SetPlaylistMode(inOn);
}

void PresetManager::SetBrowserEditorClosed(int inClosed)
{
    if (!HasPresetBrowserController())
        return;
    // The browser's widgets are the message thread's, whichever thread rebuilds the editor.
    JuceMeridaneLib::PresetBrowserController& browser = GetPresetBrowserController();
    browser.RunExclusive([&browser, inClosed] { browser.SetEditorClosed(inClosed); });
}

IControllerPresetManager::ProgramSelection PresetManager::SelectBrowserProgram(int32_t inIndex)
{
    JuceMeridaneLib::PresetBrowserController& browser = GetPresetBrowserController();
    const bool selected = browser.SelectProgram(inIndex);
    // Counted after the selection, so the answer fits the list as SelectProgram left it. With 10
    // results, index 9 is in the list, while 10 and -1 are past it.
    const std::size_t count = browser.GetResults().size();
    if (count == 0)
        return ProgramSelection::kNoList;
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= count)
        return ProgramSelection::kPastList;
    // The file is loaded only when the browser accepted the selection. kSelected itself says that
    // the index lies in the list, not that a preset was loaded.
    if (selected)
        LoadPresetFile(browser.GetModel().GetCurrentPresetPath());
    return ProgramSelection::kSelected;
}

bool PresetManager::GetProgramPresetNames(std::vector<std::string>& outNames)
{
    // No browser counts as a final answer with no names. False is kept for a pending update:
    // outNames is then untouched and the caller can ask again later.
    if (!HasPresetBrowserController())
    {
        outNames.clear();
        return true;
    }
    // The update's transactions would hold the message thread up.
    JuceMeridaneLib::PresetBrowserController& browser = GetPresetBrowserController();
    if (browser.IsUpdatePending())
        return false;
    outNames = browser.GetProgramPresetNames();
    return true;
}

bool PresetManager::LoadPresetFile(const std::string& inPath)
{
    PresetData preset;
    if (!PresetData::ReadPresetFile(inPath, preset, true))
    {
        Log().Log(kLogPreset, CLog::kError, "The preset ", inPath, " could not be read");
        return false;
    }
    // A false answer can thus come from an unreadable file or from the load itself.
    return Load(preset, 0);
}

bool PresetManager::ReadStartupPreset(PresetData& outPreset)
{
    if (mInitialPresetSource == nullptr)
        return false;
    const std::string name = mInitialPresetSource->InitPlaylistFile();
    if (name.empty())
        return false;
    try
    {
        // Read into a local preset, so outPreset changes only when the whole read succeeded. An
        // exception is logged and becomes false, which leaves the caller to start without this
        // preset.
        PresetData preset;
        if (!IParametersModifier::InitPresetPath(name, GetPresetFolder(), preset))
            return false;
        outPreset = preset;
        return true;
    }
    catch (const std::exception& exception)
    {
        Log().Log(kLogInit, CLog::kError, "[Controller] The initial preset ", name,
                  " could not be read: ", exception.what());
    }
    return false;
}

void PresetManager::SetPresetModified(ParamID inId, int32_t inSingleId)
{
    IPresetManager::SetPresetModified(static_cast<int>(inId), inSingleId);
}

int32_t PresetManager::GetCurrentPresetMode()
{
    const PresetData& current = GetCurrentPreset();
    // A preset without a name counts as no preset at all, whatever its mode field says. Otherwise
    // every mode except single is reported as multi.
    if (current.id.name.empty())
        return kNoPresetMode;
    return current.id.mode == PresetDataId::kModeSingle ? kPresetModeSingle : kPresetModeMulti;
}

void PresetManager::AddPresetListener(IControllerPresetListener* inListener)
{
    // Adding the same listener twice has to be ignored: emplace would keep the old entry, and the
    // new adapter would be freed at the end of this method while still registered with the base
    // class.
    if (inListener == nullptr || mPresetListeners.count(inListener) != 0)
        return;
    auto adapter = std::make_unique<ListenerAdapter>(*inListener);
    AddListener(adapter.get());
    mPresetListeners.emplace(inListener, std::move(adapter));
}

void PresetManager::RemovePresetListener(IControllerPresetListener* inListener)
{
    const auto found = mPresetListeners.find(inListener);
    if (found == mPresetListeners.end())
        return;
    // Unregistered before the erase, which frees the adapter the base class points to.
    RemoveListener(found->second.get());
    mPresetListeners.erase(found);
}

void PresetManager::SetCurrentFilterColumn(int32_t inIndex)
{
    GetPresetBrowserController().SelectBank(inIndex);
}

// The browser learns of a sound loaded by a state or the start-up preset only now: the
// hardware's first step moves on from that sound, not from the first result.
void PresetManager::BrowsePresetDelayed(int32_t inStep)
{
    GetPresetBrowserController().FollowLoadedPreset(GetCurrentPreset().id);
    GetPresetBrowserController().BrowsePresetDelayed(inStep);
}

std::string PresetManager::BrowsePreset(int32_t inStep)
{
    GetPresetBrowserController().FollowLoadedPreset(GetCurrentPreset().id);
    return GetPresetBrowserController().BrowsePreset(inStep);
}

IControllerPresetManager::BrowseEntry PresetManager::GetPresetAtOffset(int32_t inStep)
{
    // The step moves through the browser's filters, so the entry returned is a filter's column and
    // item text and not a preset.
    return ToBrowseEntry(GetPresetBrowserController().BrowseFilters(inStep));
}

void PresetManager::ApplyBrowseSelection()
{
    GetPresetBrowserController().ApplyBrowseSelection();
}

IControllerPresetManager::BrowseEntry PresetManager::GetCurrentBrowseEntry()
{
    // This goes through ToggleBrowsedFilter, so treat it as an action: calling it again just to
    // read the entry toggles once more.
    return ToBrowseEntry(GetPresetBrowserController().ToggleBrowsedFilter());
}

bool PresetManager::SelectMultiFilter(bool inOn)
{
    return GetPresetBrowserController().FilterByCurrentInstrument(inOn);
}

void PresetManager::ClearFilters()
{
    GetPresetBrowserController().ClearFilters();
}

}  // namespace WrapperLib
}  // namespace Meridane
