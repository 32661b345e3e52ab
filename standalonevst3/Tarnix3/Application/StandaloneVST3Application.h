#pragma once
// StandaloneVST3Application: the application object of Tarnix3 (JUCE's application framework).
// initialise adds the program's resource folders ("data" and "data/resources" under the folder
// three levels above the program file: <root>/Contents/x86_64-linux/Tarnix3 has its data in
// <root>/data), applies "log.conf" (its folder becomes the resources folder), logs a
// description of the machine and runs the host core with the command line; a host that cannot
// start makes the application quit with exit status 1. shutdown quits and releases the host
// and ends the program's use of the logging engine.
//
// The log goes to the program's own file in the user's data folder,
// "<data>/Meridane/Tarnix3/Tarnix3-standalone.log", beside the plug-in's "Tarnix3.log"
// (TARNIX_LOG_OUTPUT=console, another path, or "log.conf" choose again); the console gets one
// line at start telling where it is, and what the system itself prints. SIGTERM and SIGINT quit
// as the window's close button does (QuitSignals): the state is saved and the exit status is 0.
//
// Several copies may run at once; nothing is handed from one to another.
//
// Message thread.

#include "standalonevst3/Tarnix3/Application/QuitSignals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Meridane {
namespace Standalone {

class Vst3Host;

class StandaloneVST3Application : public juce::JUCEApplication
{
public:
    static constexpr const char* kName = "Tarnix3";
    static constexpr const char* kVersion = "3.0.4.1069";
    // The name of the program's own log file (".log" added).
    static constexpr const char* kLogName = "Tarnix3-standalone";

    StandaloneVST3Application() = default;
    ~StandaloneVST3Application() override;

    const juce::String getApplicationName() override { return kName; }
    const juce::String getApplicationVersion() override { return kVersion; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String& inCommandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String&) override {}

    // The description logged at start: time, system, processor, memory and folders.
    static juce::String DescribeMachine();
    // Looks for "log.conf" in the resource folders and applies it; its path, or empty when
    // there is none. A miss is logged as a warning ("description": "[CONF] File not found on "
    // and the folders tried), in the program's own log: whoever looks for the file they wrote
    // finds where it was looked for.
    static std::string ApplyLogConfiguration();

private:
    // One line on standard output when the log goes to a file: where.
    static void TellWhereTheLogIs();

    Vst3Host* mHost = nullptr;
    std::unique_ptr<QuitSignals> mQuitSignals;
};

// The framework's application factory.
juce::JUCEApplicationBase* CreateStandaloneApplication();

}  // namespace Standalone
}  // namespace Meridane
