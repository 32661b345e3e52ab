// The test bundle built by the bundle machinery: its layout (library, resources, the engine
// library where the contents description's processor element says), its dynamic symbol table
// (the four entry points and nothing else), and its VST2 entry driven by a fake VST2 host
// after a plain dlopen, as VST2 hosts load plug-ins.
#include "../Vst2Layer/FakeVst2Host.h"
#include "ElfDynamicSymbols.h"
#include "Vst3Bundle.h"

#include "engine/interface/EngineLibraryName.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using TarnixTest::Dispatch;
using TarnixTest::FakeVst2Host;
using TarnixTest::Vst3Bundle;

namespace {

// The path is fixed when the tests are compiled, so they examine the bundle of the same build.
const std::string kBundle = TARNIX_TEST_BUNDLE;

// A file that cannot be opened gives an empty string and no error. Callers therefore check that
// the file exists, or that a pattern is found in the text, before they rely on the contents.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

TEST(Vst3BundleLayout, LibraryResourcesAndEngineWhereTheyBelong)
{
    EXPECT_EQ(fs::path(kBundle).filename(), "Tarnix3.vst3");
    EXPECT_TRUE(fs::is_regular_file(kBundle + "/Contents/x86_64-linux/Tarnix3.so"));
    // Hosts may pass the folder with a trailing slash; it must not end up doubled or change the
    // library's name.
    EXPECT_EQ(Vst3Bundle::LibraryPathOf(kBundle + "/"),
              kBundle + "/Contents/x86_64-linux/Tarnix3.so");

    // Every resource file is there, with the same contents; the sources of generated data
    // ("*-src" folders) stay out.
    const fs::path resources = fs::path(TARNIX_SOURCE_DIR) / "resources";
    for (const auto& entry : fs::recursive_directory_iterator(resources))
    {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), resources);
        const fs::path copy = fs::path(kBundle) / "Contents/Resources" / relative;
        // The first component of the relative path decides for a whole tree: "waves-src/a/b.txt"
        // gives "waves-src" and is expected to be absent. A folder called just "-src" is too short
        // to match and counts as a normal resource.
        const std::string top = relative.begin()->string();
        if (top.size() > 4 && top.compare(top.size() - 4, 4, "-src") == 0)
        {
            EXPECT_FALSE(fs::exists(copy)) << copy;
            continue;
        }
        ASSERT_TRUE(fs::is_regular_file(copy)) << copy;
        EXPECT_EQ(ReadFile(copy.string()), ReadFile(entry.path().string())) << copy;
    }

    // The engine library sits where the product's processor element says.
    const std::string contents = ReadFile((resources / "Tarnix3.xml").string());
    std::smatch element;
    ASSERT_TRUE(std::regex_search(contents, element, std::regex("<processor [^>]*>")));
    std::smatch libname;
    std::smatch libpath64;
    // The match results point into the searched string instead of copying it, so the element's
    // text needs a named variable that outlives the last use of libname and libpath64.
    const std::string text = element.str();
    ASSERT_TRUE(std::regex_search(text, libname, std::regex("libname=\"([^\"]*)\"")));
    ASSERT_TRUE(std::regex_search(text, libpath64, std::regex("libpath64=\"([^\"]*)\"")));
    const fs::path engine =
        fs::path(kBundle) / "Contents/Resources" /
        Meridane::Processor::ComposeEngineLibraryFileText(libpath64[1], libname[1]);
    EXPECT_TRUE(fs::is_regular_file(engine)) << engine;
}

TEST(Vst3BundleLayout, OnlyTheFourEntryPointsAreExported)
{
    std::set<std::string> exports;
    ASSERT_TRUE(TarnixTest::ReadDynamicExports(Vst3Bundle::LibraryPathOf(kBundle), exports));
    // Comparing whole sets fails on a missing name and on an additional one, so a symbol that
    // starts to leak from a linked library is noticed too.
    EXPECT_EQ(exports, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit",
                                              "VSTPluginMain"}));
}

TEST(Vst3BundleLayout, AVst2HostLoadsTheEntryPlaysANoteAndRestoresAChunk)
{
    const std::string library = Vst3Bundle::LibraryPathOf(kBundle);
    // RTLD_NOW resolves the library's functions immediately, so an undefined one fails here with a
    // message and not in the middle of playing. RTLD_LOCAL keeps its symbols from serving
    // libraries loaded later.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    {
        // The inner block ends the host's life before dlclose(), while the plug-in's code is still
        // mapped.
        FakeVst2Host host;
        Vst2::AEffect* effect = FakeVst2Host::OpenEffect(dlsym(handle, "VSTPluginMain"));
        ASSERT_NE(effect, nullptr);
        char name[64] = {};
        Dispatch(effect, Vst2::effGetEffectName, 0, 0, name);
        EXPECT_STREQ(name, "Tarnix3");
        EXPECT_EQ(effect->uniqueID, Vst2::FourCharCode('T', 'R', 'X', '3'));
        EXPECT_EQ(Dispatch(effect, Vst2::effGetPlugCategory), Vst2::kPlugCategSynth);

        effect->setParameter(effect, 0, 0.4f);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.4f);

        // The rate travels in the float argument and the block size in the integer one. Both are
        // set before effMainsChanged switches processing on.
        Dispatch(effect, Vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
        Dispatch(effect, Vst2::effSetBlockSize, 0, 512, nullptr);
        Dispatch(effect, Vst2::effMainsChanged, 0, 1, nullptr);
        Vst2::VstMidiEvent noteOn = {};
        noteOn.type = Vst2::kVstMidiType;
        noteOn.byteSize = sizeof(noteOn);
        // 0x90 is a note-on for the first MIDI channel; the cast is needed because char may be
        // signed. Key 69 is 440 Hz in standard tuning, about five periods in 512 samples at 44100
        // Hz, so the block is long enough to reach the peak.
        noteOn.midiData[0] = static_cast<char>(0x90);
        noteOn.midiData[1] = 69;
        noteOn.midiData[2] = 100;
        Vst2::VstEvents events = {};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<Vst2::VstEvent*>(&noteOn);
        Dispatch(effect, Vst2::effProcessEvents, 0, 0, &events);
        std::vector<float> left(512);
        std::vector<float> right(512);
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, 512);
        // The expected peak is the 0.4 given to parameter 0 above, which shows that the value has
        // reached the engine and not just the plug-in's parameter list.
        EXPECT_NEAR(*std::max_element(left.begin(), left.end()), 0.4f, 0.01f);

        void* data = nullptr;
        const intptr_t size = Dispatch(effect, Vst2::effGetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        // The chunk's memory belongs to the plug-in, so it is copied before anything else is asked
        // of the effect.
        std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
        // Moves the parameter away from 0.4, so that finding 0.4 again can only be the work of the
        // chunk.
        effect->setParameter(effect, 0, 0.9f);
        EXPECT_EQ(Dispatch(effect, Vst2::effSetChunk, 0, size, chunk.data()), 1);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.4f);

        // Processing is switched off, value 0 by default, before the effect is closed. The effect
        // must not be used after effClose.
        Dispatch(effect, Vst2::effMainsChanged);
        Dispatch(effect, Vst2::effClose);
    }
    EXPECT_EQ(dlclose(handle), 0);
    // A successful dlclose() only drops one reference; the library may stay mapped. This asks
    // whether it has really gone.
    EXPECT_FALSE(Vst3Bundle::IsLibraryResident(library)) << "the library unloads";
}

TEST(Vst3BundleLayout, ACopiedBundleLoadsFromItsNewPlace)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("tarnix-bundle-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path copy = folder / "Tarnix3.vst3";
    fs::copy(kBundle, copy, fs::copy_options::recursive);
    {
        Vst3Bundle bundle;
        std::string error;
        ASSERT_TRUE(bundle.Load(copy.string(), error)) << error;
        EXPECT_EQ(bundle.ListClasses().size(), 2u);
        // Unloading explicitly makes a failure visible with its message, and it happens before the
        // copied files are removed.
        EXPECT_TRUE(bundle.Unload(error)) << error;
    }
    fs::remove_all(folder);
}
