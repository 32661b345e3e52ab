#pragma once
// Vst3Host: the core of Tarnix3. It reads the command line, finds and loads the plug-in (a
// bundle or a library, through the VST3 hosting library), creates the plug-in from the
// factory's first "Audio Module Class", opens "standalone.pref", creates the device manager and
// starts the devices, installs the look and feel of "Tarnix3_gui.xml", opens the main window
// with the plug-in's editor, registers with the plug-in through the stand-alone contract, runs
// the optional dead-line timer, and takes everything down in a fixed order at quit. It is also
// the VST3 host context (IHostApplication, "Standalone Meridane") of the plug-in's component
// and controller.
//
// Writable files ("standalone.pref" and the plug-in's last states) live in the user's data
// folder, <data>/Meridane/Tarnix3/tmp/ (TARNIX_DATA_DIR for tests), created with its parents.
//
// The settings dialog opens once at the end of the start, with the editor in the window, on a
// first start (no "standalone.pref") or when no device opened. The dead-line timer starts before
// anything can block the start-up (the dialog runs modally), so "--dead-line n" always ends the
// program n seconds after start.
//
// Life: constructed (one reference), CommandLineRun (which runs Run, which runs Startup), the
// message loop, Quit, release. A start that cannot load the plug-in's module (no library, no
// entry point, no audio module class) makes Run return -1. A plug-in whose component or
// controller cannot be created leaves the program running without it: no device is started,
// no last state is read or written, no settings dialog opens, and the main window says why
// (GetPluginProblem) and where the log is.
//
// Message thread only; the reference count is atomic.

#include "standalonevst3/Tarnix3/Audio/AudioReports.h"
#include "standalonevst3/Tarnix3/Devices/HostIOManager.h"
#include "standalonevst3/Tarnix3/Host/CommandLine.h"
#include "standalonevst3/Tarnix3/Host/StandaloneHost.h"
#include "vst3hosting/Vst3Module.h"

#include "pluginterfaces/vst/ivsthostapplication.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <string>

namespace juce {
class PropertiesFile;
}

namespace Meridane {
namespace Standalone {

class HostWindow;
class JuceRunLoop;
class Vst3Plugin;

class Vst3Host : public juce::MultiTimer,
                 public Steinberg::Vst::IHostApplication,
                 public StandaloneHost,
                 public IMidiInputNotifier
{
public:
    static constexpr const char* kProductName = "Tarnix3";
    static constexpr const char* kHostName = "Standalone Meridane";
    static constexpr const char* kPrefsFile = "standalone.pref";
    enum TimerIds
    {
        kSuicideTimerId = 0,
        kReportTimerId = 1,  // the audio threads' reports, while no window flushes them
    };

    Vst3Host();
    ~Vst3Host() override;
    Vst3Host(const Vst3Host&) = delete;
    Vst3Host& operator=(const Vst3Host&) = delete;

    // Parses the command line, settles the plug-in path and runs; 0 when the host is up, -1
    // when the plug-in could not be started.
    int CommandLineRun(const juce::String& inCommandLine);
    int Run(const std::string& inPluginPath);
    // Takes everything down (window, preferences, devices, plug-in, module).
    void Quit();

    // "<user data>/Meridane/Tarnix3/tmp" ("tmp" when the data folder is unknown).
    static std::string GetDataFolder();
    const CommandLineOptions& GetOptions() const { return mOptions; }
    HostWindow* GetWindow() const { return mWindow.get(); }
    HostIOManager* GetIOManager() const { return mIOManager.get(); }
    Vst3Plugin* GetPlugin() const { return mPlugin; }
    bool IsFirstStart() const { return mFirstStart; }
    // Why the plug-in could not be created; empty when it was (or before the start).
    const std::string& GetPluginProblem() const { return mPluginProblem; }

    void timerCallback(int inTimerId) override;

    // IHostApplication
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID interfaceId,
                                                 void** obj) override;
    DECLARE_FUNKNOWN_METHODS

    // IStandaloneHost: kind 0 opens the settings dialog (once the window exists), kind 1
    // enables the named MIDI input without telling the plug-in back; other kinds do nothing.
    int32_t OnPluginRequest(int32_t inKind, void* inArgument) override;
    // IMidiInputNotifier
    void NotifyMidiInputEnabled(const std::string& inName) override;

    // The look and feel of the product's UI description ("Tarnix3_gui.xml" in the resources)
    // becomes the default one; a description that cannot be read or parsed is logged ("gui",
    // error: "[XML] Error on parse file " and its path) and the look and feel is installed
    // unconfigured. Part of the start-up; message thread.
    void InstallLookAndFeel();

private:
    // 0, or non-zero when the plug-in could not be started.
    int Startup();
    std::string FindPlugin() const;
    void StartDeadLineTimer();
    // The main window's text for a plug-in that could not be created.
    juce::String DescribePluginProblem() const;

    CommandLineOptions mOptions;
    bool mFirstStart = false;
    std::string mPluginProblem;
    AudioReports mReports;
    std::unique_ptr<juce::PropertiesFile> mPrefs;
    std::unique_ptr<Vst3Hosting::Vst3Module> mModule;
    Vst3Plugin* mPlugin = nullptr;  // one reference held
    std::unique_ptr<HostIOManager> mIOManager;
    std::unique_ptr<HostWindow> mWindow;
    JuceRunLoop* mRunLoop = nullptr;  // one reference held
};

}  // namespace Standalone
}  // namespace Meridane
