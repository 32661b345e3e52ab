// The host core's start with a plug-in it cannot use: no library, no entry points, no audio
// module class. The start fails (-1) and what it made is taken down again, instead of running
// on with a missing entry.
#include "basictools/LogTestSupport.h"
#include "fakes/FakeVst3Plugin.h"
#include "standalonevst3/Tarnix3/Host/Vst3Host.h"

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Meridane::Standalone;
using TarnixTest::FakeVst3Control;
using TarnixTest::ScopedEnv;
using TarnixTest::TempFolder;

TEST(Vst3Host, APluginThatCannotBeUsedFailsTheStart)
{
    // The scripted module, held open to script it.
    void* module = dlopen(TARNIX_FAKE_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    // dlopen gives the same instance of a library that is already loaded, so what is scripted
    // through this pointer is what the host meets when it loads the same path. The pointer comes
    // out of the module and must not be used after the dlclose at the end.
    auto* control = reinterpret_cast<FakeVst3Control* (*)()>(dlsym(module, "FakeVst3GetControl"))();
    struct Case
    {
        const char* mName;
        std::string mPath;
        bool mNoAudioModuleClass;
    };
    // The three paths fail at successive stages: the file cannot be loaded, it loads but lacks the
    // entry points, or it is entered and its factory has no class to offer. Only the last one
    // depends on the script flag.
    const Case cases[] = {
        {"no library", "/nowhere/Tarnix3.vst3", false},
        {"no entry points", TARNIX_LIBRARY_WITHOUT_FACTORY, false},
        {"no audio module class", TARNIX_FAKE_VST3_MODULE, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        TempFolder folder;
        ScopedEnv data("TARNIX_DATA_DIR", folder / "data");
        // The reset comes before the flag is set, so that it cannot undo it.
        control->Reset();
        control->mScript.mNoAudioModuleClass = test.mNoAudioModuleClass;
        auto* host = new Vst3Host;
        EXPECT_EQ(host->Run(test.mPath), -1);
        EXPECT_EQ(host->GetPlugin(), nullptr);
        EXPECT_EQ(host->GetWindow(), nullptr);
        EXPECT_TRUE(host->IsFirstStart());
        // The preference file exists even though the start failed, so it is written before the
        // plug-in is given up.
        EXPECT_TRUE(std::ifstream(folder / "data/Meridane/Tarnix3/tmp/standalone.pref").is_open());
        // The host is counted by reference and the test holds the one that new gave it. Quit makes
        // the host let go of what it holds; the release returning 0 then shows that nobody else
        // kept a reference.
        host->Quit();
        EXPECT_EQ(host->release(), 0u);
        EXPECT_EQ(control->mLiveObjects, 0);
    }
    // The case that enters this module is the last in the table, so its lines are still in the
    // journal after the loop.
    EXPECT_TRUE(control->Contains("ModuleExit")) << "the module entered was left";
    dlclose(module);
}

TEST(Vst3Host, PluginRequestsBeforeTheWindowAndUnknownKindsDoNothing)
{
    TempFolder folder;
    ScopedEnv data("TARNIX_DATA_DIR", folder / "data");
    // Run is not called in this test, so the host has neither window nor device manager when the
    // requests arrive.
    auto* host = new Vst3Host;
    // Before run: no window for the settings dialog, no device manager for the input.
    EXPECT_EQ(host->OnPluginRequest(Meridane::JuceMeridaneLib::kRequestOpenAudioMidiSettings,
                                    nullptr),
              0);
    EXPECT_EQ(host->OnPluginRequest(Meridane::JuceMeridaneLib::kRequestEnableMidiInput, nullptr),
              0);
    char name[] = "Keyboard In";
    EXPECT_EQ(host->OnPluginRequest(Meridane::JuceMeridaneLib::kRequestEnableMidiInput, name), 0);
    // The result tells whether the kind is known, not whether something was done: the requests
    // above return 0 with nothing to act on, these return -1 although the name is valid.
    for (const int32_t kind : {-1, 1000})
        EXPECT_EQ(host->OnPluginRequest(kind, name), -1) << kind;
    EXPECT_EQ(host->GetWindow(), nullptr);
    host->Quit();
    EXPECT_EQ(host->release(), 0u);
}

TEST(Vst3Host, AnUnreadableUiDescriptionIsLoggedAndTheLookAndFeelStillInstalled)
{
    using Meridane::CLog;
    using Meridane::CSingleton;
    using Meridane::Resources;
    using Meridane::JuceMeridaneLib::ALookAndFeel;
    // Collects the log lines in memory while it is registered as an output.
    struct Lines : CLog::Output
    {
        void OnLogLine(const std::string& inLine) override { mLines.push_back(inLine); }
        std::vector<std::string> mLines;
    };
    TempFolder folder;
    ScopedEnv data("TARNIX_DATA_DIR", folder / "data");
    std::ofstream(folder / "Tarnix3_gui.xml") << "<rootnode><lookandfeel>";  // cut short
    Resources* resources = CSingleton<Resources>::GetInstance();
    // The resources are one object for the whole process, so the folder is remembered here and put
    // back at the end for the tests that follow.
    const std::string previous = resources->GetResourcesFolder();
    resources->AddNewResourcesPath(folder.Path());
    auto* host = new Vst3Host;
    Lines lines;
    {
        // The registration ends with this block, before the lines are read, and the collector
        // declared outside outlives it.
        CLog::ScopedOutput registration(lines);
        host->InstallLookAndFeel();
    }
    // Searched for anywhere in a line, so text before or after the message, such as a prefix or
    // the parser's reason, does not matter.
    const std::string expected = "[XML] Error on parse file " + (folder / "Tarnix3_gui.xml");
    bool logged = false;
    for (const std::string& line : lines.mLines)
        logged = logged || line.find(expected) != std::string::npos;
    EXPECT_TRUE(logged) << "no line with: " << expected;
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(),
              static_cast<juce::LookAndFeel*>(CSingleton<ALookAndFeel>::GetInstance()))
        << "start-up goes on with the look and feel installed";
    // JUCE keeps a plain pointer to the default look and feel, so it is cleared before the object
    // behind it is destroyed. The other order would leave the pointer dangling.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    CSingleton<ALookAndFeel>::DestroyInstance();
    resources->SetResourcesFolder(previous);
    host->Quit();
    EXPECT_EQ(host->release(), 0u);
}
