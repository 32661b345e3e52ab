// One frame of the 3D wave display at 600 x 400 (50 strips of 24 values) through a real OpenGL
// context, with the read-back that waits for it: Mesa's software renderer under a virtual
// display. Skipped without a display.
//
//   xvfb-run -a build/bin/widgets_bench --benchmark_filter=ThreeDWave

#include "bench/JuceBench.h"
#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"

#include "jucemeridanelib/widgets/straven/AdditiveTestSupport.h"
#include "jucemeridanelib/widgets/straven/ThreeDWaveDisplay.h"

#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>

namespace {

// A bare virtual display refuses the window-manager properties JUCE sets; the default handler
// would end the process.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

using namespace TarnixTest;
using namespace TarnixTest::Additive;
using Meridane::JuceMeridaneLib::ThreeDWaveDisplay;

void BM_ThreeDWaveDisplayFrame(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no display");
        return;
    }
    XSetErrorHandler(IgnoreXError);
    Meridane::Bench::InitialiseJuceOnce();
    FakeParameterModel model;
    AddSliceParameters(model, {{0.0f, 0.0f}});
    const float view[] = {0.75f, 0.8f, 0.75f, 0.75f, 0.5f, 0.7f};
    for (ParamId id = 10; id <= 15; ++id)
        model.AddContinuous(id, "View", view[id - 10]);
    model.AddData(20, "Play", std::vector<char>(288, 0));
    for (int s = 0; s < 51; ++s)
    {
        std::vector<float> values(24);
        for (int k = 0; k < 24; ++k)
            values[static_cast<std::size_t>(k)] =
                0.2f + 0.1f * std::sin(0.3f * static_cast<float>(k) + 0.2f * static_cast<float>(s));
        model.mParams[BlockId(1, s)].mData = Block(s, 1.0f, values);
    }
    auto display =
        std::make_unique<ThreeDWaveDisplay>("Waves", &model,
                                            ThreeDWaveDisplay::ExpandParamIds(
                                                {10, 11, 12, 13, 14, 15, kFrame, 20, kBlocks}));
    display->setSize(600, 400);
    display->UpdateAfterChildrenLoading();
    juce::Component window;
    window.setSize(600, 400);
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);
    juce::OpenGLContext context;
    context.setComponentPaintingEnabled(false);
    context.attachTo(window);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    std::vector<juce::uint8> pixels(600 * 400 * 4);
    for (auto _ : state)
    {
        context.executeOnGLThread(
            [&](juce::OpenGLContext&) {
                using namespace juce::gl;
                glViewport(0, 0, 600, 400);
                display->RenderOpenGL();
                glReadPixels(0, 0, 600, 400, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            },
            true);
        benchmark::DoNotOptimize(pixels.data());
    }
    context.detach();
    window.removeFromDesktop();
}
BENCHMARK(BM_ThreeDWaveDisplayFrame)->Unit(benchmark::kMillisecond);

}  // namespace
