#pragma once
// The edit controller's collaborators that live in other subsystems: the plug-in's preset
// manager (with the preset browser it owns), the macro mapping manager, the hardware-controller
// output, the plug-in preferences and the engine's value texts. The controller reaches each one
// through the small interface below, holding only what it calls; ControllerServices says how
// to create them. Default() gives the plug-in's own set; tests give fakes.
//
// Every operation runs on the message thread, called by the controller; none of them may
// throw into the controller except where a comment says so (the controller still catches).

#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
struct PresetData;
}

namespace WrapperLib {

class BaseController;
class IParamManager;
class IParamValueTexts;
class InstrumentParamDesc;

// Told by the preset manager of what happened to the presets (the macro mapping manager).
class IControllerPresetListener
{
public:
    virtual ~IControllerPresetListener() = default;

    virtual void OnPresetListChanged() = 0;
    // A preset was applied to the parameters.
    virtual void OnPresetLoaded() = 0;
};

// The plug-in's preset manager, as the controller uses it: the preset folders and browser,
// the modified mark, preset loading and the engine preload.
class IControllerPresetManager
{
public:
    virtual ~IControllerPresetManager() = default;

    // The presets root folder (ends without a separator).
    virtual std::string GetPresetsRootFolder() = 0;
    // Creates the preset browser over the library database at inDatabasePath for these
    // instruments (display names) and the multi-instrument name (may be empty).
    virtual void CreatePresetBrowserController(const std::string& inDatabasePath,
                                               const std::vector<std::string>& inInstruments,
                                               const std::string& inMultiInstrument) = 0;
    virtual bool HasPresetBrowser() = 0;
    // The browser reloads its lists and results at its next timer tick (a state or the
    // start-up preset changed the current preset).
    virtual void SetBrowserRefreshNeeded(bool inNeeded) = 0;
    // Playlist mode of the browser: the results show the selected playlist (after the
    // start-up preset) or the filter results (a restored state).
    virtual void SetBrowserPlaylistMode(bool /*inOn*/) {}
    // The browser forgets the editor's widgets (0: the GUI is being rebuilt) or takes the
    // editor as closed (any other value).
    virtual void SetBrowserEditorClosed(int /*inClosed*/) {}
    // What a program change found in the browser.
    enum class ProgramSelection
    {
        kNoList,    // the playlist has no entries yet (the library is still being read)
        kPastList,  // the index is past the playlist's entries: nothing changed
        kSelected,  // entry inIndex was selected (its preset loaded; an empty slot loads none)
    };
    // A program change, through the browser's program selection: playlist display on, the
    // current playlist shown, its entry inIndex selected and the playlists panel aligned, and
    // the entry's preset loaded on slot 0. May throw.
    virtual ProgramSelection SelectBrowserProgram(int32_t inIndex) = 0;
    // The names of the presets a program change selects, by program (the entries of the
    // current playlist; an empty name for an empty entry; none while there is no list). False,
    // outNames untouched, while they cannot be read without waiting (the library is being
    // brought up to date).
    virtual bool GetProgramPresetNames(std::vector<std::string>& /*outNames*/) { return false; }
    // Reads the playlist's start-up preset (the first entry of the user's first playlist, a
    // file under the presets root); false when there is none or it cannot be read. The
    // controller applies it as a state.
    virtual bool ReadStartupPreset(JuceMeridaneLib::PresetData& /*outPreset*/) { return false; }
    virtual bool IsPresetLoading() = 0;
    // Marks the preset modified by a change of the parameter (inSingleId: the descriptor's part
    // of a multi-part instrument).
    virtual void SetPresetModified(ParamID inId, int32_t inSingleId) = 0;
    // True while an engine preload waits for its instruments.
    virtual bool IsPreloadPending() = 0;
    virtual void ResetEngineLoading() = 0;
    // Removes an extra slot from the current preset (another instrument goes there).
    virtual void RemoveSlot(uint32_t inSlot) = 0;

    // The current preset's mode: kPresetModeSingle, kPresetModeMulti, or kNoPresetMode while
    // there is no current preset.
    static constexpr int32_t kNoPresetMode = -1;
    static constexpr int32_t kPresetModeSingle = 0;
    static constexpr int32_t kPresetModeMulti = 1;
    virtual int32_t GetCurrentPresetMode() { return kNoPresetMode; }
    // Listeners (not owned) told of preset loads; removed before they die.
    virtual void AddPresetListener(IControllerPresetListener* /*inListener*/) {}
    virtual void RemovePresetListener(IControllerPresetListener* /*inListener*/) {}

    // --- Browsing from hardware controls ------------------------------------------------
    // The preset browser's operations that MIDI controllers reach (bank select, the browse
    // and validate controls of a hardware controller). The controller calls them only while
    // HasPresetBrowser() is true; each may throw (the controller catches and logs). The
    // defaults stand for a manager without browser: they do nothing and answer "none".

    // One entry of the browser's filter lists: the column it belongs to and its text.
    struct BrowseEntry
    {
        std::string mColumn;
        std::string mName;  // empty: no entry
    };
    // Bank select: makes filter column inIndex (0..127) current.
    virtual void SetCurrentFilterColumn(int32_t /*inIndex*/) {}
    // Moves the browse cursor by inStep (-1, 0 or 1) and applies the browsed preset once the
    // cursor has rested for a second.
    virtual void BrowsePresetDelayed(int32_t /*inStep*/) {}
    // Moves the browse cursor by inStep; the name of the preset it lands on (empty: none).
    virtual std::string BrowsePreset(int32_t /*inStep*/) { return std::string(); }
    // The filter entry inStep away from the current one (moving the filter cursor).
    virtual BrowseEntry GetPresetAtOffset(int32_t /*inStep*/) { return BrowseEntry(); }
    // Loads the preset under the browse cursor.
    virtual void ApplyBrowseSelection() {}
    // The filter entry under the filter cursor.
    virtual BrowseEntry GetCurrentBrowseEntry() { return BrowseEntry(); }
    // Switches the selection of several filters at once on or off; false when refused.
    virtual bool SelectMultiFilter(bool /*inOn*/) { return false; }
    virtual void ClearFilters() {}
};

// The macro mapping manager, as the controller uses it.
class IControllerMacroMapping
{
public:
    virtual ~IControllerMacroMapping() = default;

    // Reads the mapping description and starts following the preset manager (may be null).
    virtual void Initialize(IControllerPresetManager* inPresets) = 0;
    virtual void Terminate() = 0;
    // Before a slot's parameters are recreated, and after (with the slot's instrument row);
    // false for a slot the manager does not keep.
    virtual bool ClearSlot(uint32_t inSlot) = 0;
    virtual bool LoadSlot(uint32_t inSlot, uint32_t inInstrumentRow) = 0;
    // A mappable parameter changed (the manager ignores senders 6 to 8).
    virtual void OnMappableChanged(ParamID inId, const ParamValue& inValue, int32_t inSender) = 0;
    // Mapping-assignment mode, and the assignment of a macro, are on.
    virtual bool IsAssignMode() = 0;
    virtual bool IsMacroAssign() = 0;
    // Selects a mappable for assignment; the selected mappable, -1 when none.
    virtual int32_t SelectMappable(ParamID inId, bool inSelect) = 0;
    virtual void AssignTo(ParamID inId) = 0;
    // The parameter that a mappable drives directly; false when none.
    virtual bool GetDirectMapped(ParamID inId, ParamID& outTarget) = 0;
};

// The hardware-controller output, as the controller uses it.
class IControllerOutputMidi
{
public:
    virtual ~IControllerOutputMidi() = default;

    // Reads the controller-output description file against the slot's instrument.
    virtual void LoadMIDIControllers(const std::string& inPath,
                                     const InstrumentParamDesc& inInstrument) = 0;
    // Starts and stops listening to the parameters its description drives.
    virtual void Attach(IParamManager& ioManager) = 0;
    virtual void Detach(IParamManager& ioManager) = 0;
    // The name of the first described controller whose MIDI output is present; empty if none.
    virtual std::string FindConnectedController() = 0;
    // Makes the controller with that MIDI name current; false when no controller has that
    // name or it is already current.
    virtual bool SelectController(const std::string& inMidiName) = 0;
    // Makes the controller of that name (or the default one) current.
    virtual void SetCurrentController(const std::string& inName) = 0;
    virtual std::string GetCurrentControllerName() = 0;
    virtual std::string GetCurrentControllerMidiName() = 0;
};

// The plug-in preferences, as the controller uses them (ControllerPreferences.h).
class IControllerPreferences
{
public:
    virtual ~IControllerPreferences() = default;

    // Loads the preference file and applies every stored value to the slot-0 parameter of the
    // same name; false (nothing applied) when the file cannot be read.
    virtual bool LoadAndApply() = 0;
    // Stores the parameter's value in the preferences and saves the file; false when the
    // file could not be written.
    virtual bool SaveParameter(ParamID inId) = 0;
    // Stores every parameter marked for the preference file and saves the file.
    virtual bool SaveAllParameters() = 0;
    // Named settings of the user interface, kept beside the parameters.
    virtual bool GetPreference(const std::string& inName, float& outValue) = 0;
    virtual void SetPreference(const std::string& inName, float inValue) = 0;
    // The preferences hold at least one entry (the user has used the plug-in before).
    virtual bool HasEntries() { return false; }
};

// How a controller creates its collaborators. The member ones at construction, the preset
// manager and the value texts in initialize (once slot 0's parameters exist). A factory may
// be empty or return null: the controller then uses a stand-in that does nothing.
struct ControllerServices
{
    std::function<std::unique_ptr<IControllerMacroMapping>(BaseController&)> mCreateMacroMapping;
    std::function<std::unique_ptr<IControllerOutputMidi>(BaseController&)> mCreateOutputMidi;
    std::function<std::unique_ptr<IControllerPreferences>(BaseController&)> mCreatePreferences;
    std::function<std::unique_ptr<IControllerPresetManager>(BaseController&)> mCreatePresetManager;
    std::function<std::unique_ptr<IParamValueTexts>(BaseController&)> mCreateValueTexts;

    // The plug-in's own collaborators: the preset manager (PresetManager, over the presets
    // root, with its browser's timers on the message thread), the macro mapping manager
    // (ParamMappingMgr), the hardware-controller output over the machine's MIDI outputs
    // (ControllerOutputMidi), the value texts of the engine library of slot 0 and the
    // preferences file of the product.
    static ControllerServices Default();
};

// Stand-ins that do nothing, answer "none" and hold no state.
std::unique_ptr<IControllerPresetManager> MakeInactivePresetManager();
std::unique_ptr<IControllerMacroMapping> MakeInactiveMacroMapping();
std::unique_ptr<IControllerOutputMidi> MakeInactiveOutputMidi();
std::unique_ptr<IControllerPreferences> MakeInactivePreferences();

}  // namespace WrapperLib
}  // namespace Meridane
