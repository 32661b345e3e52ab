/*
 * Starts and ends the standalone program around one reference-counted Vst3Host. Start-up goes in
 * dependent steps: quit signals, log destination, resource paths, log configuration, and then the
 * host, which gets the command line. Shutdown first detaches the signals, then quits and releases
 * the host, and runs the LastDtor step at the end, when the host no longer needs what that step
 * ends.
 */
#include "standalonevst3/Tarnix3/Application/StandaloneVST3Application.h"

#include "standalonevst3/Tarnix3/Host/Vst3Host.h"

#include "basictools/log/CLog.h"
#include "basictools/log/ModuleLogName.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <iostream>

namespace Meridane {
namespace Standalone {

namespace {

constexpr const char* kLogConf = "log.conf";

const char* YesNo(bool inValue)
{
    return inValue ? "yes" : "no";
}

// The ALSA library's own messages (a machine without a sequencer device, say), which it would
// print on standard error, go to the log; JUCE's ALSA devices silence them while they exist.
extern "C" void LogAlsaMessage(const char* inFile, int inLine, const char* inFunction, int inError,
                               const char* inFormat, ...)
{
    // vsnprintf cuts the message at 511 characters and terminates it.
    char text[512] = {};
    va_list arguments;
    va_start(arguments, inFormat);
    std::vsnprintf(text, sizeof text, inFormat, arguments);
    va_end(arguments);
    // The error text is appended when the code is not 0; otherwise both last pieces are empty.
    CSingleton<CLog>::GetInstance()->Log(kLogInit, CLog::kWarning, "ALSA ", inFile, ":", inLine,
                                         " ", inFunction, ": ", text, inError != 0 ? " - " : "",
                                         inError != 0 ? snd_strerror(inError) : "");
}

}  // namespace

// After a shutdown whose release returned 0, mHost is null and nothing is left to do here.
StandaloneVST3Application::~StandaloneVST3Application()
{
    if (mHost != nullptr)
        mHost->release();
}

// Gathers the report into one string, so that it goes to the log as a single entry.
juce::String StandaloneVST3Application::DescribeMachine()
{
    using juce::SystemStats;
    auto path = [](juce::File::SpecialLocationType inType) {
        return juce::File::getSpecialLocation(inType).getFullPathName();
    };
    juce::String text;
    // The flags ask for date, time and seconds on a 12-hour clock.
    text << "Time and date: " << juce::Time::getCurrentTime().toString(true, true, true, false)
         << "\nOperating system: " << SystemStats::getOperatingSystemName()
         << "\nCPU vendor: " << SystemStats::getCpuVendor()
         << "\nCPU speed: " << SystemStats::getCpuSpeedInMegahertz() << "MHz\n"
         << "\nNumber of CPUs: " << SystemStats::getNumCpus()
         << "\nCPU has MMX: " << YesNo(SystemStats::hasMMX())
         << "\nCPU has SSE: " << YesNo(SystemStats::hasSSE())
         << "\nCPU has SSE2: " << YesNo(SystemStats::hasSSE2())
         << "\nCPU has 3DNOW: " << YesNo(SystemStats::has3DNow())
         << "\nMemory size: " << SystemStats::getMemorySizeInMegabytes() << "MB\n"
         << "Current executable file: " << path(juce::File::currentExecutableFile)
         << "\nCurrent application file: " << path(juce::File::currentApplicationFile)
         << "\nUser home directory: " << path(juce::File::userHomeDirectory)
         << "\nUser documents directory: " << path(juce::File::userDocumentsDirectory)
         << "\nUser application data directory: " << path(juce::File::userApplicationDataDirectory)
         << "\nCommon application data directory: "
         << path(juce::File::commonApplicationDataDirectory)
         << "\nTemp directory: " << path(juce::File::tempDirectory) << "\n\n";
    return text;
}

void StandaloneVST3Application::initialise(const juce::String& inCommandLine)
{
    // A log-out (SIGTERM) or Ctrl+C in a terminal ends the program as its window's close button.
    mQuitSignals = std::make_unique<QuitSignals>([this](int inSignal) {
        // Runs from the message loop and not inside the signal handler, so logging and allocating
        // are allowed here.
        CSingleton<CLog>::GetInstance()->Log(kLogExit, CLog::kNotice, "HOST quit on signal ",
                                             inSignal);
        systemRequestedQuit();
    });
    // Before the first line: the log goes to the program's own file beside the plug-in's.
    SetModuleLogName(kLogName);
    CLog::SetModuleOutput(CLog::ModuleOutput::kOwnFile);
    snd_lib_error_set_handler(&LogAlsaMessage);

    // The search paths have to be in place before ApplyLogConfiguration, which looks for log.conf
    // through the same Resources object. A root of /opt/x adds /opt/x/data and
    // /opt/x/data/resources.
    Resources* resources = CSingleton<Resources>::GetInstance();
    std::string root;
    resources->GetModuleThirdParentFolder(root);
    const std::string data = root + "/data";
    resources->AddNewResourcesPath(data);
    resources->AddNewResourcesPath(data + "/resources");

    const std::string logConf = ApplyLogConfiguration();
    // The folder that holds log.conf becomes the resources folder; when the file was not found,
    // logConf is empty and so is the argument.
    resources->SetResourcesFolder(GetParentFolder(logConf));
    FirstCtorLastDtor::FirstCtor();
    // Follows the configuration, so the path printed is that of the sink as configured.
    TellWhereTheLogIs();
    CSingleton<CLog>::GetInstance()->Log(kLogDescription, CLog::kNotice, DescribeMachine());

    // The object starts with the reference that shutdown gives back; it is released, not deleted.
    mHost = new Vst3Host;
    // A non-zero result ends the program with exit status 1. quit() only asks the message loop to
    // stop, so JUCE still calls shutdown, which cleans up the host made here.
    if (mHost->CommandLineRun(inCommandLine) != 0)
    {
        setApplicationReturnValue(1);
        quit();
    }
}

// Returns the full path of the configuration applied, or an empty string when none was found, in
// which case the log keeps its current settings.
std::string StandaloneVST3Application::ApplyLogConfiguration()
{
    std::string folder;
    if (!CSingleton<Resources>::GetInstance()->FindFile(kLogConf, folder, true))
        return std::string();
    // Joined without a separator, so the folder from FindFile has to end with one.
    const std::string logConf = folder + kLogConf;
    CSingleton<CLog>::GetInstance()->ApplyConfigFile(logConf, std::string());
    return logConf;
}

void StandaloneVST3Application::TellWhereTheLogIs()
{
    LogSink& sink = CSingleton<CLog>::GetInstance()->GetSink();
    const std::string path = sink.GetFilePath();
    // Prints nothing when the log already goes to the console or has no file.
    if (!sink.IsConsole() && !path.empty())
        std::cout << kName << ": log in " << path << std::endl;
}

void StandaloneVST3Application::shutdown()
{
    // Goes first, so that a signal during the teardown can no longer call back into this object;
    // the handler then just records it.
    mQuitSignals.reset();
    if (mHost != nullptr)
    {
        // The host is told to quit while this reference still keeps it alive.
        mHost->Quit();
        // release returns the remaining count; at 0 the object is gone and the pointer must not be
        // used again.
        if (mHost->release() == 0)
            mHost = nullptr;
    }
    // The log may be gone next.
    snd_lib_error_set_handler(nullptr);
    // Comes after the ALSA handler is removed, since LogAlsaMessage writes through the CLog
    // singleton.
    FirstCtorLastDtor::LastDtor("LastDtor Standalone");
}

// JUCE calls this through createInstance from its main and owns the object returned, deleting it
// when the program ends.
juce::JUCEApplicationBase* CreateStandaloneApplication()
{
    return new StandaloneVST3Application;
}

}  // namespace Standalone
}  // namespace Meridane
