// One drag step of each envelope and note-curve editor at 800 x 400 pixels, and the paint after
// it at scale 2 (a 1600 x 800 image): the parameter writes, the editor's refresh and, for the
// note curve, its 384-byte GUI data and 512-byte table from 32 points; the full paint, and the
// paint of the region the step asks to repaint (what a host paints). Budget: a repaint under
// 2 ms.
//
//   build/bin/widgets_bench --benchmark_filter='Editor.*Drag'

#include "bench/JuceBench.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/widgets/support/EditorDragFixtures.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace TarnixTest;

void InitialiseUi()
{
    Meridane::Bench::InitialiseJuceOnce();
    Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
        BuildResourcesFolder());
}

void BM_EditorDragStep(benchmark::State& state)
{
    InitialiseUi();
    const int editor = static_cast<int>(state.range(0));
    std::unique_ptr<EditorDragFixture> bench = MakeEditorDragFixture(editor);
    float offset = 0.0f;
    for (auto _ : state)
    {
        offset = offset > 20.0f ? -20.0f : offset + 1.0f;
        DragBy(*bench, {offset, offset});
    }
    state.SetLabel(kDragFixtureNames[editor]);
    bench->mTarget->mouseUp(MouseEventAt(*bench->mTarget, bench->mFrom, {}, bench->mFrom));
}
BENCHMARK(BM_EditorDragStep)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_EditorPaintAfterDrag(benchmark::State& state)
{
    InitialiseUi();
    const int editor = static_cast<int>(state.range(0));
    std::unique_ptr<EditorDragFixture> bench = MakeEditorDragFixture(editor);
    DragBy(*bench, {10.0f, 10.0f});
    juce::Image image = Canvas(1600, 800);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        bench->mEditor->paintEntireComponent(g, false);
    }
    state.SetLabel(kDragFixtureNames[editor]);
    bench->mTarget->mouseUp(MouseEventAt(*bench->mTarget, bench->mFrom, {}, bench->mFrom));
}
BENCHMARK(BM_EditorPaintAfterDrag)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// What a host paints after the drag step: only the region the editor asked to repaint.
void BM_EditorRepaintAfterDrag(benchmark::State& state)
{
    InitialiseUi();
    const int editor = static_cast<int>(state.range(0));
    std::unique_ptr<EditorDragFixture> bench = MakeEditorDragFixture(editor);
    RepaintRecorder& recorder = RecordRepaints(*bench);
    DragBy(*bench, {10.0f, 10.0f});
    const juce::RectangleList<int> asked = recorder.Asked();
    juce::Image image = Canvas(1600, 800);
    // Painted over the last picture, as the full paint is: the clear a window may do first is
    // left out of both.
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        g.reduceClipRegion(asked);
        bench->mEditor->paintEntireComponent(g, false);
    }
    // The share of the editor the asked region's bounds cover.
    state.counters["area"] = static_cast<double>(asked.getBounds().getWidth()) *
                             asked.getBounds().getHeight() / (800.0 * 400.0);
    state.SetLabel(kDragFixtureNames[editor]);
    bench->mTarget->mouseUp(MouseEventAt(*bench->mTarget, bench->mFrom, {}, bench->mFrom));
}
BENCHMARK(BM_EditorRepaintAfterDrag)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
