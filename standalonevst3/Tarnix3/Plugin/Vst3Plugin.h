#pragma once
// Vst3Plugin: the hosted plug-in as the rest of Tarnix3 sees it.
//
// - Start (message thread): the loader's instance with its main buses active; the component
//   handler (Vst3PluginHandler) sized to the controller's parameters; InitController gives the
//   controller the handler, connects component and controller and restores the last states
//   ("lastpresetp.pref" and "lastpresetc.pref" of the state folder, only as a pair: otherwise
//   "No states files recorded" and the controller takes the component's own state, as VST3
//   hosts do).
// - Editor (message thread): SetPluginWindow asks the controller for its view, sizes the window
//   to it, gives the view this object as its IPlugFrame (which also offers the program's Linux
//   run loop, SetRunLoop) and attaches it to the window's X11 window; resizeView follows the
//   view's size requests. DetachView takes the view out of the window.
// - Audio (device thread): GetInputParameterChanges is the handler's exchange, once per block;
//   SendMidiCC, after it, turns a MIDI controller into a parameter edit of that same block
//   through the controller's IMidiMapping (without a lock, Vst3PluginHandler) and keeps the
//   value for the editor. Problems are noted in the AudioReports given at construction, never
//   logged or raised there.
// - Editor values (message thread): DrainGuiValues forwards the values kept by SendMidiCC to the
//   controller (setParamNormalized), the last value of each parameter.
// - Quit (message thread, after the audio device is gone): the destructor saves both states
//   through temporary files ("save succeeded"; on failure "save failed" and the previous pair
//   stays), detaches the view, deactivates, disconnects, terminates and releases the plug-in.
//
// Threads: as above. The device thread's calls touch the handler, the value table and the
// cached IMidiMapping only.

#include "standalonevst3/Tarnix3/Audio/MidiEventConverter.h"
#include "standalonevst3/Tarnix3/Plugin/LatestParamValues.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3PluginLoader.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <atomic>
#include <memory>
#include <string>

namespace Meridane {
namespace Standalone {

class AudioReports;
class IPluginWindow;
class Vst3PluginHandler;

class Vst3Plugin : public Steinberg::IPlugFrame, public IMidiControllerSink
{
public:
    // The view asked of the controller.
    static constexpr const char* kViewName = "Tarnix3";
    // Editor values forwarded per DrainGuiValues call, at most.
    static constexpr int kMaxGuiValuesPerDrain = 129;

    // Creates the instance through the loader. inStateFolder holds the last-state files (ends
    // without a separator). inReports outlives this object.
    Vst3Plugin(std::unique_ptr<Vst3PluginLoader> inLoader, std::string inStateFolder,
               AudioReports& inReports);
    virtual ~Vst3Plugin();
    Vst3Plugin(const Vst3Plugin&) = delete;
    Vst3Plugin& operator=(const Vst3Plugin&) = delete;

    // Both a component and a controller are held.
    bool IsValid() const;
    // Why the instance could not be created (empty when it was).
    const std::string& GetCreateError() const { return mLoader->GetCreateError(); }
    // Handler, connection, states (see above). True when the controller took the handler and
    // component and controller are connected.
    bool InitController();

    void SetPluginWindow(IPluginWindow* inWindow);
    // The window is going: the view leaves it (removed) and forgets its frame, and the window
    // is forgotten (the view's later size requests are refused).
    void DetachView();
    // The program's run loop offered to the view through this frame (not owned; null: none).
    void SetRunLoop(Steinberg::Linux::IRunLoop* inRunLoop) { mRunLoop = inRunLoop; }

    // Device thread.
    void SendMidiCC(uint8_t inChannel, uint8_t inController, float inValue) override;
    Steinberg::Vst::IParameterChanges* GetInputParameterChanges();

    // Message thread: forwards at most inMaxCount kept values; how many went.
    int DrainGuiValues(int inMaxCount = kMaxGuiValuesPerDrain);
    // The controller's about box (IEditController2::openAboutBox(false)); kNoInterface without.
    Steinberg::tresult OpenAboutBox();

    Vst3Hosting::Vst3PluginInstance& GetInstance() { return mLoader->GetInstance(); }
    Steinberg::Vst::IEditController* GetController() const;
    Steinberg::IPlugView* GetView() const { return mView; }
    Vst3PluginHandler& GetHandler() { return *mHandler; }
    LatestParamValues& GetGuiValues() { return mGuiValues; }
    std::string GetComponentStatePath() const;
    std::string GetControllerStatePath() const;

    // IPlugFrame
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;
    DECLARE_FUNKNOWN_METHODS

private:
    void RestoreStates();
    void SaveStates();
    void SizeWindowToView(bool inOnlyWhenHeightChanged);

    std::unique_ptr<Vst3PluginLoader> mLoader;
    std::string mStateFolder;
    AudioReports& mReports;
    Vst3PluginHandler* mHandler = nullptr;  // one reference held
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> mMidiMapping;
    Steinberg::IPtr<Steinberg::IPlugView> mView;
    bool mViewAttached = false;
    IPluginWindow* mWindow = nullptr;
    Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
    bool mResizing = false;
    int mWindowHeight = 0;
    LatestParamValues mGuiValues;
};

}  // namespace Standalone
}  // namespace Meridane
