/*
 * Runs the program from start to end: it loads the plug-in, connects it to audio, shows its window
 * and takes it all down again. CommandLineRun settles the options and calls Run, which opens the
 * preferences, lets Startup build the module, plug-in and IO manager, and then creates the window
 * around them. A module that fails to load ends the start with -1, whereas a plug-in that cannot
 * be created leaves the program running with a window that gives the reason. Quit undoes the start
 * in an order set by who points to whom.
 */
#include "standalonevst3/Tarnix3/Host/Vst3Host.h"

#include "sdkhelpers/String128Text.h"
#include "standalonevst3/Tarnix3/Host/Located.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3Plugin.h"
#include "standalonevst3/Tarnix3/Window/HostWindow.h"
#include "standalonevst3/Tarnix3/Window/JuceRunLoop.h"

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "basictools/xml/XmlTools.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Meridane {
namespace Standalone {

namespace {

constexpr const char* kPluginExtension = ".vst3";
constexpr const char* kGuiDescriptionSuffix = "_gui.xml";
constexpr const char* kMakerFolder = "Meridane";
constexpr const char* kDataSubfolder = "tmp";
constexpr int kReportIntervalMs = 50;

CLog* Log()
{
    return CSingleton<CLog>::GetInstance();
}

bool Exists(const std::string& inPath)
{
    std::error_code error;
    // The overload with an error code reports an unreadable path as absent instead of throwing.
    return std::filesystem::exists(inPath, error);
}

}  // namespace

Vst3Host::Vst3Host(){FUNKNOWN_CTOR}

IMPLEMENT_FUNKNOWN_METHODS(Vst3Host, IHostApplication, IHostApplication::iid)

    Vst3Host::~Vst3Host()
{
    Quit();
}

std::string Vst3Host::GetDataFolder()
{
    std::string data;
    // Without a program data folder the result is the relative path "tmp", which depends on the
    // current directory.
    if (!GetKnownFolderPath(KnownFolder::kProgramData, data) || data.empty())
        return kDataSubfolder;
    return RemoveTrailingSeparators(data) + "/" + kMakerFolder + "/" + kProductName + "/" +
           kDataSubfolder;
}

std::string Vst3Host::FindPlugin() const
{
    const std::string name = std::string(kProductName) + kPluginExtension;
    Resources* resources = CSingleton<Resources>::GetInstance();
    std::vector<std::string> folders = resources->GetSearchFolders();
    std::string found;
    // A bundle is a folder, which the file search does not take: the same folders, in order.
    if (resources->FindFile(name, found, false))
        return found + name;
    // Folder and name are joined without a separator, so the search folders must end in one. The
    // first match wins.
    for (const std::string& folder : folders)
        if (Exists(folder + name))
            return folder + name;
    Log()->Log(kLogInit, CLog::kError, TARNIX3_LOCATED, "Failed to find ", name);
    return {};
}

int Vst3Host::CommandLineRun(const juce::String& inCommandLine)
{
    Log()->Log(kLogDescription, CLog::kNotice, "Standalone 64 bits");
    // The search comes first because its result is the default that --plugin-path replaces. A
    // failed search is therefore logged even when the option supplies a path.
    mOptions.mPluginPath = FindPlugin();
    ParseCommandLine(inCommandLine, mOptions);
    return Run(mOptions.mPluginPath);
}

void Vst3Host::StartDeadLineTimer()
{
    // A valgrind test gets the timer even without a dead line. With 0 seconds the interval becomes
    // 1 ms, so the program quits soon after its message loop starts; with 5 seconds it is 5000 ms.
    if (!mOptions.mValgrindTest && mOptions.mDeadLineSeconds <= 0)
        return;
    Log()->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED, "lauching suicide timer ",
               mOptions.mDeadLineSeconds, " sec");
    startTimer(kSuicideTimerId, juce::jmax(1, mOptions.mDeadLineSeconds * 1000));
}

int Vst3Host::Run(const std::string& inPluginPath)
{
    // Startup reads the path from the options, so a path given directly to Run must be stored
    // there.
    mOptions.mPluginPath = inPluginPath;
    Log()->Log(kLogInit, CLog::kInfo, TARNIX3_LOCATED);
    startTimer(kReportTimerId, kReportIntervalMs);
    // Before anything that can block the start (the settings dialog is modal).
    StartDeadLineTimer();

    const std::string folder = GetDataFolder();
    std::error_code error;
    // A folder that already exists is no error, and the error code keeps a failure from throwing.
    std::filesystem::create_directories(folder, error);
    const std::string prefsPath = folder + "/" + kPrefsFile;
    // Opening the file for reading is the test for a first start. The empty file created here
    // makes the next start an ordinary one, and mFirstStart brings up the settings dialog at the
    // end of Run.
    if (!std::ifstream(prefsPath).is_open())
    {
        Log()->Log(kLogInit, CLog::kError, "[STANDALONE]", TARNIX3_LOCATED,
                   "FIRST START - Cannot find Standalone pref file - ", prefsPath);
        std::ofstream(prefsPath).close();
        mFirstStart = true;
    }
    // Startup hands the plain pointer to the IO manager, so the preferences must be open before it
    // runs.
    mPrefs = std::make_unique<juce::PropertiesFile>(juce::File(prefsPath),
                                                    juce::PropertiesFile::Options());

    // Leaves before a window exists. What Startup built so far stays in the members until Quit
    // releases it.
    if (Startup() != 0)
    {
        Log()->Log(kLogInit, CLog::kError, TARNIX3_LOCATED, "HOST returning -1...");
        return -1;
    }
    // The default look and feel is set before the window is built, so that its components start
    // out with it.
    InstallLookAndFeel();

    Log()->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED, "HOST Create HostWindow");
    mWindow = std::make_unique<HostWindow>(kProductName, mPrefs.get());
    Log()->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED, "HOST setting HostIOManager");
    mWindow->SetHostIOManager(mIOManager.get());
    Log()->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED, "HOST Setting Plugin Window");
    mRunLoop = new JuceRunLoop;
    // The plug-in gets its run loop before its window, so the loop is already there when the
    // editor needs it.
    mPlugin->SetRunLoop(mRunLoop);
    // Without a working plug-in there is nothing to register and no settings dialog is shown; the
    // window just tells the problem. The return value is still 0, which keeps the program open.
    if (!mPluginProblem.empty())
    {
        mWindow->ShowProblem(DescribePluginProblem());
        mPlugin->SetPluginWindow(mWindow.get());
        return 0;
    }
    mPlugin->SetPluginWindow(mWindow.get());

    Register(mPlugin->GetController(), mPlugin->GetView());
    // Once, with the editor in place (its controller then runs on this thread): a first start,
    // or a start that opened no device, whose reason the dialog shows.
    if (mFirstStart || !mIOManager->HasAudioDevice())
        mWindow->ShowSettingsDialog();
    return 0;
}

// Returns 1 when the library cannot be loaded or has no audio class, which stops the program. It
// returns 0 otherwise, even without a usable plug-in or audio device, and Run then looks at
// mPluginProblem and HasAudioDevice.
int Vst3Host::Startup()
{
    Log()->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED);
    mModule = std::make_unique<Vst3Hosting::Vst3Module>();
    std::string error;
    if (!mModule->Load(mOptions.mPluginPath, error))
    {
        if (mModule->GetLastFailure() == Vst3Hosting::Vst3Module::LoadFailure::kLibraryNotLoaded)
            Log()->Log(kLogProcess, CLog::kNotice,
                       "Library not found - Path = ", mOptions.mPluginPath);
        Log()->Log(kLogProcess, CLog::kError, "ERROR : ", error);
        return 1;
    }
    Log()->Log(kLogProcess, CLog::kNotice, "Loaded.");
    Log()->Log(kLogProcess, CLog::kNotice, "Factory Create Ptr found.");

    PClassInfo2 found;
    if (!mModule->FindClass(Vst3Hosting::Vst3Module::kAudioModuleClass, found))
    {
        Log()->Log(kLogProcess, CLog::kError, "ERROR : no \"",
                   Vst3Hosting::Vst3Module::kAudioModuleClass, "\" in ", mModule->GetLibraryPath());
        return 1;
    }
    // The loader takes the older, smaller class record, so the fields both records have are copied
    // one by one.
    PClassInfo info;
    std::memcpy(info.cid, found.cid, sizeof(TUID));
    info.cardinality = found.cardinality;
    std::memcpy(info.category, found.category, sizeof(info.category));
    std::memcpy(info.name, found.name, sizeof(info.name));
    auto loader = std::make_unique<Vst3PluginLoader>(mModule->GetFactory(), info,
                                                     static_cast<IHostApplication*>(this));
    // The host owns this reference and gives it back with release in Quit. The IO manager below
    // gets the plain pointer and therefore has to go first.
    mPlugin = new Vst3Plugin(std::move(loader), GetDataFolder(), mReports);
    mIOManager = std::make_unique<HostIOManager>(mPrefs.get(), mPlugin, this, mReports);
    // Checked after the IO manager exists, because the window is given one in this case as well.
    if (!mPlugin->IsValid())
    {
        // The program runs on without it (no device started, no state read or written), and
        // its window says why.
        mPluginProblem = mPlugin->GetCreateError();
        if (mPluginProblem.empty())
            mPluginProblem = "no component or controller";
        Log()->Log(kLogInit, CLog::kError, TARNIX3_LOCATED,
                   "HOST the plug-in could not be created (", mPluginProblem,
                   "): running without it");
        return 0;
    }
    // The controller is set up (handler, connection, last states) before the plug-in
    // processes for the first time.
    Log()->Log(kLogInit, CLog::kInfo, TARNIX3_LOCATED, "Initialize du controller");
    // A failure here is logged and the start goes on.
    if (!mPlugin->InitController())
        Log()->Log(kLogInit, CLog::kError, TARNIX3_LOCATED, "Error when initializing controller");
    // The device is opened first and the plug-in connected to it afterwards. When no device opens,
    // the start still succeeds and Run shows the settings dialog.
    if (mIOManager->StartDefault())
    {
        Log()->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED,
                   "On essaye de connecter le processor audio au device audio");
        if (mIOManager->ConnectPlugin())
            Log()->Log(kLogInit, CLog::kInfo, TARNIX3_LOCATED,
                       "Processor Connecte au device audio");
        else
            Log()->Log(kLogInit, CLog::kError, TARNIX3_LOCATED,
                       "Erreur lors de la connection du processor");
    }
    else
    {
        Log()->Log(kLogInit, CLog::kError, TARNIX3_LOCATED,
                   "Impossible de se connecter au device audio");
        Log()->Log(kLogInit, CLog::kError, "HOST ", mIOManager->GetOpenFailure());
    }
    return 0;
}

void Vst3Host::InstallLookAndFeel()
{
    const std::string name = std::string(kProductName) + kGuiDescriptionSuffix;
    std::string folder;
    JuceMeridaneLib::ALookAndFeel* lookAndFeel =
        CSingleton<JuceMeridaneLib::ALookAndFeel>::GetInstance();
    if (CSingleton<Resources>::GetInstance()->FindFile(name, folder, true))
    {
        const std::string path = folder + name;
        Log()->Log(kLogGui, CLog::kNotice, "[XML] Standalone : Parse file ", path);
        try
        {
            XmlDocument document;
            std::string buffer;
            XmlNode* root = LoadXmlRootNode(path, document, buffer);
            if (root == nullptr)
                throw std::runtime_error("Node (rootnode) required not defined ");
            lookAndFeel->InitFromXML(root->first_node("lookandfeel"), {});
        }
        catch (...)
        {
            Log()->Log(kLogGui, CLog::kError, "[XML] Error on parse file ", path);
        }
    }
    // Installed even when the file is missing or could not be parsed; the object then keeps the
    // values it already had.
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel);
}

juce::String Vst3Host::DescribePluginProblem() const
{
    juce::String text;
    text << kProductName << " could not start its instrument (" << juce::String(mPluginProblem)
         << "), so it plays nothing.";
    LogSink& sink = Log()->GetSink();
    // The log is mentioned only when it goes to a file, since a console log has no path to show.
    if (!sink.IsConsole() && !sink.GetFilePath().empty())
        text << "\n\nThe log says more: " << juce::String(sink.GetFilePath());
    return text;
}

void Vst3Host::Quit()
{
    // True before Run has got going and after a full Quit, so the destructor's call does nothing
    // once the host has been shut down.
    if (mPrefs == nullptr && mPlugin == nullptr && mModule == nullptr)
        return;
    Log()->Log(kLogExit, CLog::kNotice, "In : ", TARNIX3_LOCATED);
    stopTimer(kSuicideTimerId);
    // The plug-in keeps no pointer to this host once it is taken down.
    Unregister();
    // The window holds plain pointers to the preferences and the IO manager and shows the
    // plug-in's editor, so it goes before all three.
    mWindow.reset();
    if (mPrefs != nullptr)
        mPrefs->saveIfNeeded();
    mPrefs.reset();
    // In this mode the process ends here and nothing below runs. _Exit skips static destructors
    // and exit handlers and need not flush streams, hence the flush before it.
    if (mOptions.mValgrindTest)
    {
        std::cout.flush();
        std::_Exit(0);
    }
    // The IO manager points to the plug-in, so it is destroyed while the plug-in still exists. The
    // flush that follows passes on the last reports, after which the report timer has no more
    // work.
    mIOManager.reset();
    mReports.Flush();
    stopTimer(kReportTimerId);
    if (mRunLoop != nullptr)
    {
        // Others may still hold a reference to the run loop, so release alone might not end it.
        // Unregistering first makes sure it calls no handler of the plug-in afterwards.
        mRunLoop->UnregisterAll();
        mRunLoop->release();
        mRunLoop = nullptr;
    }
    if (mPlugin != nullptr)
    {
        // Must come before the module is unloaded, because the plug-in's code lives in that
        // library and a later call would jump into unmapped memory.
        mPlugin->release();
        mPlugin = nullptr;
    }
    if (mModule != nullptr)
    {
        std::string error;
        // A failed unload is logged and the shutdown carries on.
        if (!mModule->Unload(error))
            Log()->Log(kLogExit, CLog::kError, TARNIX3_LOCATED, error);
        mModule.reset();
    }
    Log()->Log(kLogExit, CLog::kDebug, "Out : ", TARNIX3_LOCATED);
    // The log's thread stops after the last line has been written to it.
    CSingleton<CLog>::GetInstance()->StopThread();
    // JUCE keeps a plain pointer to the default look and feel, so it is reset before the object is
    // destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    CSingleton<JuceMeridaneLib::ALookAndFeel>::DestroyInstance();
    CSingleton<JuceMeridaneLib::MeridaneImageManager>::DestroyInstance();
}

void Vst3Host::timerCallback(int inTimerId)
{
    // The report timer keeps running from tick to tick; the dead-line timer is stopped on its
    // first tick and so fires once.
    if (inTimerId == kReportTimerId)
    {
        mReports.Flush();
        return;
    }
    stopTimer(inTimerId);
    if (inTimerId != kSuicideTimerId)
        return;
    Log()->Log(kLogExit, CLog::kDebug, TARNIX3_LOCATED, "Suicide callback");
    // Asks the application to quit as a user would, so the shutdown goes through its normal path
    // and not from inside this callback's own code.
    if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
    Log()->Log(kLogExit, CLog::kDebug, TARNIX3_LOCATED, "juce application instance quiting");
}

// Known kinds answer 0 even when a null argument or a missing window means nothing was done; -1
// tells the plug-in that the kind is unknown.
int32_t Vst3Host::OnPluginRequest(int32_t inKind, void* inArgument)
{
    switch (inKind)
    {
    case JuceMeridaneLib::kRequestOpenAudioMidiSettings:
        if (mWindow != nullptr)
            mWindow->ShowSettingsDialog();
        return 0;
    case JuceMeridaneLib::kRequestEditorScale:
        // The kind alone decides how the untyped argument is read: a float here, and
        // zero-terminated UTF-8 text for the MIDI input below.
        if (inArgument != nullptr && mWindow != nullptr)
            mWindow->SetEditorScale(*static_cast<const float*>(inArgument));
        return 0;
    case JuceMeridaneLib::kRequestEnableMidiInput:
        if (inArgument != nullptr && mIOManager != nullptr)
            mIOManager->SetMidiInputEnabled(juce::String::fromUTF8(
                                                static_cast<const char*>(inArgument)),
                                            true, false);
        return 0;
    default:
        return -1;
    }
}

void Vst3Host::NotifyMidiInputEnabled(const std::string& inName)
{
    NotifyListenersWithString(inName);
}

tresult PLUGIN_API Vst3Host::getName(String128 name)
{
    Utf8ToString128(kHostName, name);
    return kResultOk;
}

// Plug-ins call this to get message and attribute list objects from the host. Both ids must name
// the same interface, otherwise the result is null and kResultFalse. The new object belongs to the
// caller, who must release it.
tresult PLUGIN_API Vst3Host::createInstance(TUID cid, TUID interfaceId, void** obj)
{
    if (FUnknownPrivate::iidEqual(cid, IMessage::iid) &&
        FUnknownPrivate::iidEqual(interfaceId, IMessage::iid))
    {
        *obj = new HostMessage;
        return kResultTrue;
    }
    if (FUnknownPrivate::iidEqual(cid, IAttributeList::iid) &&
        FUnknownPrivate::iidEqual(interfaceId, IAttributeList::iid))
    {
        *obj = new HostAttributeList;
        return kResultTrue;
    }
    *obj = nullptr;
    return kResultFalse;
}

}  // namespace Standalone
}  // namespace Meridane
