#pragma once
// BaseController: the plug-in's VST3 edit controller (used as it is, without a subclass).
//
// It builds one parameter object per parameter of the product's description ("<module>.xml",
// found by the module's base name as it is spelt on disk), keeps them in step with the host,
// the processor, MIDI controllers and the user interface, and exchanges binary messages with
// the processor:
// - slot 0's host-visible parameters (VstParam) live in the SDK's parameter container, so the
//   host sees exactly them, in description order; extra slots 1 and 2 (instruments that a
//   multi preset places there) and every slot's internal parameters live in the controller's
//   own lists. Ids are slot-qualified (ParamIds.h).
// - every value change ends in SetParamFromX on the message thread: the value is stored and
//   the parameter's listeners told; then, by sender (ParamSenders.h), the preset is marked
//   modified, the change is repeated in the extra slots, the macro mapping manager is told, a
//   program change selects a preset, preference-backed values are saved, and slot 0's
//   host-visible values go to the host (performEdit, framed, on its UI thread: HostCallOutbox.h;
//   a learned MIDI controller's too) while internal values marked
//   "transmittedtoprocessor" go to the processor as parameter messages (ParamMessage.h).
//   Other threads hand their changes over through DispatchParamMessage, which posts them to
//   the message thread (BaseControllerMessageListener.h).
// - values from the processor arrive through notify and are applied on the message thread (a
//   program change after the changes posted there before it, so that the last one received
//   wins); each value sent to the processor is a message of its own (its own attribute list).
// - the host's value texts are the engine's (EngineValueTexts.h, whose engine starts at the
//   first text asked for), or the descriptor's form for parameters without one
//   (ParamValueTexts.h).
// - the stand-alone application reaches the controller through StandaloneHostNotifier and
//   IStandaloneHostListener (StandaloneHostLink.h).
//
// Collaborators of other subsystems (preset manager and browser, macro mapping, hardware
// controller output, preferences, value texts) are reached through ControllerServices.h.
//
// Life cycle (host's message thread): construction (log user registered, description paths
// found) -> initialize (parameters, resources folder, preset manager and database, MIDI learn
// files, listeners; ready) -> connect (processor peer) -> ... -> disconnect -> terminate
// (listeners removed, MIDI learn and preferences saved, parameters deleted; not ready) ->
// destruction (log user released; the last user of the process destroys the log).
//
// Failures never escape into the host or JUCE's message loop: entry points catch, log and
// answer kResultFalse; a bad program change, a missing preset browser or an unreadable text is
// logged and ignored.
//
// Threads: the controller's message thread is the plug-in's (IMessageThread, by default the
// module's PluginMessageThread: a thread of its own, or the host's run loop while an editor
// lends one), whether or not JUCE has a message manager. Everything runs there except
// DispatchParamMessage, SetVstValue, SetInternalValue, notify, setParamNormalized and
// getMidiControllerAssignment, which may be called from any thread (their changes are
// posted), the value getters, the host's life-cycle calls, which are carried out on the message
// thread while the host's thread waits, and the host's state calls (setComponentState,
// setState), which are carried out on the host's calling thread as the message thread
// (RunStateCall). The host is called (IComponentHandler) on its UI thread only: the thread of
// the host's call that caused it, or, for a change born on another thread, the host's next call
// on its UI thread or the next tick of its run loop (HostCallOutbox.h). The preset browser's timers tick there
// too (MessageThreadBrowserTimers). Calls from other threads stop before terminate, which drops
// the listener they post to. JUCE's message manager exists while any controller does (each
// holds a ScopedJuceInitialiser_GUI) for the editor's sake; JUCE's own loop (its posted
// messages and windows, not the controller's work) turns on the host's thread only while an
// editor is attached, by the frame's run loop or, when the frame lends none, by the one the host
// context offers (JuceRunLoopBridge, attached and released on the host's thread, outside the
// message thread's calls).
// The editor (createView, its view and GUI) is JUCE's: it is made and taken down on the host's
// UI thread, JUCE's message thread, the editor's thread. While its view is attached, the view's
// run loop serves both JUCE and the controller's message thread, so the widgets and the
// controller's code run on that one thread; before attached and after removed they do not.
// Either way no widget is called from the message thread: every parameter notification is
// marked for the widgets (EditorHandoff), which the editor's thread delivers once per frame;
// the widgets' edits reach the message thread through ChangeParam, BeginEdit and EndEdit (at
// once there, posted otherwise); a slot's GUI is (re)built on the editor's thread
// (RunOnEditorThread); the GUI is built, rebuilt and taken down as the message thread
// (RunAsMessageThread: no callback of it runs meanwhile, so the build reads a model nothing
// changes); a new view's widgets learn the values from NotifyAllParameters, posted
// to the message thread. terminate and the destructor take the view and the GUI down on the
// editor's thread before the rest of their work goes to the message thread.

#include "jucemeridanelib/Midi/MidiConfigManager.h"
#include "jucemeridanelib/Standalone/StandaloneHostLink.h"
#include "wrapperlib/Controller/ControllerServices.h"
#include "wrapperlib/Controller/EditorHandoff.h"
#include "wrapperlib/Controller/HostCallOutbox.h"
#include "wrapperlib/Controller/IParamManager.h"
#include "wrapperlib/MessageThread/IMessageThread.h"
#include "wrapperlib/Params/IParamListener.h"
#include "wrapperlib/Params/InternalParam.h"
#include "wrapperlib/Params/ParamSenders.h"
#include "wrapperlib/Params/VstParam.h"
#include "wrapperlib/Shared/IParametersModifier.h"
#include "wrapperlib/Vst2Layer/INKSHostNotifierReceiver.h"

#include <juce_events/juce_events.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Meridane {

class NKSHostNotifier;

namespace JuceMeridaneLib {
struct PresetData;
namespace DeclarativeUI {
class SmartComponent;
class UIBuilder;
}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib

namespace WrapperLib {

class BaseControllerMessageListener;
class IControllerView;
class JucedViewComp;
class JuceRunLoopBridge;
class PresetManager;

class BaseController : public Steinberg::Vst::EditControllerEx1,
                       public Steinberg::Vst::IMidiMapping,
                       public IParamManager,
                       public JuceMeridaneLib::IMidiAssignmentManager,
                       public IParamListener,
                       public IParametersModifier,
                       public JuceMeridaneLib::StandaloneHostNotifier,
                       public JuceMeridaneLib::IStandaloneHostListener,
                       public INKSHostNotifierReceiver
{
public:
    static constexpr uint32_t kNbSlots = 3;
    // The internal parameters every description holds.
    static constexpr ParamID kParamIdMidiAssign = 0x80000001u;
    static constexpr ParamID kParamIdSelectedForMidiCCAssignment = 0x80000002u;
    static constexpr ParamID kParamIdMidiChannel = 0x80000003u;
    static constexpr ParamID kParamIdMidiAssignmentChanged = 0x80000004u;
    // The MIDI CC helper grid of slot 0: 16 channels x 130 controllers.
    static constexpr int32_t kNbMidiChannels = 16;
    static constexpr int32_t kNbControllersPerChannel = 130;
    // Preset-driven host edits pause this long after every kThrottleEdits + 2 of them.
    static constexpr int kThrottleEdits = 50;
    static constexpr int kThrottlePauseMs = 10;
    // The root unit's program list.
    static constexpr Steinberg::int32 kProgramListId = 0;
    // terminate releases a view that the host left at most this many times.
    static constexpr int kMaxViewReleases = 1024;

    // The factory's create function: a new controller as its IEditController, or null (logged)
    // when construction fails.
    static Steinberg::FUnknown* createInstance(void* inContext);

    // The product's base name is that of the module holding this code ("Tarnix3" for
    // Tarnix3.so; a leading "lib" and the extension removed); inBaseName replaces it.
    explicit BaseController(ControllerServices inServices = ControllerServices::Default(),
                            const std::string& inBaseName = std::string());
    ~BaseController() override;
    BaseController(const BaseController&) = delete;
    BaseController& operator=(const BaseController&) = delete;

    // --- IPluginBase, IConnectionPoint ------------------------------------------------------
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* inContext) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* inOther) override;
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* inOther) override;
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* inMessage) override;

    // --- IEditController: state (BaseControllerState.cpp) --------------------------------------
    // The host's state calls. Each state is one preset archive from the stream's position to
    // its end, built and applied through the plug-in's preset manager and its wrapper (the
    // "savedinstate" parameters); the reserved entry "__STATE__RESERVED__MODIFIED" carries the
    // modified mark. A missing or empty stream changes nothing (kResultOk); a damaged state,
    // or one of another product, is refused whole (kResultFalse, logged) and the current sound
    // stays.
    // State synchronisation (only when slot 0 has "StateSynchronisation" and the processor is
    // connected): setComponentState only shows the processor's values (those the component
    // state carries; the current preset stays); an accepted setState applies the values, sends
    // 0.1 to the processor and keeps the controller loading (processor feedback ignored) until
    // the processor answers 0.4 (then 0.2 goes back) or kStateSyncTimeout has passed
    // (CheckStateSyncTimeout, on a message-thread timer). Under the host "Meridane AAX Wrapper"
    // the first setState of an instance is ignored. Any thread: the state is applied on the
    // calling thread before the call returns, and no performEdit goes back to the host (it gave
    // the values; under "Meridane AAX Wrapper", whose processor skips its first state, the
    // edits go as before); when the values the host sees changed, it is told on that thread
    // with restartComponent(kParamValuesChanged).
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* inState) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* inState) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* outState) override;
    // Makes the preset the current one and applies its saved-in-state values (kind-2 message);
    // inClearLoadingAtEnd ends the state loading afterwards. Always kResultOk.
    Steinberg::tresult setStateFromPresetData(JuceMeridaneLib::PresetData& inPreset,
                                              bool inClearLoadingAtEnd);
    // Ends a synchronised state load that the processor never confirmed once the wait has run
    // out (logged); true when it did. Message thread.
    bool CheckStateSyncTimeout();

    // The controller's message thread; before initialize a test may give its own (the module's
    // PluginMessageThread otherwise). Never null.
    void SetMessageThread(std::shared_ptr<IMessageThread> inThread);
    const std::shared_ptr<IMessageThread>& GetMessageThread() const { return mMessageThread; }
    // True on the thread that runs the controller's posted changes and timers.
    bool IsOnMessageThread() const;
    void SetStateSyncTimeout(std::chrono::milliseconds inTimeout) { mStateSyncTimeout = inTimeout; }
    static constexpr std::chrono::milliseconds kStateSyncTimeout{5000};
    // Shortens that wait in tests (IParametersModifier::StateSyncWait).
    static constexpr const char* kStateSyncWaitVariable = "TARNIX_CONTROLLER_STATE_WAIT_MS";

    // --- The calls to the host (HostCallOutbox.h) ----------------------------------------------
    // Every call to the host's IComponentHandler goes through the outbox, so that the host hears
    // of it on its UI thread: at once there (or on the thread of a state call of the host), and
    // otherwise in the next call of the host on that thread or at the next tick of the timer
    // the controller registers with the run loop of its host context. A performEdit outside a
    // gesture of its parameter comes with its own beginEdit and endEdit. Any thread.
    Steinberg::tresult PLUGIN_API
    setComponentHandler(Steinberg::Vst::IComponentHandler* inHandler) override;
    Steinberg::tresult beginEdit(Steinberg::Vst::ParamID inTag) override;
    Steinberg::tresult performEdit(Steinberg::Vst::ParamID inTag,
                                   Steinberg::Vst::ParamValue inValue) override;
    Steinberg::tresult endEdit(Steinberg::Vst::ParamID inTag) override;
    Steinberg::tresult RestartComponent(Steinberg::int32 inFlags);
    // Makes the calls that wait, when called on the host's UI thread (false elsewhere).
    bool DeliverHostCalls();
    HostCallOutbox& GetHostCalls() { return mHostCalls; }

    // --- IEditController --------------------------------------------------------------------
    // Host automation of an ordinary parameter: stored and applied with sender 0 (on the
    // message thread: a state the host has applied meanwhile holds, and so does an edit of the
    // controller's that the host heard after it set the value, ApplyHostAutomation; the calls
    // to the host that wait are made first, and a value whose parameter's edit the host heard
    // then, and maybe gave back from inside, is dropped at once). A value outside 0..1 is
    // refused, except exactly -1 (accepted, no effect). MIDI CC helpers are applied through
    // ApplyMidiControllerHelper.
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID inTag,
                                                     Steinberg::Vst::ParamValue inValue) override;
    // The parameter's value as a float (0 for an unknown id). Any thread: it reads the
    // parameter's atomic copy (VstParam::GetNormalizedAnyThread), never the SDK's value.
    Steinberg::Vst::ParamValue PLUGIN_API
    getParamNormalized(Steinberg::Vst::ParamID inTag) override;
    // The engine's text, else the descriptor's form (ParamValueTexts.h).
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID inTag,
                                                        Steinberg::Vst::ParamValue inValue,
                                                        Steinberg::Vst::String128 outText) override;
    Steinberg::tresult PLUGIN_API
    getParamValueByString(Steinberg::Vst::ParamID inTag, Steinberg::Vst::TChar* inText,
                          Steinberg::Vst::ParamValue& outValue) override;
    // The SDK's container throws for an index it does not hold; a host asking past the end
    // gets kInvalidArgument instead.
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 inIndex,
                                                   Steinberg::Vst::ParameterInfo& outInfo) override;
    // Likewise for a unit index it does not hold.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 inIndex,
                                              Steinberg::Vst::UnitInfo& outInfo) override;
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(
        Steinberg::Vst::ParamID inTag, Steinberg::Vst::ParamValue inValue) override;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(
        Steinberg::Vst::ParamID inTag, Steinberg::Vst::ParamValue inValue) override;
    Steinberg::tresult PLUGIN_API setKnobMode(Steinberg::Vst::KnobMode inMode) override;
    // The editor view (JucedBaseView) over the main GUI, which is built first when it does not
    // exist yet (BaseControllerGui.cpp). The type name is not examined. Null, logged, when no
    // view could be made.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString inName) override;
    Steinberg::tresult PLUGIN_API openHelp(Steinberg::TBool inOnlyCheck) override;
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool inOnlyCheck) override;
    // Any host-visible parameter of any slot.
    Steinberg::Vst::Parameter* getParameterObject(Steinberg::Vst::ParamID inTag) override;

    // --- IUnitInfo --------------------------------------------------------------------------
    // The root unit holds the program list (id 0) through which hosts reach the program
    // change: as many programs as the program-change parameter has steps (one program,
    // "ProgramChange", without such a parameter). Program n (counted from 0) is what the
    // program change n selects, the entry n of the current playlist: "<n + 1> - <preset name>",
    // or "<n + 1>" alone for an empty entry (and for every entry while there is no playlist
    // yet). The names follow the playlist (RefreshProgramNames); a host reads them from its UI
    // thread (getProgramName), which hears of a change through notifyProgramListChange.
    Steinberg::int32 PLUGIN_API getUnitCount() override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override;
    Steinberg::tresult PLUGIN_API
    getProgramListInfo(Steinberg::int32 inIndex, Steinberg::Vst::ProgramListInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID inList,
                                                 Steinberg::int32 inIndex,
                                                 Steinberg::Vst::String128 outName) override;
    Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID inList,
                                                 Steinberg::int32 inIndex,
                                                 Steinberg::Vst::CString inAttribute,
                                                 Steinberg::Vst::String128 outValue) override;
    Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID inList,
                                                       Steinberg::int32 inIndex) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID inList,
                                                      Steinberg::int32 inIndex,
                                                      Steinberg::int16 inPitch,
                                                      Steinberg::Vst::String128 outName) override;
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override;
    Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32 inListOrUnit,
                                                     Steinberg::int32 inIndex,
                                                     Steinberg::IBStream* inData) override;
    // The program names as the playlist now has them (while the library is being brought up to
    // date, they wait); the host is told (on its UI thread) when they changed. Message thread:
    // every kProgramNamesCheckMs from initialize to terminate.
    void RefreshProgramNames();
    std::vector<std::string> GetProgramNames() const;
    static constexpr int kProgramNamesCheckMs = 1000;
    Steinberg::tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID inUnitId) override;
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType inType,
                                               Steinberg::Vst::BusDirection inDirection,
                                               Steinberg::int32 inBusIndex,
                                               Steinberg::int32 inChannel,
                                               Steinberg::Vst::UnitID& outUnitId) override;

    // --- IMidiMapping -----------------------------------------------------------------------
    // Bus 0's reserved VST3 controllers map to their own parameters; every other controller of
    // an enabled channel maps to its MIDI CC helper of slot 0.
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(
        Steinberg::int32 inBusIndex, Steinberg::int16 inChannel,
        Steinberg::Vst::CtrlNumber inMidiControllerNumber, Steinberg::Vst::ParamID& outId) override;

    // --- IParamManager ----------------------------------------------------------------------
    JuceMeridaneLib::IMidiAssignmentManager* GetMidiAssignmentManager() override { return this; }
    void SetLastSelectedParameterId(int32_t inId, bool inUnassign,
                                    JuceMeridaneLib::SmartComponent* inComponent) override;
    void BeginEdit(int32_t inSender, ParamID inId) override;
    void EndEdit(int32_t inSender, ParamID inId) override;
    bool SetParamFromX(int32_t inSender, ParamID inId, const ParamValue& inValue) override;
    void OnGuiValueChanged(ParamID inId, JuceMeridaneLib::SmartComponent* inComponent) override;
    void OnGuiBeginEdit(ParamID inId, JuceMeridaneLib::SmartComponent* inComponent) override;
    void OnGuiEndEdit(ParamID inId, JuceMeridaneLib::SmartComponent* inComponent) override;
    void SetParamTitle(ParamID inId, const std::string& inTitle) override;
    uint32_t AddParamListener(ParamID inId, IParamListener* inListener) override;
    void RemoveParamListener(ParamID inId, IParamListener* inListener) override;
    // The editor's side: widgets watch through the EditorHandoff (their changes are delivered
    // on the editor's thread, once per frame); their edits, begin and end reach the message
    // thread in order, at once when they are made there.
    uint32_t AddWidgetListener(ParamID inId, IParamListener* inListener) override;
    void RemoveWidgetListener(ParamID inId, IParamListener* inListener) override;
    void WatchParam(ParamInterface* inParam, IParamListener* inListener) override;
    void UnwatchParam(ParamInterface* inParam, IParamListener* inListener) override;
    bool ChangeParam(int32_t inSender, ParamID inId, const ParamValue& inValue) override;
    // Posted behind the changes handed over before it; dropped after terminate.
    void PostToMessageThread(std::function<void()> inCall) override;
    ParamInterface* GetParam(ParamID inId) override;
    ParamInterface* GetInternalParam(int32_t inKey) override;
    bool GetHostValueText(ParamID inId, float inNormalized, std::string& outText) override;

    // --- IParametersModifier ----------------------------------------------------------------
    // Any thread for the setters: the change is dispatched to the message thread.
    float GetVstParameterValue(int32_t inId) override;
    void SetVstValue(int32_t inId, float inValue, int32_t inSender) override;
    void GetInternalValue(int32_t inId, int32_t& outSize, const void*& outData) override;
    bool SetInternalValue(int32_t inId, int32_t inSize, const void* inData,
                          int32_t inSender) override;

    // --- IMidiAssignmentManager -------------------------------------------------------------
    bool IsAftertouchController(int inCC) override { return inCC == 128; }
    bool IsPitchBendController(int inCC) override { return inCC == 129; }
    bool CheckMidiConfigDimensions(int inNbChannels, int inNbControllers) override;
    // "MIDI Assign" above 0.
    bool IsMidiLearnOn() override;
    int GetMidiLearnParamId() override { return static_cast<int>(kParamIdMidiAssign); }
    int GetMidiAssignmentChangedParamId() override
    {
        return static_cast<int>(kParamIdMidiAssignmentChanged);
    }
    // The name a user reads (the display name; the name when it has none), as the MIDI
    // Control Setup shows it.
    std::string GetParamName(int inParamId) override;
    // Also reached as AssignController: sets the relative flag of a controller, then
    // publishes the controller's assignment with that flag to the processor (no restart).
    void SetControllerRelative(bool inRelative, int inCC, int inChannel) override;

    // --- IParamListener: the controller's own reactions ------------------------------------
    // The controller listens to the well-known internal parameters of slot 0 and acts on
    // them (BaseControllerReactions.cpp): "MIDI Controller" selects the hardware controller
    // and its MIDI configuration, "Size" the interface resolution, a new "MIDI Channel" tells
    // the host to ask for the MIDI controller assignments again (restartComponent
    // kMidiCCAssignmentChanged); the browse and validate
    // controls of a hardware controller drive the preset browser (relative controls are put
    // back to 64/127 afterwards, the texts go to "Hardware Display"); key presses, note
    // colours, split and mode settings colour the keys of an NKS host's keyboard (only with a
    // host notifier). Sender 6 (a controller's position before takeover) never reacts.
    // Message thread; the resets it makes re-enter it at once with sender 2.
    void OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender) override;
    // Sends the text to "Hardware Display" (a data parameter), cut to its size; nothing when
    // the product has no such parameter.
    void ShowHardwareDisplayText(const std::string& inText);

    // --- Stand-alone application ------------------------------------------------------------
    // Stores the host, then asks it to enable the MIDI input of the current hardware
    // controller (when it has one).
    void SetStandaloneHost(JuceMeridaneLib::IStandaloneHost* inHost) override;
    // The MIDI input the user chose in the application selects the matching hardware
    // controller (and the "MIDI Controller" parameter, sender 0).
    void OnStandaloneHostNotification(int32_t inKind, void* inArgument) override;

    // --- Own operations -----------------------------------------------------------------------
    virtual IParamManager* GetParamManager() { return this; }
    // The parameter assigned to a controller in the current MIDI configuration, -1 when none.
    virtual int32_t GetAssignedParamId(int32_t inCC, int32_t inChannel);
    virtual bool CanAssignController(int32_t /*inCC*/, int32_t /*inChannel*/) { return true; }
    // MIDI learn of an incoming controller: while learn is on, the parameter selected for
    // learning takes the controller (which its previous owner loses) and gives up the one it
    // had. Every change is published to the processor and the host. Message thread.
    virtual void LearnController(int32_t inCC, int32_t inChannel);
    virtual void ClearUnitsAndProgramLists();
    virtual Steinberg::Vst::ParameterContainer& GetParameterContainer() { return parameters; }
    virtual void ShowParamMidiAssignDialog(ParamID inId,
                                           JuceMeridaneLib::SmartComponent* inComponent);
    virtual void HideParamMidiAssignDialog();

    // The parameter selected for MIDI learn ("CurrentParamIdSelectedForMidiCCAssignment": a
    // float, or at least 4 data bytes holding one); -1 when none or when the value is shorter
    // (logged).
    int32_t MIDICCAssignmentParamChanged();

    // Stores or removes (cc = channel = -1) a parameter's MIDI controller in the current
    // configuration; publishes the change to the processor and tells the host. False when
    // nothing changed.
    bool AssignMidiController(int32_t inId, int32_t inCC, int32_t inChannel);

    // SetLastSelectedParameterId's work, on the message thread; the dialog opens on the
    // editor's thread next to the widget, when it still exists.
    // inComponent answers the widget on the editor's thread, null once it is gone.
    void SelectParameterForLearn(int32_t inId, bool inUnassign,
                                 std::function<JuceMeridaneLib::SmartComponent*()> inComponent);

    // The message thread's handling of a MIDI CC helper change (controller inCC of channel
    // inChannel at inValue, 0..1): a channel that "MIDI Channel" does not select changes
    // nothing (a host may have mapped its controllers before the setting changed); bank
    // select (controller 0) chooses a filter column of the preset browser, controller 32 does
    // nothing; any other controller is first learned (LearnController), then its assignment
    // in the current configuration (else the hardware controller's default one) drives the assigned parameter with sender 5: range, relative
    // steps around 64/127 and takeover (whose controller position goes to the listeners with
    // sender 6 first). kResultFalse when a relative or takeover target has no float value.
    Steinberg::tresult HandleMidiControllerHelper(int32_t inCC, int32_t inChannel, float inValue);
    // The item "MIDI Channel" selects: 0 for every channel, n for MIDI channel n (channel
    // index n - 1). Any thread (reads the parameter's value).
    std::size_t SelectedMidiChannelItem();

    // Posts or delivers a parameter change (ParamMessageKind) on the message thread. Any
    // thread. Dropped before initialize has created the message listener. inRestoreCount goes
    // with kParamMessageHostAutomation and kParamMessageMidiHelper (mRestoreCount when the host
    // set the value). On the
    // message thread the change is delivered at once unless inBehindPosted: then it is posted
    // too, and runs after the changes posted before it.
    void DispatchParamMessage(int32_t inKind, int32_t inSender, ParamID inId,
                              const ParamValue& inValue, uint64_t inRestoreCount = 0,
                              bool inBehindPosted = false);
    // The message thread's end of DispatchParamMessage.
    void HandleParamMessage(int32_t inKind, int32_t inSender, ParamID inId,
                            const ParamValue& inValue, uint64_t inRestoreCount = 0);
    // A host's value (setParamNormalized, set at inSetNs of the steady clock) on the message
    // thread: applied with sender 0, unless a state was applied after the host set it
    // (inRestoreCount below mRestoreCount), or the host heard the controller's own edit of the
    // parameter after it set it or has yet to hear one that waits (HostCallOutbox::
    // EditHeardSince: a macro's edit of its target, say, which the host may give back). The
    // state, or the edit, is newer then: the value is dropped and the parameter's published
    // copy (and the processor's) is the controller's value again, so that no value the host set
    // before a restore (a macro above all, which would move its targets again) outlives it, and
    // host, controller and processor end on the edit the host heard last. Message thread.
    void ApplyHostAutomation(ParamID inId, float inValue, int64_t inSetNs, uint64_t inRestoreCount);

    // The parameter of an id, of any kind and slot; null (logged) when none.
    BaseParameter* GetParamById(ParamID inId);
    // The host-visible parameter of an id; null for an internal id (logged) or none.
    VstParam* GetVstParamById(ParamID inId);
    // Tells the listeners of every parameter of the slot (those not "ignoreonload") its value
    // with sender 2.
    void NotifyAllParameters(uint32_t inSlot);
    // NotifyAllParameters on the message thread: at once there, else posted (the editor's
    // thread asks it when a view is made; the widgets see the values on the next frame).
    void PostNotifyAllParameters(uint32_t inSlot);
    // Editor's thread: the parameter changes marked for the widgets are delivered now, rather
    // than at the next frame (tests and benchmarks).
    void FlushWidgetChanges();
    // The hand-over of parameter changes to the widgets.
    EditorHandoff& GetEditorHandoff() { return *mEditorHandoff; }

    // (Re)creates every parameter object of a slot from the instrument of that row (-1 or, for
    // slots 1 and 2, row 0: none).
    void CreateAndAddAllParameters(uint32_t inSlot, int32_t inInstrumentRow);
    // The root unit and the program list that the host sees.
    void AddUnitsAndProgramList();
    void StartProgramNamesCheck();
    void StopProgramNamesCheck();
    // Loads an instrument into slot 1 or 2 (a multi preset asks for it) and announces the
    // slot's choice to the engine.
    void LoadSlotInstrument(uint32_t inSlot, int32_t inInstrumentRow);
    // Repeats a change of slot 0's "Panic" or MIDI controller parameters in the extra slots.
    void ForwardSlotMidiParam(int32_t inSender, ParamID inId, const ParamValue* inValue);

    // Processor exchange. Apply: a value the processor sent (message thread via dispatch);
    // Send: a value to the processor over the connection.
    bool ApplyParameterFromProcessor(const void* inData, uint32_t inSize, ParamID inId);
    // The value a learned MIDI controller gave a parameter in the processor (a host may pass
    // the MIDI CC helper to the processor alone): applied as the controller's own learned
    // controller's value (SetParamFromX, sender kSenderMidiController: the host hears of it),
    // unless the controller already holds it or a state is being applied. Message thread.
    // inValue: kLearnedValueBytes of data, the float, the MIDI CC helper (channel x 130 +
    // controller) and the count of its messages the processor has taken (0: unknown). Each
    // move is applied once, whichever route (the host's setParamNormalized of the helper, the
    // processor's report) brings it first: the controller counts the moves of each helper on
    // both routes (mLearnedMoves).
    void ApplyLearnedValueFromProcessor(ParamID inId, const ParamValue& inValue);
    static constexpr int32_t kLearnedValueBytes = 12;
    // With inHostSetNs: a value the host set on the controller at that time (steady clock).
    bool SendParamToProcessor(const void* inData, uint32_t inSize, ParamID inId,
                              const int64_t* inHostSetNs = nullptr);

    // The preferences (ControllerPreferences.h): named settings of the user interface, and the
    // values of the parameters marked "savedinpreffile", applied at initialize (and when an
    // editor opens) and stored when one changes and at terminate. Message thread.
    bool GetPreference(const std::string& inName, float& outValue);
    void SetPreference(const std::string& inName, float inValue);
    bool LoadAndApplyPreferences();
    // inId -1: every marked parameter of slot 0; else that parameter. The file is saved.
    bool SavePreferenceParameters(int32_t inId);

    // The state code's flags: while the controller applies a state, only the
    // "StateSynchronisation" value of slot 0 goes to the processor and the processor's values
    // are not applied; the synchronisation step the processor's answer is awaited in.
    // Written on the message thread, readable anywhere.
    void SetStateLoading(bool inLoading) { mStateLoading.store(inLoading); }
    bool IsStateLoading() const { return mStateLoading.load(); }
    void SetSyncStatus(int32_t inStatus) { mSyncStatus.store(inStatus); }
    int32_t GetSyncStatus() const { return mSyncStatus.load(); }

    // The plug-in's preset manager when the services made one, else the controller's own
    // stand-in (no engine parameters driven) that the state code uses. Message thread.
    PresetManager& GetStatePresetManager();

    // The listener token that follows inToken: 8, 10, 12, ... and, after wrapping, 9 .. 2^32 - 1.
    static uint32_t NextSenderToken(uint32_t inToken);

    // The VST2 entry hands over its host notifier right after creating the controller; the key
    // colours of OnParamChanged go through it.
    void SetNKSHostNotifier(NKSHostNotifier* inNotifier) override { mNKSHostNotifier = inNotifier; }
    NKSHostNotifier* GetNKSHostNotifier() const { return mNKSHostNotifier; }

    // The editor view while it exists (set when the view is made, cleared when it goes).
    void SetPlugView(IControllerView* inView) { mPlugView = inView; }
    void ViewDestroyed(IControllerView* inView);
    IControllerView* GetPlugView() const { return mPlugView; }
    // Trace lines of the view's attach and removal.
    void editorAttached(Steinberg::Vst::EditorView* inView) override;
    void editorRemoved(Steinberg::Vst::EditorView* inView) override;

    // --- The editor's GUI (BaseControllerGui.cpp); message thread ------------------------------
    // The controller owns the GUI: the root component and one UI builder per slot (slot 0 the
    // main GUI, slots 1 and 2 the GUIs of the instruments a multi preset places there, each
    // inside the main GUI's container "Slot <n> View"). It outlives the views and goes at
    // terminate.
    // (Re)builds the main GUI from the description: a new root and main builder replace the
    // old ones; an open view is given them. False when the description did not build.
    bool BuildMainGui();
    // Builds the GUI of slot 1 or 2 from "<instrument>_gui.xml" into its container, with the
    // slot's toolbar parts moved into the main GUI's toolbar hosts.
    bool BuildSlotGui(uint32_t inSlot, const std::string& inInstrumentName);
    // Takes a slot's GUI down: toolbar parts moved back, connections from the root into it
    // undone, builder and components deleted.
    void UnloadSlotGui(uint32_t inSlot);
    // After a preset was applied to slot 1 or 2: rebuilds its GUI when its instrument changed;
    // a failure unloads it and emits the root's "SlotBuildGuiFailed" (slot - 1).
    void RebuildSlotGui(uint32_t inSlot);
    // Editor's thread: builds slot inSlot's GUI for the instrument of that name unless it shows
    // it already.
    void ApplySlotGui(uint32_t inSlot, const std::string& name);
    // Runs inCall on the editor's thread (JUCE's message thread): at once there (or when there
    // is no JUCE message manager), else handed over, and dropped when the controller is gone
    // by then. Any thread.
    void RunOnEditorThread(std::function<void()> inCall);
    // Editor's thread: runs the calls handed over so far, in order (createView does, after the
    // message thread applied the preferences, so that the host sees their editor size).
    void DrainEditorWork();
    // Editor's thread: runs inWork as the message thread (PluginMessageThread::RunExclusive),
    // so that a GUI built, rebuilt or taken down while the message thread runs elsewhere reads
    // the model with no change of it running meanwhile. Directly with another message thread.
    void RunAsMessageThread(const std::function<void()>& inWork);
    // Applies a resolution (and its bounds files) to the slot GUIs.
    void SetSlotsResolution(const std::string& inResolution);
    // The main GUI's bounds file of a resolution, "<base name>_<resolution>_bounds.xml",
    // read from the user's data folder first, then from the resources, and written only into
    // the user's data folder (GUI/BoundsFiles.h). Save writes every position (true when
    // written); Load applies the file (false, after a Reset, without one); Reset writes the
    // root's entry only (true when a file existed).
    bool SaveBounds(const std::string& inResolution);
    bool LoadBounds(const std::string& inResolution);
    bool ResetBounds(const std::string& inResolution);
    JucedViewComp* GetRootComponent() const { return mRootComponent.get(); }
    JuceMeridaneLib::DeclarativeUI::UIBuilder* GetGuiBuilder(uint32_t inSlot) const;
    // The instrument whose GUI slot 1 or 2 shows, "" when none.
    std::string GetSlotGuiName(uint32_t inSlot) const;

    // Process-wide list of the controllers that use the UI library (JuceGuiUserList.h).
    static void RegisterJuceGui(BaseController* inController);
    static void UnregisterJuceGui(BaseController* inController);

    const std::string& GetParamXmlPath() const { return mParamXML; }
    const std::string& GetGuiXmlPath() const { return mGUIXML; }
    const std::string& GetBaseName() const { return mBaseName; }
    IControllerPresetManager* GetPresetManager() const { return mPresetManager.get(); }
    // Instrument names of the slots that hold one (slot 0 has the empty name).
    const std::map<uint32_t, std::string>& GetSlotInstruments() const { return mSlotInstruments; }
    // The id of slot 0's parameter of that name, -1 when none.
    int32_t GetSlot0ParamIdByName(const std::string& inName) const;
    // The normalized value of the item with that text in a discrete descriptor; false when no
    // item has it.
    static bool GetItemValue(const ParameterDescriptor& inDescriptor, const std::string& inText,
                             float& outValue);

    // Reads the GUI description's "database" element and creates the preset browser over the
    // presets root folder's database; false when the GUI description cannot be read.
    bool InitPresetDatabase();

    // --- Interfaces -------------------------------------------------------------------------
    DEFINE_INTERFACES
    DEF_INTERFACE(IMidiMapping)
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)

protected:
    // The user's MIDI configurations changed in a way a MidiAssignmentChange does not carry:
    // the processor gets the whole list (a reload record) as a value of
    // "ParamIdMidiAssignmentChanged".
    void OnConfigurationsChanged() override;

    // A MIDI CC helper changed (controller inCC on inChannel, value inValue). Any thread: on
    // the message thread it is handled at once (HandleMidiControllerHelper), from another one
    // it is posted there, so that learning and the MIDI configuration stay on one thread.
    virtual Steinberg::tresult ApplyMidiControllerHelper(int32_t inCC, int32_t inChannel,
                                                         float inValue);

private:
    // The kind-2 message: the current preset's saved-in-state values applied, and with
    // inValue 1.0 the named preset made current on slot 0.
    void HandlePresetLoadedMessage(float inValue);
    // The values a component state carries ("savedinstate" and "transmittedtoprocessor"),
    // applied to the parameters without sending them back to the processor.
    void ApplyComponentValues(const JuceMeridaneLib::PresetData& inPreset);
    // A host's state call: the stream read and inApply carried out on the caller's thread, as
    // the message thread, with no edit sent to the host meanwhile (restartComponent tells it
    // of changed values at the end); failures logged and answered kResultFalse.
    Steinberg::tresult ReceiveState(
        Steinberg::IBStream* inState, const char* inName,
        Steinberg::tresult (BaseController::*inApply)(JuceMeridaneLib::PresetData&));
    // Runs a state call of the host on the calling thread as the message thread (no callback
    // of the message thread runs meanwhile); with a message thread that takes no guest (a
    // test's), there, waited for. An exception of the call reaches the caller.
    void RunStateCall(const char* inWhere, const std::function<void()>& inCall);
    // The host's state calls once the stream is read, as the message thread.
    Steinberg::tresult ApplySetComponentState(JuceMeridaneLib::PresetData& inPreset);
    Steinberg::tresult ApplySetState(JuceMeridaneLib::PresetData& inPreset);
    // A restored state is no playlist entry: the browser shows its filter results again.
    void LeaveBrowserPlaylistMode();
    // The controller's state: the saved-in-state values, the current preset's identity and
    // slots, and the modified mark. Message thread.
    JuceMeridaneLib::PresetData BuildStatePreset();
    // Reads a state stream (null or empty: false, logged with inWhere); throws on a damaged one.
    bool ReadStateStream(Steinberg::IBStream* inState, const char* inWhere,
                         JuceMeridaneLib::PresetData& outPreset);
    bool UsesStateSynchronisation();
    void StartStateSyncWait();
    void StopStateSyncWait();
    // Runs inCall on the message thread: at once there, otherwise posted and waited for (at
    // most inPatience; a call that runs later is logged with inWhere). False when it did not
    // run (yet).
    static constexpr std::chrono::milliseconds kNoPatienceLimit = std::chrono::hours(24 * 365);
    bool RunOnMessageThread(const char* inWhere, std::chrono::milliseconds inPatience,
                            const std::function<void()>& inCall);

    // The parameter of an id without a log when there is none.
    BaseParameter* FindParam(ParamID inId);
    // Deletes the GUI (builders first); terminate and the destructor.
    void DestroyGui();
    void DestroyGuiHere();
    // A UI builder for a slot whose components go under inParent.
    std::unique_ptr<JuceMeridaneLib::DeclarativeUI::UIBuilder> MakeGuiBuilder(
        uint32_t inSlot, JuceMeridaneLib::DeclarativeUI::SmartComponent* inParent);
    // The user data folder's plug-in preferences hold no entry (first use).
    bool HasNoPreferences();
    void DeriveDescriptionPaths();
    Steinberg::tresult InitializeSteps();
    void TerminateSteps();
    // The ids the controller listens to: every well-known internal parameter of slot 0 (the
    // first four keys name blocks of 128, 128, 2 and 3) and "MIDI Assign".
    std::vector<ParamID> GetListenedParamIds() const;
    void LoadHardwareControllers();
    // A program change selects that entry of the preset list; one that comes before the list
    // is built waits for it (the latest one), checked on the message thread every 100 ms for
    // at most a minute. A state the host sets meanwhile is newer: the waiting change is dropped
    // (DropPendingProgram, on the message thread).
    void SelectProgram(float inValue);
    void DropPendingProgram(const char* inWhy);
    // False while there is no preset list yet.
    bool SelectProgramFromList(int32_t inIndex);
    void StopPendingProgram();
    bool SendValueToHost(int32_t inSender, ParamID inId, const ParameterDescriptor& inDescriptor,
                         const ParamValue& inValue);
    bool SendValueToProcessor(ParamID inId, const ParameterDescriptor& inDescriptor,
                              const ParamValue& inValue);
    // A value of a host parameter of slot 0 to the processor too, through the exchange: one the
    // controller decided (it plays at once, whatever the host relays later), or, with
    // inHostSetNs, one the host set on the controller (the processor's state holds it before
    // the host's next block brings it). Not while the host's own state is applied.
    void SendHostParameterToProcessor(ParamID inId, const ParameterDescriptor& inDescriptor,
                                      float inValue, const int64_t* inHostSetNs);
    bool IsProgramChangeParam(ParamID inId) const;
    bool IsPresetLoading();
    // Sets "MIDI Controller" (kind 0) to the item with that text; the empty text selects the
    // first item; a text no item has changes nothing.
    void SelectMidiControllerItem(const std::string& inName, int32_t inSender);
    // Sends a MidiAssignmentChange as the value of "ParamIdMidiAssignmentChanged" (sender 2).
    void PublishMidiAssignmentChange(int32_t inId, int32_t inCC, int32_t inChannel, bool inFlag);
    // OnParamChanged's steps (BaseControllerReactions.cpp).
    void ReactToControl(ParamID inId, float inValue, int inSender);
    void ReactToBrowseControl(uint32_t inKey, ParamID inId, float inValue, int inSender);
    void ColourKeys(ParamID inId, float inValue);
    void ColourSplitKeys(ParamID inId);
    void ColourBassKeys(ParamID inId);
    void ColourMidiModeKeys(ParamID inId);

    // JUCE's message manager lives while any controller does (JUCE counts the initialisers).
    juce::ScopedJuceInitialiser_GUI mJuceInitialiser;
    ControllerServices mServices;
    std::string mBaseName;
    std::string mParamXML;
    std::string mGUIXML;
    // The resources folder set by initialize (ends with "/"); empty before.
    std::string mResourcesFolder;
    bool mJuceGuiRegistered = false;
    std::atomic<bool> mStateLoading{false};
    // Per MIDI CC helper (channel x 130 + controller): the moves of its learned controller the
    // host gave the controller (mHost) and the latest count the processor reported
    // (mProcessor); a relative step is applied once whichever route brings it first. Message
    // thread.
    struct LearnedMoves
    {
        uint32_t mHost = 0;
        uint32_t mProcessor = 0;
    };
    std::map<uint32_t, LearnedMoves> mLearnedMoves;
    int32_t mSetStateCount = 0;
    // States applied (setComponentState, setState), counted on the message thread as the
    // application of each ends; read by setParamNormalized on any thread.
    std::atomic<uint64_t> mRestoreCount{0};
    std::atomic<int32_t> mSyncStatus{0};
    // When the last program change of the host's route (setParamNormalized) arrived, in
    // nanoseconds of the steady clock: a MIDI program change the processor received before it
    // is not applied after it.
    std::atomic<int64_t> mHostProgramChangeNs{0};
    IControllerView* mPlugView = nullptr;
    // The GUI: the root, then the builders (which go first: their actions watch the tree).
    // The editor side deletes the root it built (BaseControllerGui.cpp): the controller never
    // includes the editor's headers.
    struct RootComponentDeleter
    {
        void operator()(JucedViewComp* inRoot) const;
    };
    std::unique_ptr<JucedViewComp, RootComponentDeleter> mRootComponent;
    std::array<std::unique_ptr<JuceMeridaneLib::DeclarativeUI::UIBuilder>, kNbSlots> mGuiBuilders;
    bool mMainGuiBuilt = false;
    // Tokens are taken on the message thread (listeners) and the editor's thread (widgets).
    std::atomic<uint32_t> mSenderCounter{kSenderFirstListenerToken};
    // Marks every parameter change for the widgets; outlives the parameters.
    std::unique_ptr<EditorHandoff> mEditorHandoff;
    // False once the destructor has begun (on the editor's thread): calls handed to the
    // editor's thread after that are dropped.
    std::shared_ptr<std::atomic<bool>> mEditorSideAlive = std::make_shared<std::atomic<bool>>(true);
    std::mutex mEditorWorkMutex;
    std::vector<std::function<void()>> mEditorWork;  // under mEditorWorkMutex
    // The editor size asked last and not yet applied (under mEditorWorkMutex): automation of
    // Size faster than the editor resizes applies only the latest.
    std::optional<std::string> mPendingResolution;
    std::array<std::vector<std::unique_ptr<InternalParam>>, kNbSlots> mSlotInternalParameters;
    // Slot 0's entry stays empty: its parameters are the SDK container's.
    std::array<std::vector<Steinberg::IPtr<VstParam>>, kNbSlots> mSlotVstParameters;
    std::map<uint32_t, std::string> mSlotInstruments;
    std::map<uint32_t, std::string> mSlotGuiNames;
    std::unique_ptr<IControllerPresetManager> mPresetManager;
    std::unique_ptr<PresetManager> mStatePresetManager;  // when mPresetManager is not one
    std::chrono::milliseconds mStateSyncTimeout =
        StateSyncWait(kStateSyncWaitVariable, kStateSyncTimeout);
    std::chrono::steady_clock::time_point mStateSyncWaitStart;
    std::shared_ptr<IMessageThread> mMessageThread;
    uint32_t mStateSyncTimer = 0;  // an IMessageThread timer id, 0 when none
    // The program list's names (UTF-8), read by the host's UI thread: under mProgramNamesMutex.
    mutable std::mutex mProgramNamesMutex;
    std::vector<std::string> mProgramNames;
    bool mProgramNamesRead = false;   // the library has named the programs (message thread)
    uint32_t mProgramNamesTimer = 0;  // an IMessageThread timer id, 0 when none
    // A program change waiting for the preset list, -1 for none.
    std::atomic<int32_t> mPendingProgram{-1};
    uint32_t mPendingProgramTimer = 0;  // an IMessageThread timer id, 0 when none
    std::chrono::steady_clock::time_point mPendingProgramSince;
    // Shared with the changes posted to the message thread, which find it detached once the
    // controller has terminated.
    std::shared_ptr<BaseControllerMessageListener> mMessageListener;
    std::unique_ptr<IControllerMacroMapping> mParamMappingMgr;
    std::unique_ptr<IControllerPreferences> mPreferences;
    std::unique_ptr<IControllerOutputMidi> mOutputMidiManager;
    std::unique_ptr<IParamValueTexts> mValueTexts;
    NKSHostNotifier* mNKSHostNotifier = nullptr;  // not owned
    // The run loop the host's context lends, from initialize to terminate: JUCE's messages and
    // timers are delivered by it while an editor whose frame lends none is attached
    // (JuceRunLoopBridge.h).
    std::shared_ptr<JuceRunLoopBridge> mJuceLoop;
    // The calls to the host, and the timer of the host context's run loop that delivers them
    // (registered from initialize to terminate, on the host's UI thread).
    HostCallOutbox mHostCalls;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> mHostCallLoop;
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> mHostCallTimer;
};

}  // namespace WrapperLib
}  // namespace Meridane
