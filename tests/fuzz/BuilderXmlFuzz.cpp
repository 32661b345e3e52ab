// Feeds arbitrary bytes to the skin builder as a UI description. Every input must build or fail
// with a false result: BuildUI never throws, never crashes, leaks nothing, and the builder and
// the tree it built can be destroyed afterwards (builder first, as an editor does). The resources
// folder holds a few files the input may include or show: descriptions with and without their
// own component, one that includes itself, and a small picture.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include <unistd.h>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;

namespace {

// Swallows what is printed: one line per rejected input would dominate the run.
class NullBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// A builder without parameters of its own: every parameter reads as an empty one.
class FuzzBuilder : public UIBuilder
{
public:
    explicit FuzzBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    IParameterController* CreateParameterController(unsigned int, SmartComponent*,
                                                    IViewControlled*) override
    {
        return nullptr;
    }
};

juce::ScopedJuceInitialiser_GUI* gJuce = nullptr;
std::string gFolder;
std::string gSkinPath;

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static NullBuffer silent;
    std::cout.rdbuf(&silent);
    // Never destroyed: JUCE's shutdown at exit would run after its own statics are gone.
    gJuce = new juce::ScopedJuceInitialiser_GUI();

    char pattern[] = "/tmp/tarnix-builder-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        std::abort();
    gFolder = pattern;
    gSkinPath = gFolder + "/skin.xml";
    WriteText(gFolder + "/log.conf",
              "gui assert\ngui_event assert\ntiming assert\ninit assert\n"
              "description assert\ninternal assert\nparam assert\n");
    CSingleton<CLog>::GetInstance()->LoadConfigFile(gFolder + "/log.conf");
    CSingleton<Resources>::GetInstance()->SetResourcesFolder(gFolder + "/");

    WriteText(gFolder + "/panel.xml",
              "<rootnode><constants><double name='PANEL_W' value='40'/></constants>"
              "<predefined-styles><predefined-style title='small' w='5' h='5'/></predefined-styles>"
              "<components x='0' y='0' w='PANEL_W' h='20'><label title='PanelLabel' "
              "predefined-style='small' x='1' y='1'/></components>"
              "<actions><connect title='pc' src='PanelLabel' signal='MouseUpVoid' "
              "dest='PanelLabel' slot='CloseComponentVoid'/></actions>"
              "</rootnode>");
    WriteText(gFolder + "/flat.xml",
              "<rootnode><components><label title='FlatLabel' x='0' y='0' w='5' "
              "h='5'/></components></rootnode>");
    WriteText(gFolder + "/loop.xml",
              "<rootnode><components><xmlfile_component title='Again' "
              "filename='loop.xml'/></components></rootnode>");
    juce::Image picture(juce::Image::ARGB, 8, 6, true);
    juce::FileOutputStream out(juce::File(gFolder + "/img.png"));
    juce::PNGImageFormat().writeImageToStream(picture, out);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteText(gSkinPath, std::string(reinterpret_cast<const char*>(data), size));
    auto root = std::make_unique<SmartComponent>("Root");
    auto builder = std::make_unique<FuzzBuilder>(root.get());
    // The result may be either; reaching the next line is the test.
    builder->BuildUI(gSkinPath, "", false);
    builder.reset();
    root.reset();
    return 0;
}
