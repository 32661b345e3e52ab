// Plays a short phrase through a VST3 bundle and writes it to a WAV file, or opens the
// bundle's editor and writes a picture of it:
//
//   Vst3HeadlessHost <bundle.vst3> <output.wav> [sample rate]
//   Vst3HeadlessHost --editor <bundle.vst3> <screenshot.png> [--scale <factor>] [--wait <ms>]
//
// Loads the bundle as a Linux host does, lists its classes and creates the first audio module
// class with its controller. Playing renders about four seconds (a rising arpeggio ending on
// A4) in 512-frame blocks and writes the WAV file. The editor mode (needs an X display) opens
// the controller's view in a top-level window of its own, gives it the content scale when one
// is asked for, serves its run loop until the editor shows (at most 5 s unless --wait says
// otherwise; nothing shown is a failure), prints
// the editor's size and writes the window's pixels as a PNG picture. Both print the path of
// what they wrote and unload the bundle. Exit status 0 on success, 1 with a message on
// standard error otherwise.
#include "AudioRender.h"
#include "EditorHost.h"
#include "Vst3Bundle.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace TarnixTest;

namespace {

int Fail(const std::string& message)
{
    std::cerr << "Vst3HeadlessHost: " << message << std::endl;
    return 1;
}

// The editor mode: arguments after "--editor".
int ShowEditor(int argc, char** argv)
{
    if (argc < 2)
        return Fail(
            "usage: Vst3HeadlessHost --editor <bundle.vst3> <screenshot.png> "
            "[--scale <factor>] [--wait <ms>]");
    const std::string bundlePath = argv[0];
    const std::string picturePath = argv[1];
    double scale = 0.0;
    int waitMs = 5000;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--scale")
            scale = std::atof(argv[i + 1]);
        else if (option == "--wait")
            waitMs = std::atoi(argv[i + 1]);
        else
            return Fail("unknown option " + option);
    }

    if (!EditorWindow::PrepareDisplay())
        return Fail("no X display");
    Vst3Bundle bundle;
    std::string error;
    if (!bundle.Load(bundlePath, error))
        return Fail(error);
    Steinberg::PClassInfo2 processorClass;
    if (!bundle.FindClass("Audio Module Class", processorClass))
        return Fail("the bundle has no audio module class");
    {
        HostedPlugin plugin;
        if (!plugin.Create(bundle.GetFactory(), processorClass.cid, error))
            return Fail(error);
        Steinberg::IPtr<Steinberg::IPlugView> view =
            Steinberg::owned(plugin.GetController()->createView(Steinberg::Vst::ViewType::kEditor));
        if (!view)
            return Fail("the controller gives no editor view");
        if (scale > 0.0)
        {
            Steinberg::FUnknownPtr<Steinberg::IPlugViewContentScaleSupport> scaling(view);
            if (!scaling)
                return Fail("the view takes no content scale");
            scaling->setContentScaleFactor(static_cast<float>(scale));
        }
        EditorWindow window;
        if (!window.Open(view, error))
            return Fail(error);
        if (!window.WaitUntilShown(std::chrono::milliseconds(waitMs)))
            return Fail("the editor showed nothing within " + std::to_string(waitMs) + " ms");
        // The rest of the first frames.
        window.RunLoop().RunFor(std::chrono::milliseconds(200));
        int width = 0;
        int height = 0;
        window.GetWindowSize(width, height);
        std::cout << "editor: " << width << " x " << height << std::endl;
        const bool written = window.Screenshot(picturePath);
        window.Close();
        view = nullptr;
        plugin.Destroy();
        if (!written)
            return Fail("cannot write " + picturePath);
    }
    if (!bundle.Unload(error))
        return Fail(error);
    std::cout << picturePath << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--editor")
        return ShowEditor(argc - 2, argv + 2);
    if (argc < 3)
        return Fail("usage: Vst3HeadlessHost <bundle.vst3> <output.wav> [sample rate]");
    const std::string bundlePath = argv[1];
    const std::string wavPath = argv[2];
    const int sampleRate = argc > 3 ? std::atoi(argv[3]) : 48000;
    if (sampleRate < 8000 || sampleRate > 768000)
        return Fail("sample rate out of range");

    Vst3Bundle bundle;
    std::string error;
    if (!bundle.Load(bundlePath, error))
        return Fail(error);
    for (const Steinberg::PClassInfo2& info : bundle.ListClasses())
        std::cout << "class: " << info.name << " (" << info.category << ")" << std::endl;
    Steinberg::PClassInfo2 processorClass;
    if (!bundle.FindClass("Audio Module Class", processorClass))
        return Fail("the bundle has no audio module class");

    StereoBuffer audio;
    {
        HostedPlugin plugin;
        if (!plugin.Create(bundle.GetFactory(), processorClass.cid, error))
            return Fail(error);
        const int blockSize = 512;
        if (plugin.Setup(sampleRate, blockSize) != Steinberg::kResultOk ||
            plugin.SetActive(true) != Steinberg::kResultOk)
            return Fail("the plug-in refuses the processing set-up");
        plugin.SetProcessing(true);
        const int beat = sampleRate / 2;
        const std::vector<PhraseNote> phrase = {{57, 0, beat},
                                                {60, beat, beat},
                                                {64, 2 * beat, beat},
                                                {69, 3 * beat, 4 * beat}};
        if (!RenderPhrase(plugin, blockSize, 8 * beat, phrase, audio))
            return Fail("a process call failed");
        plugin.Destroy();
    }
    if (!WriteWavFile(wavPath, audio, sampleRate))
        return Fail("cannot write " + wavPath);
    if (!bundle.Unload(error))
        return Fail(error);
    std::cout << wavPath << std::endl;
    return 0;
}
