#pragma once
// MidiConfigManager: the MIDI-learn state of one plug-in instance, owned (as a base) by the
// edit controller and, separately, by the audio processor. It keeps
//   - named user configurations (mConfigs) and the name of the current one;
//   - default configurations supplied by the hardware-controller description (mDefaultConfigs)
//     and the name of the selected one; a slot that the current configuration leaves
//     unassigned falls back to the default configuration's slot;
//   - per slot, the takeover state that decides whether an incoming controller value may move
//     its parameter (ApplyTakeover).
// Configurations are edited copy-modify-store: the whole current configuration is copied,
// changed and stored back by name. Configurations are read from and written to the MIDI
// configuration files (LoadMIDIConfigs, SaveMIDIConfigs).
//
// Threads
// -------
// One "editing" thread (the message thread) owns the configuration lists and names: every
// operation that names, loads, saves, stores, deletes, selects or edits configurations runs
// there, as do the reads that return references into the lists (GetConfig, GetCurrentConfig,
// GetDefaultConfig, the name getters). None of them may run on the audio thread.
//
// The audio path reads through an immutable snapshot of the current and default
// configurations that the editing thread publishes, with an atomic pointer, at the end of
// every operation that changes either of them; old snapshots are retired and reused on the
// editing thread, never freed by a reader. These may be called from any thread, also while
// the editing thread works, and neither allocate, lock, log nor throw:
//   GetControllerAssignment, IsControllerRelative, FindControllerForParam, GetTakeoverState.
// ApplyTakeover reads and writes the takeover states: it may run on one thread at a time per
// instance (the processor's audio thread; the controller's message thread); it never
// allocates, locks, logs or throws. ResetTakeoverState and ResetAllTakeoverStates (and the
// resets done by SetCurrentConfig, SetDefaultConfig and SetMIDICCAssigned) may run on any
// thread: they only post a reset, which the next ApplyTakeover of that slot carries out.
//
// Keeping the processor's copy in step with the controller's
// ---------------------------------------------------------
// The controller is the master. Assignments, releases and relative flags travel as the
// 16-byte MidiAssignmentChange record of "ParamIdMidiAssignmentChanged"; everything else that
// changes the user configurations (switching the current configuration, save-as, delete,
// import, range and takeover edits) travels as a reload record (BuildReloadRecord), the whole
// user list and the current name. The manager calls OnConfigurationsChanged on the editing
// thread after every such change; the controller overrides it to send BuildReloadRecord() to
// the processor, through the processor-controller message of "ParamIdMidiAssignmentChanged"
// (the message carries any byte count; the parameter itself keeps its 16-byte value). The
// processor hands every data value it receives for that parameter to ApplyAssignmentData,
// which tells the two records apart and refuses anything else with a log.
//
// Who calls what
// --------------
// The plug-in keeps the user's file under the user's data folder rather than beside the
// resources (its processor and controller read the factory file, then that one); a host
// program may use LoadStartupConfigs and UserFilePath as they are.
// Processor: initialize (message thread) reads the start-up files; each data value
//   of "ParamIdMidiAssignmentChanged" (message thread) ApplyAssignmentData(bytes, size); per
//   MIDI CC helper change (audio thread) GetControllerAssignment(k % 130, k / 130, ..., true)
//   and, for an assigned parameter, ShapeControllerValue (or ApplyTakeover directly).
// Controller (message thread): initialize reads the start-up files, then LoadDefaultConfigsFromFile
//   (MidiConfigFiles::ControllersFilePath, its resolver); learning SetMIDICCAssigned and
//   SetControllerRelative, publishing a MidiAssignmentChange after each; OnConfigurationsChanged
//   sends BuildReloadRecord(); terminate SaveMIDIConfigs(the user's file, "");
//   export ExportCurrentConfig(chosen path), which replaces the target only once the new file
//   is complete (the caller must not delete the target first).
//
// Failures: invariants are CLog::Assert failures in category "internal", which throw
// std::logic_error under the default log configuration; an operation that fails an assertion
// changes nothing. Files and records from outside never throw: they are logged and give false.

#include "jucemeridanelib/Midi/MidiAssignmentConfig.h"

#include "basictools/xml/XmlTools.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// Turns a parameter name into its id; (unsigned)-1 when the name is unknown. Used only when a
// file names parameters by `param` (the hardware-controller description).
using ParamNameResolver = std::function<unsigned int(const std::string&)>;

// File names of the MIDI configuration files, and the paths the owners build from the
// resources folder.
namespace MidiConfigFiles {
// The factory configurations, appended to the resources folder.
inline const std::string kFactoryFile = "/plugin.prefmidi.xml";
// The user configurations, appended to the parent of the resources folder.
inline const std::string kUserFile = "/tmp/plugin.prefmidi.xml";
// The hardware-controller description, appended to the resources folder.
inline const std::string kControllersFile = "/controllers/controllers.prefmidi.xml";

// resources folder (trailing separators dropped) + kFactoryFile; empty for an empty folder.
std::string FactoryFilePath(const std::string& resourcesFolder);
// GetParentFolder(resources folder) + kUserFile. Empty when the folder has no parent: the
// path would otherwise be the system-wide /tmp/plugin.prefmidi.xml, shared by every user.
std::string UserFilePath(const std::string& resourcesFolder);
// resources folder (trailing separators dropped) + kControllersFile; empty for an empty folder.
std::string ControllersFilePath(const std::string& resourcesFolder);
}  // namespace MidiConfigFiles

// What ApplyAssignmentData did with a data value of "ParamIdMidiAssignmentChanged".
enum class MidiAssignmentDataResult
{
    kApplied,  // a change record or a reload record was applied
    kIgnored,  // a well-formed change record that changes nothing (the initial {-1, -1, -1, 0})
    kRefused,  // neither record, or a record out of range: logged, nothing changed
};

class MidiConfigManager
{
public:
    using ConfigList = std::vector<MidiAssignmentConfig>;

    // Empty configuration, names and lists; every takeover state {-1, -1, 0}. Reads no file.
    MidiConfigManager();
    // Releases everything; saves nothing. No reader may still be inside a lookup.
    virtual ~MidiConfigManager();
    MidiConfigManager(const MidiConfigManager&) = delete;
    MidiConfigManager& operator=(const MidiConfigManager&) = delete;

    // --- Configuration lists (editing thread) ---------------------------------------------
    // Removes the user configuration of that name. When it was the current one, the
    // configuration that moves into its place becomes current; when none does (it was the
    // last), the current name becomes empty. Takeover states are kept.
    virtual void DeleteConfig(const std::string& name);
    // Overwrites the configuration of that name in `list` with the whole of `config`, or
    // appends a copy. The stored configuration keeps its own mName.
    virtual void StoreConfig(const std::string& name, const MidiAssignmentConfig& config,
                             ConfigList& list);
    // The same on the user list.
    virtual void StoreConfig(const std::string& name, const MidiAssignmentConfig& config);
    virtual bool HasConfig(const std::string& name, const ConfigList& list) const;
    virtual bool HasConfig(const std::string& name) const;
    // The configuration of that name, else the all-zero mEmptyConfig. The reference is valid
    // until the list next changes.
    virtual const MidiAssignmentConfig& GetConfig(const std::string& name,
                                                  const ConfigList& list) const;
    virtual const MidiAssignmentConfig& GetConfig(const std::string& name) const;
    // Names of the user configurations, in list order.
    virtual std::vector<std::string> GetConfigNames() const;
    virtual std::size_t GetMidiConfigNb() const;
    virtual const MidiAssignmentConfig& GetCurrentConfig() const;
    virtual const std::string& GetCurrentConfigName() const;
    // Selects the current configuration: when the name differs from the current one, every
    // takeover state is reset; the current name becomes `name` when the user list holds it,
    // else empty.
    virtual void SetCurrentConfig(const std::string& name);

    // --- Files (editing thread) -----------------------------------------------------------
    // Writes the user configurations (all of them when configName is empty, else only the one
    // of that name) with the current name as "defaultmidiconfig", every field included
    // (takeover too). The file is written beside its target and renamed over it, so a failed
    // save leaves the old file whole; a missing folder is created. A file that already holds
    // that text is not written again. A file that this instance failed to load (it exists but
    // did not read) is never overwritten: logged, false. A slot is written when it has a
    // parameter, or without one (paramid -1) when the controller is marked relative, so that
    // mark survives the file.
    virtual bool SaveMIDIConfigs(const std::string& path, const std::string& configName);
    // Reads one file into the user list (toDefault false; its "defaultmidiconfig" becomes
    // current) or the default list (toDefault true; it selects the default configuration).
    // True only when the whole file was read and the selection made. Configurations read
    // before a failure stay stored. Never throws: failures are logged (category "midi", or
    // "description" for the parse message).
    virtual bool LoadMIDIConfigs(const std::string& path, bool toDefault,
                                 ParamNameResolver resolver);
    // LoadMIDIConfigs(path, false, no resolver): user files and imports.
    virtual bool LoadMIDIConfigsFromFile(const std::string& path);
    virtual const std::string& GetDefaultConfigName() const;
    // As SetCurrentConfig, on the default list.
    virtual void SetDefaultConfig(const std::string& name);
    // LoadMIDIConfigs(path, true, resolver): the hardware-controller description.
    virtual bool LoadDefaultConfigsFromFile(const std::string& path, ParamNameResolver resolver);
    virtual const MidiAssignmentConfig& GetDefaultConfig() const;
    virtual bool HasDefaultConfig(const std::string& name) const;
    // Sets the relative flag (1 or 0) of a slot of the current configuration; nothing else of
    // the slot changes, no takeover reset. Asserts the slot.
    virtual void SetControllerRelative(bool relative, int cc, int channel);
    // Index of the first configuration of that name in `list`, -1 when none.
    virtual int FindConfigIndex(const std::string& name, const ConfigList& list) const;

    // --- Slots ----------------------------------------------------------------------------
    // The slot index cc + channel * 130, asserted (see MidiAssignmentConfig).
    static int GetControllerIndex(int cc, int channel);

    // Audio path, any thread. What slot (cc, channel) drives: when the current configuration's
    // slot is assigned to a parameter other than -1, its id, range (stored / 127), relative
    // flag (mRelative == 1) and takeover mode. Otherwise, with useDefault, the default
    // configuration's slot: its id when assigned (else -1) and its stored fields; without,
    // -1, 0, 1, false, 0. A slot out of range gives -1, 0, 1, false, 0.
    void GetControllerAssignment(int cc, int channel, int& paramId, float& min, float& max,
                                 bool& relative, int& takeover, bool useDefault) const;

    // Audio path (one thread at a time). Decides whether the controller value midiValue may
    // set the parameter whose current value comes in through paramValue; true = apply the
    // value paramValue holds on return, false = ignore the controller value.
    //   none (0): true, paramValue unchanged.
    //   legacy_relative (3): turns a sign-magnitude relative value into one centred on 64/127:
    //     v = min(trunc(midiValue * 128), 127); v < 64 gives (v + 64) / 127, 64 gives 64/127,
    //     above gives (128 - v) / 127; true. No state is used.
    //   hook (1), scale (2), and any other mode: use the slot's takeover state: a caught
    //     controller passes its value until the parameter moves by other means; a value within
    //     1/128 of the parameter catches it; hook catches when the parameter lies between the
    //     previous and the new controller value; scale moves the parameter toward the
    //     controller in proportion and catches when it reaches it. A slot out of range gives
    //     false (nothing is asserted on this path).
    bool ApplyTakeover(int cc, int channel, int mode, float midiValue, float& paramValue);

    // Audio path (same thread rule as ApplyTakeover). Shapes the normalised value r of
    // controller (cc, channel) for its assigned parameter, from the fields that
    // GetControllerAssignment gave and the parameter's current value:
    //   1. value = min + (max - min) * r;
    //   2. takeover legacy_relative: ApplyTakeover re-encodes that value around 64/127;
    //   3. relative: value = current + (r - 64/127) * (max - min), held within [min, max]
    //      (from r, not from the steps before);
    //   4. otherwise hook or scale: ApplyTakeover from the current value decides;
    //   5. otherwise (none, absolute) the value of step 1.
    // False when the value must be dropped (takeover has not caught the parameter).
    bool ShapeControllerValue(int cc, int channel, float r, float min, float max, bool relative,
                              int takeover, float current, float& value);

    // Editing thread. Assigns controller cc on channel to paramId in the current configuration
    // (absolute, full range, takeover mode kept), or with cc -1 releases the first slot
    // (channel-major order) assigned to paramId. Resets the changed slot's takeover state.
    // True when something was stored. A cc outside -1..129 fails the assertion "false".
    bool SetMIDICCAssigned(int paramId, int cc, int channel);
    // Any thread. The first slot (channel-major order) of the current configuration assigned
    // to paramId: sets cc and channel and returns paramId; none: both -1, returns -1.
    int FindControllerForParam(int paramId, int& cc, int& channel) const;
    // Any thread. Whether the current configuration's slot has mRelative == 1, assigned or
    // not; false for a slot out of range (cc -1 included).
    bool IsControllerRelative(int cc, int channel) const;

    // Any thread: post a reset of one slot's (or every slot's) takeover state to {-1, -1, 0}.
    // A slot out of range is ignored.
    void ResetTakeoverState(int cc, int channel);
    void ResetAllTakeoverStates();
    // Any thread: the slot's takeover state as the next ApplyTakeover will find it (pending
    // resets applied). Meant for display and tests; fields written concurrently by
    // ApplyTakeover may come from two successive calls.
    TakeoverState GetTakeoverState(int cc, int channel) const;

    // Older names of the two operations above, as the processor and the controller call them.
    void AssignController(bool relative, int cc, int channel)
    {
        SetControllerRelative(relative, cc, channel);
    }
    bool LoadMIDIConfigsWithParamNames(const std::string& path, ParamNameResolver resolver)
    {
        return LoadDefaultConfigsFromFile(path, std::move(resolver));
    }

    // --- Start-up, export, and keeping the processor in step (editing thread) ---------------
    // The start-up sequence of both owners: the factory file, then the user file, each when it
    // can be opened for reading. After both, the current configuration is the one the last
    // readable file names. True when every file that exists read completely.
    bool LoadStartupConfigs(const std::string& resourcesFolder);

    // SaveMIDIConfigs(path, current name): the current configuration alone. The target is
    // replaced only once the new file is complete.
    bool ExportCurrentConfig(const std::string& path);

    // Applies one received change record: releases or assigns as the controller did, then
    // sets the relative flag. A record that re-announces the slot's own parameter (the
    // controller sends one whenever a relative flag changes) keeps the slot's range and
    // takeover state. False for the initial {-1, -1, -1, 0} and for a release that finds
    // nothing; out-of-range records are refused with a log (never an assertion).
    bool ApplyAssignmentChange(const MidiAssignmentChange& change);

    // The processor's entry for every data value of "ParamIdMidiAssignmentChanged": exactly
    // MidiAssignmentChange::kSize bytes are a change record; a block that starts with the
    // reload record's signature is a reload record; anything else is refused with a log and
    // nothing is read beyond `size`.
    MidiAssignmentDataResult ApplyAssignmentData(const void* data, std::size_t size);

    // The whole user list (every slot that differs from zero) and the current name, as bytes
    // to send to the processor. Starts with kReloadSignature.
    std::string BuildReloadRecord() const;
    // Replaces the user list and the current selection with a record from BuildReloadRecord.
    // A malformed record is refused with a log and changes nothing. Does not call
    // OnConfigurationsChanged.
    bool ApplyReloadRecord(const void* data, std::size_t size);
    static constexpr char kReloadSignature[8] = {'T', 'X', 'M', 'I', 'D', 'I', 'R', '1'};

    // Frees the snapshots retired since no reader holds them. Editing thread; also done at
    // every publication, so only an owner that wants memory back early needs to call it.
    void CollectRetiredSnapshots();

    // The two lists, read-only (editing thread).
    const ConfigList& GetConfigs() const { return mConfigs; }
    const ConfigList& GetDefaultConfigs() const { return mDefaultConfigs; }

protected:
    // Called on the editing thread, once per outermost operation, after a change of the user
    // configurations or of the current selection that a MidiAssignmentChange does not carry
    // (store, delete, select, load into the user list). The controller sends
    // BuildReloadRecord() from here. Never called while applying a received record.
    virtual void OnConfigurationsChanged() {}

    // What ReadConfigNode made of one "midiconfig" element.
    enum class ConfigNodeResult
    {
        kRead,         // `config` holds the element's name and assignments
        kMissingName,  // no "name" attribute
        kRefused,      // an assignment was refused; the reason is logged
    };
    // Reads one "midiconfig" element (its name and "assignment" children) into a new
    // `config`. A controller or channel out of range fails the slot's assertion (throws under
    // the default log configuration).
    ConfigNodeResult ReadConfigNode(const XmlNode& node, const ParamNameResolver& resolver,
                                    MidiAssignmentConfig& config);

    MidiAssignmentConfig mEmptyConfig;
    std::string mCurrentConfigName;
    ConfigList mConfigs;
    std::string mDefaultConfigName;
    ConfigList mDefaultConfigs;

private:
    struct Snapshot;
    class EditScope;
    class ReadScope;

    // The takeover memory of one slot. Written only by ApplyTakeover; a posted reset is seen
    // through the two epochs. Atomic fields so that GetTakeoverState may read from any thread.
    struct TakeoverSlot
    {
        std::atomic<float> mLastMidiValue{-1.0f};
        std::atomic<float> mLastParamValue{-1.0f};
        std::atomic<int32_t> mCaught{0};
        std::atomic<uint32_t> mSeenResetAll{0};
        std::atomic<uint32_t> mSeenReset{0};
    };

    bool LoadConfigsDocument(const std::string& path, bool toDefault,
                             const ParamNameResolver& resolver);
    bool IsProtectedFile(const std::string& path) const;
    void StoreEditedConfig(const MidiAssignmentConfig& config);
    void Publish();
    void MarkChanged(bool userConfigsChanged);

    std::array<TakeoverSlot, MidiAssignmentConfig::kNbAssignableControllers> mTakeoverStates;
    std::array<std::atomic<uint32_t>, MidiAssignmentConfig::kNbAssignableControllers>
        mResetEpochs{};
    std::atomic<uint32_t> mResetAllEpoch{0};

    // Snapshot publication (see the header comment). mLive is read by any thread inside a
    // ReadScope; the vectors belong to the editing thread.
    std::atomic<const Snapshot*> mLive{nullptr};
    mutable std::atomic<int32_t> mReaders{0};
    std::vector<std::unique_ptr<Snapshot>> mRetired;
    std::vector<std::unique_ptr<Snapshot>> mSpare;
    std::unique_ptr<Snapshot> mLiveOwner;

    // Editing-thread bookkeeping of the current operation.
    int mEditDepth = 0;
    bool mPublishPending = false;
    bool mNoticePending = false;
    int mRecordCarried = 0;      // inside an edit that a MidiAssignmentChange announces
    int mNoticesSuppressed = 0;  // inside ApplyReloadRecord

    // Files that exist but failed to load; SaveMIDIConfigs never overwrites them.
    std::set<std::string> mUnreadableFiles;
};

// The seven operations that each owner answers itself. The edit controller answers from its
// parameters; the processor answers true, true, true, true, 0, 0x80000004 and "".
class IMidiAssignmentManager : public MidiConfigManager
{
public:
    ~IMidiAssignmentManager() override = default;

    virtual bool IsAftertouchController(int cc) = 0;
    virtual bool IsPitchBendController(int cc) = 0;
    virtual bool CheckMidiConfigDimensions(int nbChannels, int nbControllers) = 0;
    virtual bool IsMidiLearnOn() = 0;
    virtual int GetMidiLearnParamId() = 0;
    virtual int GetMidiAssignmentChangedParamId() = 0;
    virtual std::string GetParamName(int paramId) = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
