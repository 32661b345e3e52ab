#pragma once
// The editor tests' fixture: the controller tests' product with the interface size parameter
// ("Size": "1x", "2x", the largest by default, kept in the preferences) and a GUI description
// written for the test, whose root shows a picture of each resolution's folder ("1x" red,
// "2x" blue). The display seam answers a display of the test's choosing (1920 x 1080 unless a
// test sets another before it makes its controller). Editors open in real windows of the
// headless host's editor side (EditorHost.h).

#include "EditorHost.h"
#include "wrapperlib/VST3/ControllerTestSupport.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/display/Displays.h"
#include "wrapperlib/Editor/JucedBaseView.h"
#include "wrapperlib/Editor/JucedViewComp.h"
#include "wrapperlib/Editor/OpenGLDecision.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>
#include <vector>

namespace TarnixTest {

// The fixture product's internal parameters continue from 14.
inline const char* const kSizeParamXml =
    R"(    <param paramid="14" name="Size" processor_instance="Engine" processor_paramname="DONT_TRANSMIT_TO_ENGINE"
           default_item="1" savedinpreffile="1" transmittedtoprocessor="0">
      <item text="1x"/>
      <item text="2x"/>
    </param>
)";

constexpr std::uint32_t kPicture1x = 0xC02020u;
constexpr std::uint32_t kPicture2x = 0x2040C0u;
constexpr std::uint32_t kHeader = 0x303030u;

// The root at 1280 x 800 with the picture of the current size folder, a header, and the
// containers and toolbar hosts of slot 1; the resolutions follow the parameter "Size". `extra`
// goes inside the root's element.
inline std::string EditorGui(const std::string& extra = std::string(),
                             const std::string& sections = std::string())
{
    return R"(<?xml version="1.0"?>
<rootnode>
  <constants>
    <string name="__SIZE__" param="Size" internal="1"/>
  </constants>
  <resolutions>
    <resolution name="1x" path="1x" w="1280" h="800"/>
    <resolution name="2x" path="2x" w="2560" h="1600"/>
  </resolutions>
)" + sections +
           R"(
  <components x="0" y="0" w="1280" h="800" bg-image="__SIZE__/panel.png">
    <label title="Header" x="0" y="0" w="1280" h="40" bg-color="FF303030"/>
    <label title="Slot 1 View" x="40" y="100" w="600" h="400"/>
    <label title="Slot 1 Toolbar_Specific" x="700" y="0" w="10" h="40"/>
    <label title="Slot 1 Toolbar_bottom_Specific" x="700" y="760" w="10" h="40"/>
    <label title="Toolbar_bottom_Instruments_1" x="900" y="760" w="300" h="40"/>
)" + extra +
           R"(
  </components>
</rootnode>
)";
}

// Slots that record the integer signals they receive ("Record").
class IntRecorder : public Meridane::JuceMeridaneLib::DeclarativeUI::Slots
{
public:
    IntRecorder()
    {
        RegisterSlot<void(int)>("Record", Meridane::JuceMeridaneLib::DeclarativeUI::e_void_int,
                                [this](int value) { mValues.push_back(value); });
    }
    std::vector<int> mValues;
};

class EditorTest : public ControllerTest
{
protected:
    using BaseView = Meridane::WrapperLib::JucedBaseView;
    using ViewComp = Meridane::WrapperLib::JucedViewComp;

    static constexpr const char* kProduct = "Editor";

    EditorTest()
    {
        SetDisplay(1920, 1080);
        WritePicture("1x/panel.png", 1280, 800, kPicture1x);
        WritePicture("2x/panel.png", 2560, 1600, kPicture2x);
        WriteResource(std::string(kProduct) + "_gui.xml", EditorGui());
        InstallProductWith(kProduct, "", kSizeParamXml);
    }
    ~EditorTest() override
    {
        Meridane::JuceMeridaneLib::DeclarativeUI::SetDefaultDisplays(nullptr);
    }

    // The display the seam answers from now on (the views made afterwards use it).
    static void SetDisplay(int width, int height, double scale = 1.0)
    {
        using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
        DisplayArea display;
        display.mUserArea = {0, 0, width, height};
        display.mScale = scale;
        SetDefaultDisplays(std::make_shared<FixedDisplays>(std::vector<DisplayArea>{display}));
    }

    void WritePicture(const std::string& name, int width, int height, std::uint32_t rgb)
    {
        juce::Image image(juce::Image::RGB, width, height, false);
        image.clear(image.getBounds(), juce::Colour(0xFF000000u | rgb));
        const juce::File file(mResources + "/" + name);
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }

    // A ready controller of the editor product.
    Steinberg::IPtr<BaseController> MakeEditorController() { return MakeReadyController(kProduct); }
    // The controller's new view, its reference owned by the caller.
    static Steinberg::IPtr<BaseView> CreateView(BaseController& ioController)
    {
        Steinberg::IPlugView* view = ioController.createView("editor");
        return Steinberg::owned(dynamic_cast<BaseView*>(view));
    }
    void SetSize(BaseController& ioController, float inValue)
    {
        ioController.SetParamFromX(Meridane::WrapperLib::kSenderController,
                                   IdOf(ioController, "Size"), Float(inValue));
    }
    float SizeValue(BaseController& ioController)
    {
        return ioController.GetParamById(IdOf(ioController, "Size"))->GetValue()->GetFloat();
    }
    // Serves the window's run loop until the pixel shows the colour (true) or a second passed.
    static bool WaitForPixel(EditorWindow& ioWindow, int x, int y, std::uint32_t rgb)
    {
        return ioWindow.RunLoop().RunUntil(
            [&] {
                std::uint32_t seen = 0;
                return ioWindow.GetPixel(x, y, seen) && seen == rgb;
            },
            std::chrono::milliseconds(2000));
    }
};

}  // namespace TarnixTest
