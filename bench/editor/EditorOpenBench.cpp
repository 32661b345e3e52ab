// Opening the product's editor in the headless host's window, as a host opens it: from
// createView through attached to the first frame of the skin on screen, at 1x and 2x.
// "First" opens start a new plug-in instance each time (the GUI is built, its pictures
// loaded); "later" opens reuse one instance, whose GUI outlives its views. The first opens
// report their first one apart ("first_ms"): the process's very first open (the 1x run's) also
// pays what a process does once (the fonts, the OpenGL driver's verdict).
//
// Needs an X display with room for the 2x editor (2560 x 1872), for example
//   xvfb-run -a -s "-screen 0 2880x2000x24" build/bin/editor_bench
// The user data folder is a temporary one, whose preferences choose the size.
#include "EditorHost.h"
#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include "../BenchFolder.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace TarnixTest;

namespace {

const std::string kBundle = TARNIX_PRODUCT_BUNDLE;

// One loaded bundle and a data folder for the whole run.
struct BenchHost
{
    BenchHost()
    {
        ::setenv("TARNIX_DATA_DIR", mData.Path().c_str(), 1);
        std::string error;
        mLoaded = mBundle.Load(kBundle, error) &&
                  mBundle.FindClass("Audio Module Class", mProcessorClass);
    }
    // The interface size the next instances start with (the preferences they read).
    void ChooseSize(int sizeIndex)
    {
        const std::filesystem::path folder =
            std::filesystem::path(mData.Path()) / "Meridane" / "Tarnix3" / "tmp";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "plugin.pref.xml", std::ios::trunc)
            << "<rootnode><param name=\"Size\" value=\"" << sizeIndex << "\"/></rootnode>\n";
    }
    // Preferences of `entries` entries that end at the size item `sizeIndex`: a quarter "Size"
    // entries of changing values, a quarter of another parameter, a quarter of names no
    // parameter has, a quarter of interface settings (a file that grew over years of use).
    void ChooseSizeAmong(int sizeIndex, int entries)
    {
        const std::filesystem::path folder =
            std::filesystem::path(mData.Path()) / "Meridane" / "Tarnix3" / "tmp";
        std::filesystem::create_directories(folder);
        std::ofstream file(folder / "plugin.pref.xml", std::ios::trunc);
        file << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n";
        for (int i = 0; i < entries; ++i)
        {
            switch (i % 4)
            {
            case 0:
                file << "\t<param name=\"Size\" value=\"" << (i / 4) % 2 << "\"/>\n";
                break;
            case 1:
                file << "\t<param name=\"VOLUME\" value=\"0." << i % 10 << "\"/>\n";
                break;
            case 2:
                file << "\t<param name=\"Old setting " << i << "\" value=\"0.5\"/>\n";
                break;
            default:
                file << "\t<gui name=\"Browser " << i << "\" value=\"1\"/>\n";
                break;
            }
        }
        file << "\t<param name=\"Size\" value=\"" << sizeIndex << "\"/>\n</rootnode>\n";
    }
    Meridane::Bench::BenchFolder mData;
    Vst3Bundle mBundle;
    Steinberg::PClassInfo2 mProcessorClass;
    bool mLoaded = false;
};

BenchHost& Host()
{
    static BenchHost host;
    return host;
}

// createView, attached, and the host's loop until the skin shows in the window's middle.
bool OpenEditor(HostedPlugin& plugin, EditorWindow& window,
                Steinberg::IPtr<Steinberg::IPlugView>& view)
{
    view = Steinberg::owned(plugin.GetController()->createView("editor"));
    std::string error;
    if (!view || !window.Open(view, error))
        return false;
    return window.WaitUntilShown(std::chrono::milliseconds(10000));
}

void CloseEditor(EditorWindow& window, Steinberg::IPtr<Steinberg::IPlugView>& view)
{
    window.Close();
    view = nullptr;
}

// One timed first open: a new instance (not timed), its editor opened (timed), then closed and
// the instance destroyed (not timed). False, with the benchmark's error set, when it failed.
bool TimeFirstOpen(benchmark::State& state, BenchHost& host, double* wallMs = nullptr)
{
    state.PauseTiming();
    HostedPlugin plugin;
    std::string error;
    if (!plugin.Create(host.mBundle.GetFactory(), host.mProcessorClass.cid, error))
    {
        state.SkipWithError(error.c_str());
        return false;
    }
    EditorWindow window;
    Steinberg::IPtr<Steinberg::IPlugView> view;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const bool shown = OpenEditor(plugin, window, view);
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    if (wallMs != nullptr)
        *wallMs = wall.count();
    CloseEditor(window, view);
    plugin.Destroy();
    state.ResumeTiming();
    if (!shown)
        state.SkipWithError("the editor did not show");
    return shown;
}

void BM_FirstEditorOpen(benchmark::State& state)
{
    BenchHost& host = Host();
    if (!host.mLoaded)
    {
        state.SkipWithError("the product bundle does not load");
        return;
    }
    host.ChooseSize(static_cast<int>(state.range(0)));
    double firstMs = 0.0;
    for (auto _ : state)
    {
        double wallMs = 0.0;
        if (!TimeFirstOpen(state, host, &wallMs))
            return;
        if (firstMs == 0.0)
            firstMs = wallMs;
    }
    state.counters["first_ms"] = firstMs;
}

void BM_LaterEditorOpen(benchmark::State& state)
{
    BenchHost& host = Host();
    if (!host.mLoaded)
    {
        state.SkipWithError("the product bundle does not load");
        return;
    }
    host.ChooseSize(static_cast<int>(state.range(0)));
    HostedPlugin plugin;
    std::string error;
    if (!plugin.Create(host.mBundle.GetFactory(), host.mProcessorClass.cid, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        EditorWindow window;
        Steinberg::IPtr<Steinberg::IPlugView> view;
        OpenEditor(plugin, window, view);
        CloseEditor(window, view);
    }
    for (auto _ : state)
    {
        EditorWindow window;
        Steinberg::IPtr<Steinberg::IPlugView> view;
        const bool shown = OpenEditor(plugin, window, view);
        state.PauseTiming();
        CloseEditor(window, view);
        state.ResumeTiming();
        if (!shown)
        {
            state.SkipWithError("the editor did not show");
            return;
        }
    }
}

// A first open whose preferences file holds many entries (argument: how many), at 1x.
void BM_FirstEditorOpenWithPreferences(benchmark::State& state)
{
    BenchHost& host = Host();
    if (!host.mLoaded)
    {
        state.SkipWithError("the product bundle does not load");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        host.ChooseSizeAmong(0, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        if (!TimeFirstOpen(state, host))
            return;
    }
}

// Argument: the size's item (0 "1x", 1 "2x").
BENCHMARK(BM_FirstEditorOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LaterEditorOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstEditorOpenWithPreferences)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
