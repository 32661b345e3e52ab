// Plays a short phrase through a VST3 bundle and writes it to a WAV file:
//
//   Vst3HeadlessHost <bundle.vst3> <output.wav> [sample rate]
//
// Loads the bundle as a Linux host does, lists its classes, creates the first audio module
// class with its controller, renders about four seconds (a rising arpeggio ending on A4) in
// 512-frame blocks, writes the WAV file, prints its path and unloads the bundle. Exit status 0
// on success, 1 with a message on standard error otherwise.
#include "AudioRender.h"
#include "Vst3Bundle.h"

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

}  // namespace

int main(int argc, char** argv)
{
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
