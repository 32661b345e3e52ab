#pragma once
// PresetManager: the plug-in's preset manager. It binds the generic preset logic
// (JuceMeridaneLib::IPresetManager) to the plug-in's parameter model through its
// PresetParamWrapper, drives the engine's four well-known internal parameters around preset
// loading, and carries the VST3 state stream (processor and controller state are both exactly
// one preset archive from the stream's position to its end).
//
// Two kinds of instance:
// - the edit controller's, made once at its initialize with a pointer to the controller; it
//   lives as long as the controller and owns the preset browser controller. It is also the
//   controller's IControllerPresetManager (ControllerServices.h): the browse operations of
//   hardware controls are forwarded to the browser controller.
// - short-lived processor-side instances, made on the stack by the processor's getState and
//   setState with no controller: they build and apply a PresetData through the wrapper and
//   read and write the stream; everything that needs the controller does nothing on them
//   (CheckPreloadDone answers true).
//
// Well-known internal parameters (per slot; absent in a slot: skipped there):
//   PresetLoading  1.0 while a preset is applied, 0.0 after         sender 2 (controller)
//   BuildNumber    the build number / 100000                        sender 2
//   PresetMode     the slot's preset mode (0 single, 1 multi)       sender 4 (preset loading)
//   EngineLoading  1.0 (preload one slot) or 2.0 (all slots)        sender 2; reset to 0: 3
// They are sent through BaseController::DispatchParamMessage as SetFromX changes, except the
// EngineLoading reset, which goes through the controller's SetInternalValue.
//
// The browser controller's timers run over the controller's message thread
// (MessageThreadBrowserTimers), so they tick where the rest of the controller runs. Its views
// are called only on the editor's thread (JUCE's message thread); work done on the message
// thread while that is another thread leaves them stale, and their refresh is posted to the
// editor's thread, where it runs as the message thread (PluginMessageThread::RunExclusive), as
// the browser panel's build and teardown do; so are the notifications the preset widgets are
// handed over (IPresetManager::SetEditorRunAsMessageThread). A hardware
// browse selection applied with the editor closed is loaded on slot 0 like a program change.
// TARNIX_BROWSER_COUNTER_POLL_MS shortens the browser's polling of other instances' changes
// (5000 ms), and only while TARNIX_TEST_MODE is set: tests need not wait five seconds.
//
// Threads: the controller's instance runs on the controller's message thread (its notifications
// are delivered there too); processor-side instances on the host's state thread, touching only
// the processor's IParametersModifier. No locks; IsPreloadPending may be asked from any thread.

#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "wrapperlib/Controller/ControllerServices.h"
#include "wrapperlib/Processor/IInitialPresetSource.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Steinberg {
class IBStream;
}

namespace Meridane {
namespace WrapperLib {

class BaseController;
class IParametersModifier;
class PresetParamWrapper;

class PluginMessageThread;

class PresetManager : public JuceMeridaneLib::IPresetManager, public IControllerPresetManager
{
public:
    // The file whose presence (resources search) turns sound-design mode on.
    static constexpr const char* kSoundDesignModeFile = "sounddesignmode.txt";
    // The longest state accepted from a host stream (bytes); a longer one is refused unread.
    static constexpr int64_t kMaxStateBytes = 64 * 1024 * 1024;

    // inController may be null (processor side). Both are not owned and outlive the manager.
    PresetManager(IParametersModifier* inModifier, BaseController* inController);
    ~PresetManager() override;

    PresetParamWrapper& GetWrapper();

    // --- IPresetManager ---------------------------------------------------------------------
    bool IsSoundDesignMode() override { return mSoundDesignMode; }
    bool IsPresetLoading() override { return mPresetLoading; }
    void SetPresetLoading(bool inLoading, int inSlot) override;
    void SendPresetMode(int inSlot) override;
    void LoadPresetOnSlot(const JuceMeridaneLib::PresetData& inPreset, int inSlot) override;
    bool CheckPreloadDone(const JuceMeridaneLib::PresetData& inPreset, int inSlot) override;
    bool Load(const JuceMeridaneLib::PresetData& inPreset, int inSlot) override;
    bool ApplyStateToSlot(const JuceMeridaneLib::PresetData& inPreset, int inSlot) override;
    void SetCurrentSlot(int inSlot) override;
    void ConvertCurrentEditedPresetFromSingleToMulti() override;
    bool GetPreference(const std::string& inName, float& outValue) override;
    void SetPreference(const std::string& inName, float inValue) override;

    // --- Own operations ---------------------------------------------------------------------
    // Clears a pending preload and, with a controller, sets slot 0's EngineLoading to 0.
    void ResetEngineLoading() override;
    // Empties an extra slot of the current preset (when it has a name and a pack).
    void RemoveSlot(uint32_t inSlot) override;
    // Any thread (the host's parameter calls ask).
    bool IsPreloadPending() override { return mPreloadPending.load(); }
    // The product's build number (the last number of its version text).
    static int32_t GetBuildNumber();

    // --- State stream -----------------------------------------------------------------------
    // Writes the preset's archive text at the stream's position in one write; false, logged
    // "error while writing in IBstream", when the stream took fewer bytes. Values that are not
    // finite are written as inDefaults gives them (PresetData::SaveToStream). Archive errors
    // propagate.
    static bool WritePresetDataToStream(
        Steinberg::IBStream* ioStream, const JuceMeridaneLib::PresetData& inPreset,
        const JuceMeridaneLib::PresetData::DefaultValueLookup& inDefaults = {});
    // Reads everything from the stream's position to its end as one archive into outPreset,
    // which changes only on success. A null stream, one that cannot tell its length, a state
    // longer than kMaxStateBytes, a short read ("error while reading in IBstream") and an
    // unreadable archive throw std::runtime_error (or the archive reader's exception): a
    // damaged state is never half applied.
    static void ReadPresetDataFromStream(JuceMeridaneLib::PresetData& outPreset,
                                         Steinberg::IBStream* inStream);
    // Why the preset cannot be a state of this product (inProductRow), or empty when it can: a
    // preset of another instrument (a row neither 0 nor the product's; the preset player takes
    // any), an extra slot's instrument outside the instrument table.
    static std::string CheckState(const JuceMeridaneLib::PresetData& inPreset,
                                  uint32_t inProductRow);
    // The default of the parameter of that preset name (0 when none has it).
    static float DefaultValueOf(const IParametersModifier& inModifier, const std::string& inName);

    // --- IControllerPresetManager -----------------------------------------------------------
    std::string GetPresetsRootFolder() override;
    using JuceMeridaneLib::IPresetManager::CreatePresetBrowserController;
    void CreatePresetBrowserController(const std::string& inDatabasePath,
                                       const std::vector<std::string>& inInstruments,
                                       const std::string& inMultiInstrument) override;
    bool HasPresetBrowser() override { return HasPresetBrowserController(); }
    void SetBrowserRefreshNeeded(bool inNeeded) override;
    void SetBrowserPlaylistMode(bool inOn) override;
    void SetBrowserEditorClosed(int inClosed) override;
    // The browser's program selection, then the selected entry's preset file loaded on slot 0.
    ProgramSelection SelectBrowserProgram(int32_t inIndex) override;
    bool GetProgramPresetNames(std::vector<std::string>& outNames) override;
    bool ReadStartupPreset(JuceMeridaneLib::PresetData& outPreset) override;
    void SetPresetModified(ParamID inId, int32_t inSingleId) override;
    int32_t GetCurrentPresetMode() override;
    void AddPresetListener(IControllerPresetListener* inListener) override;
    void RemovePresetListener(IControllerPresetListener* inListener) override;
    void SetCurrentFilterColumn(int32_t inIndex) override;
    void BrowsePresetDelayed(int32_t inStep) override;
    std::string BrowsePreset(int32_t inStep) override;
    BrowseEntry GetPresetAtOffset(int32_t inStep) override;
    void ApplyBrowseSelection() override;
    BrowseEntry GetCurrentBrowseEntry() override;
    bool SelectMultiFilter(bool inOn) override;
    void ClearFilters() override;

    // Where ReadStartupPreset finds its file (the playlist's first entry by default).
    void SetInitialPresetSource(std::shared_ptr<IInitialPresetSource> inSource)
    {
        mInitialPresetSource = std::move(inSource);
    }
    // The preset the last preload was started for.
    const JuceMeridaneLib::PresetData& GetPendingPreset() const { return mPendingPreset; }

protected:
    // The controller's manager notifies on the controller's message thread; a processor-side
    // one notifies at once (it has no listeners).
    std::unique_ptr<JuceMeridaneLib::IPresetManagerMessageListener> CreateMessageListener()
        override;

private:
    class ListenerAdapter;
    class MessageThreadListener;

    // Sends a float to the well-known parameter inKey of the slot through the controller;
    // false when the slot has no such parameter (or there is no controller).
    bool SendKnownValue(uint32_t inKey, uint32_t inSlot, float inValue, int32_t inSender);
    bool HasKnown(uint32_t inKey, uint32_t inSlot) const;
    // Reads a preset file and loads it on slot 0 (preset filter); false when it cannot be read.
    bool LoadPresetFile(const std::string& inPath);

    IParametersModifier* mModifier;  // not owned
    BaseController* mController;     // not owned; null on the processor side
    bool mSoundDesignMode = false;
    bool mPresetLoading = false;
    std::atomic<bool> mPreloadPending{false};
    JuceMeridaneLib::PresetData mPendingPreset;
    std::shared_ptr<IInitialPresetSource> mInitialPresetSource;
    std::map<IControllerPresetListener*, std::unique_ptr<ListenerAdapter>> mPresetListeners;
    // False from the start of destruction: a browser refresh posted to the editor's thread
    // checks it, as the message thread, before it reaches the browser.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<PluginMessageThread> mBrowserThread;  // the one the browser runs as
};

}  // namespace WrapperLib
}  // namespace Meridane
