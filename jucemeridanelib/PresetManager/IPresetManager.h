#pragma once
// IPresetManager: the preset manager that the editor, the preset widgets, the preset browser
// and the edit controller talk to. It holds the current preset (a PresetData) with its
// modified mark, knows which slot the editor works on, loads presets into the current preset
// or into one slot of a multi preset, saves presets as files and registers them in the preset
// library, converts a single preset into a multi preset, and tells its listeners (the preset
// menus) what happened.
//
// It is a base class with working defaults: everything that touches parameters goes through
// the IPresetParamWrapper it owns (mPresetParamWrapper, which the plug-in's manager creates);
// the engine-facing operations (preset loading flags, preset mode, preloads) do nothing here.
// Operations that need the wrapper throw CException "You need to define a
// mPresetParamWrapper to use this function " without one.
//
// Notifications (PostNotification): kinds kNotifyPresetSelected (OnPresetSelected with the
// menu selection), kNotifyPresetLoaded (OnPresetLoaded) and kNotifyPresetListChanged
// (OnPresetListChanged). Asked on the message thread they are handled at once; from another
// thread they are posted to the message listener (created on the first notification and owned
// here) and handled on the message thread. NotifyPresetNameChanged (message thread) tells the
// listeners that the shown preset's name changed without a load (the editor's listeners on the
// editor's thread, as below): the name given, or the current preset's own (`inUseCurrent`).
//
// Ownership: the manager owns its wrapper, its message listener and the preset browser
// controller (with the library view the preset files use); listeners are not owned and take
// themselves out before they go.
//
// Listeners added on the editor's thread (JUCE's message thread: the preset widgets) belong to
// it: they are told there, at once when the notification is handled there, otherwise handed
// over (with the notification's data) and told when they still listen by then. The manager's
// message thread may be another thread (the plug-in's own, while no editor lends the host's
// run loop), and never calls a widget; a listener told after a hand-over reads the manager's
// state, so the hand-over runs as the message thread where the owner says how
// (SetEditorRunAsMessageThread).
//
// Threads: the message thread, except PostNotification (any thread), and AddListener and
// RemoveListener, which the editor's widgets call on the editor's thread. The editor's
// listeners are kept under a lock of their own, held only to copy or change them.

#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/Preset/PresetLibraryFiles.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/PresetManager/IPresetManagerMessageListener.h"
#include "jucemeridanelib/PresetManager/IPresetParamWrapper.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class BrowserPresetLibrary;
class PresetBrowserController;
struct PresetBrowserControllerOptions;
class IPresetFileAccess;

class IPresetManager
{
public:
    // Notification kinds.
    static constexpr int kNotifyPresetSelected = 0;
    static constexpr int kNotifyPresetLoaded = 1;
    static constexpr int kNotifyPresetListChanged = 2;
    // The product's full version: major version first, build number last.
    static constexpr const char* kProductVersion = "3.0.0.1";
    // The folder the preset files go to until the owner sets the presets root.
    static constexpr const char* kDefaultPresetFolder = "./";

    // Told what happened to the presets (the preset menus). The message thread, or the
    // editor's thread for the editor's listeners.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnPresetListChanged() {}
        virtual void OnPresetLoaded() {}
        virtual void OnPresetSelected(const PresetDataId& /*inId*/, bool /*inIsSlotChild*/) {}
        virtual void OnPresetNameChanged(const std::string& /*inName*/, bool /*inUseCurrent*/) {}
    };

    // The manager's serialised state: the current preset and its modified mark.
    struct SPresetState
    {
        PresetData mPreset;
        bool mModified = false;
    };

    IPresetManager();
    virtual ~IPresetManager();
    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    // --- Overridable operations, with their defaults ----------------------------------------
    virtual bool IsSoundDesignMode() { return false; }
    virtual bool IsPresetLoading() { return false; }
    virtual void SetPresetLoading(bool /*inLoading*/, int /*inSlot*/) {}
    virtual void SendPresetMode(int /*inSlot*/) {}
    // This product's row: kProductVersion; another row of the table: its major version;
    // outside the table: "0".
    virtual std::string GetInstrumentVersion(int inRow);
    // Makes the preset the current one (slot 0, or a single preset on any slot), or takes it
    // over into slot inSlot of the current multi preset (a multi preset on slot 1 or 2).
    virtual void LoadPresetOnSlot(const PresetData& inPreset, int inSlot);
    // True when the preset may be applied now (no engine preload to wait for).
    virtual bool CheckPreloadDone(const PresetData& /*inPreset*/, int /*inSlot*/) { return true; }
    // Applies the preset's values (preset filter) and makes it current. False, logged, for a
    // preset without name or pack (nothing applied).
    virtual bool Load(const PresetData& inPreset, int inSlot);
    // Saves the slot's current sound under the preset's identity and makes it the slot's
    // preset; false (nothing changed) when the file could not be saved.
    virtual bool ApplyStateToSlot(const PresetData& inPreset, int inSlot);
    virtual void ConvertSingleOnSlot1ToMulti();
    virtual void SetCurrentSlot(int inSlot) { mCurrentSlot = inSlot; }
    virtual void ConvertCurrentEditedPresetFromSingleToMulti();
    // Puts the stored preset into part inPart of the edited slot.
    virtual bool StoreSlotPreset(const PresetDataId& inPresetId, int inPart);
    virtual bool GetPreference(const std::string& /*inName*/, float& /*outValue*/) { return false; }
    virtual void SetPreference(const std::string& /*inName*/, float /*inValue*/) {}

    // --- Wrapper ----------------------------------------------------------------------------
    void RequireParamWrapper() const;
    IPresetParamWrapper* GetPresetParamWrapper() const { return mPresetParamWrapper.get(); }

    // --- Files and library ------------------------------------------------------------------
    // Saves a copy (a user preset outside sound-design mode; slot inSlot of a preset-player
    // multi as its single preset) under preset folder + "/" + its instrument's full name and
    // registers it in the library. False, logged, when not saved (unsafe names among the
    // reasons: nothing is written outside the presets folder).
    bool SavePresetFileAndUpdatePresetList(const PresetData& inPreset, int inSlot);
    bool ApplyParamsWithWrapper(int inSrcPart, int inDstPart);
    // Copies child part inSrcPart (0-based) of the current slot's settings into child part
    // inDstPart and writes the destination part's parameters back, as a preset load (the loading
    // flag on meanwhile, off again even when it throws). Throws CException without a parameter
    // wrapper; equal parts change nothing.
    virtual bool CopyChildXToChildY(int inSrcPart, int inDstPart);
    PresetData BuildPartSinglePreset(const PresetDataId& inPresetId, int inPart);
    bool ReadPresetFromDatabase(const PresetDataId& inId, PresetData& outPreset);
    bool PresetExistsInDatabase(const PresetDataId& inId);
    std::string MakeUniquePresetName(const std::string& inName);
    std::string MakeUniquePackName(const std::string& inName);
    PresetImportResult Import(const std::string& inPath);
    // Writes the presets to an export archive at inPath. The first of them that is the current
    // preset (same name and pack) goes out as the parameters hold it now, unsaved edits
    // included, when there is a parameter wrapper. False when not written, with the reason in
    // outReason when given (ExportImpl).
    bool Export(const std::string& inPath, const std::vector<PresetData>& inPresets,
                std::string* outReason = nullptr);

    void SetPresetFolder(const std::string& inFolder);
    const std::string& GetPresetFolder() const { return mPresetFolder; }
    // Creates the browser controller over the library database. When the library cannot be
    // opened (logged), the controller works over no library at all: the browser shows empty,
    // reports the library closed (IsDatabaseOpen) and the database file is left alone.
    void CreatePresetBrowserController(const std::string& inDatabasePath,
                                       const std::vector<std::string>& inInstruments,
                                       const std::string& inMultiInstrument,
                                       PresetBrowserControllerOptions inOptions);
    // Throws std::runtime_error "The preset Browser Controller hasn't been created yet"
    // without one.
    PresetBrowserController& GetPresetBrowserController();
    // A controller over no library (no SQLite, no file, no playlist file): its browser shows
    // nothing and IsDatabaseOpen is false. `inDatabasePath` is only named in the log.
    void CreateUnopenedPresetBrowserController(const std::string& inDatabasePath,
                                               const std::vector<std::string>& inInstruments,
                                               const std::string& inMultiInstrument,
                                               std::shared_ptr<IPresetFileAccess> inFiles,
                                               int inProductInstrument);
    bool HasPresetBrowserController() const { return mPresetBrowserController != nullptr; }

    // --- Modification and menus -------------------------------------------------------------
    void SetPresetModified(int inParamId, int inPart);
    void SelectPresetForMenus(const PresetDataId& inId, bool inIsSlotChild);
    void NotifyPresetLoaded();
    void SetSlotPresetName(const std::string& inName, int inSlot);
    void SetEditedSlotChildren(const std::vector<PresetDataId>& inChildren);
    void SetCurrentPresetId(const PresetDataId& inId) { mPresetState.mPreset.id = inId; }
    void SetSlotsFromPreset(const PresetData& inPreset);
    std::string GetModifiedMark() const
    {
        return mPresetState.mModified ? kModifiedMark : std::string();
    }
    // The preset's identity text followed, for each slot child, by "\n Single - " and the
    // child's text (log lines).
    static std::string Describe(const PresetData& inPreset);

    // --- Current preset ---------------------------------------------------------------------
    const PresetData& GetCurrentPreset() const { return mPresetState.mPreset; }
    void SetCurrentPreset(const PresetData& inPreset) { mPresetState.mPreset = inPreset; }
    bool IsPresetModified() const { return mPresetState.mModified; }
    void SetModified(bool inModified) { mPresetState.mModified = inModified; }
    const SPresetState& GetPresetState() const { return mPresetState; }
    int GetCurrentSlot() const { return mCurrentSlot; }
    // The identity, and the children, of the preset of the edited slot: a slot child of a
    // preset-player multi when the current slot has one, else the current preset's own.
    PresetDataId GetEditedPresetId() const;
    std::vector<PresetDataId> GetEditedSlotChildren() const;
    bool IsInfoEdit() const { return mInfoEdit; }
    void SetInfoEdit(bool inInfoEdit) { mInfoEdit = inInfoEdit; }

    // --- Listeners and notifications --------------------------------------------------------
    void AddListener(IListener* inListener);
    void RemoveListener(IListener* inListener);
    bool HasListeners() const;
    // Any thread (see above).
    void PostNotification(int inKind);
    // Runs `work` as the message thread: no other message-thread work meanwhile.
    using RunAsMessageThread = std::function<void(const std::function<void()>& work)>;
    // The editor's listeners told on the editor's thread while the message thread is another
    // are told through `inRun`, so that what they read of the manager (the current preset, its
    // mark) is not changed meanwhile. Message thread, before the first notification.
    void SetEditorRunAsMessageThread(RunAsMessageThread inRun);
    // Message thread.
    void NotifyPresetNameChanged(const std::string& inName, bool inUseCurrent);

protected:
    // The message-thread hook, made on the first notification.
    virtual std::unique_ptr<IPresetManagerMessageListener> CreateMessageListener();
    void HandleNotification(int inKind);
    // Edited children: the per-slot list of the current slot, or the preset's own.
    std::vector<PresetDataId>& EditedSlotChildrenRef();

    std::unique_ptr<IPresetParamWrapper> mPresetParamWrapper;

private:
    // Told on the editor's thread; shared with the notifications handed over to it.
    struct EditorListeners
    {
        std::mutex mMutex;
        std::set<IListener*> mListeners;
        // A selection handed over and not yet told (its latest value): many changes in a row
        // reach the editor as one.
        bool mSelectionPending = false;
        PresetDataId mPendingSelection;
        bool mPendingIsSlotChild = false;
    };
    void TellEditorListeners(int inKind);
    // Runs `inCall` on every editor listener on the editor's thread: at once when called there,
    // else handed over, for the listeners still listening by then.
    void ForEachEditorListener(std::function<void(IListener&)> inCall);
    static void Tell(IListener& ioListener, int inKind, const PresetDataId& inSelection,
                     bool inIsSlotChild);

    std::set<IListener*> mListeners;
    std::shared_ptr<EditorListeners> mEditorListeners = std::make_shared<EditorListeners>();
    RunAsMessageThread mEditorRunAsMessageThread;  // none: the editor's listeners told directly
    std::unique_ptr<IPresetManagerMessageListener> mMessageListener;
    std::once_flag mMessageListenerMade;  // the first notification may come from any thread
    std::string mPresetFolder = kDefaultPresetFolder;
    std::unique_ptr<PresetBrowserController> mPresetBrowserController;
    std::unique_ptr<BrowserPresetLibrary> mLibrary;
    PresetLibraryFiles mFiles;
    SPresetState mPresetState;
    int mCurrentSlot = 0;
    bool mInfoEdit = false;
    PresetDataId mMenuSelection;
    bool mMenuSelectionIsSlotChild = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
