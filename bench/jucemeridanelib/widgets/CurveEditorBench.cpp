// The curve editor of the motion recorder at its heaviest: a curve of 512 samples and 32 voices
// of remanence 16 long, 800 x 300 pixels painted at scale 2 (a 1600 x 600 image). One edit is
// a whole stroke of a tool (press, four drag events, release: the commit, its undo entry and the
// refresh, which marks the paths for the next paint); the tools take turns. The paint rebuilds
// the paths first. Reported: microseconds per edit, per whole paint after an edit and per paint
// of the region the edit asked to repaint (what a host paints; budget: under 2 ms), and the
// bytes the undo and redo histories hold at their cap.
//
//   build/bin/widgets_bench --benchmark_filter=CurveEditor

#include "bench/JuceBench.h"
#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/widgets/support/EditorDragFixtures.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/editors/CurveEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using namespace TarnixTest;
using namespace Meridane::JuceMeridaneLib;

constexpr int kSamples = 512;
constexpr int kTrail = 16;
constexpr int kWidth = 800;
constexpr int kHeight = 300;

void InitialiseUi()
{
    Meridane::Bench::InitialiseJuceOnce();
    Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
        BuildResourcesFolder());
}

template <typename T>
std::vector<char> Bytes(const std::vector<T>& values)
{
    std::vector<char> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

struct Bench
{
    Bench()
    {
        std::vector<float> curve(kSamples);
        for (int i = 0; i < kSamples; ++i)
            curve[static_cast<std::size_t>(i)] = 0.8f * std::sin(static_cast<float>(i) * 0.05f);
        // Each voice's newest position first, then its trail behind it.
        std::vector<float> remanence;
        for (int voice = 0; voice < CurveSmallView::kRemanenceRows; ++voice)
            for (int age = 0; age < kTrail; ++age)
                remanence.push_back(static_cast<float>((voice * 16 + kSamples - age) % kSamples));
        mModel.AddData(1, "Curve", Bytes(curve));
        mModel.AddData(2, "Remanence", Bytes(remanence));
        mModel.AddDiscrete(3, "Quantization", 8, 0);
        mEditor =
            std::make_unique<CurveEditor>("Curve",
                                          std::vector<std::pair<ParamId, std::string>>{
                                              {1, "Curve"}, {2, "Remanence"}, {3, "Quantization"}},
                                          juce::Colour(0xFFB39DFFu), 0.3f, 1.0f, &mModel);
        mEditor->setSize(kWidth, kHeight);
        mEditor->UpdateAfterChildrenLoading();
        mEditor->UpdateViewFromModel(1);
        mEditor->UpdateViewFromModel(2);
    }

    // One stroke of the next tool (pencil, line, exponential, sine, noise, square, eraser)
    // across a part of the curve that moves with each edit.
    void Edit()
    {
        const int tool = mEdits % 7 == 6 ? CurveEditor::kEraser : mEdits % 7;
        mEditor->CallSlot<void(int)>("SetActive", tool);
        const float left = static_cast<float>((mEdits * 37) % (kWidth - 300));
        const float top = static_cast<float>(40 + (mEdits * 53) % (kHeight - 80));
        const juce::Point<float> from{left, top};
        mEditor->mouseDown(MouseEventAt(*mEditor, from, kLeftButton));
        for (int step = 1; step <= 4; ++step)
        {
            const juce::Point<float> at{left + 60.0f * static_cast<float>(step),
                                        top + (step % 2 == 0 ? 30.0f : -30.0f)};
            mEditor->mouseDrag(MouseEventAt(*mEditor, at, kLeftButton, from));
        }
        mEditor->mouseUp(MouseEventAt(*mEditor, {left + 240.0f, top}, {}, from));
        ++mEdits;
    }

    std::size_t HistoryBytes() const
    {
        std::size_t bytes = 0;
        for (const auto* history : {&mEditor->GetUndoHistory(), &mEditor->GetRedoHistory()})
            for (const std::vector<float>& curve : *history)
                bytes += curve.capacity() * sizeof(float);
        return bytes;
    }

    FakeParameterModel mModel;
    std::unique_ptr<CurveEditor> mEditor;
    int mEdits = 0;
};

void BM_CurveEditorEdit(benchmark::State& state)
{
    InitialiseUi();
    Bench bench;
    for (auto _ : state)
        bench.Edit();
    state.counters["undo_entries"] = static_cast<double>(bench.mEditor->GetUndoHistory().size());
    state.counters["history_bytes"] = static_cast<double>(bench.HistoryBytes());
}
BENCHMARK(BM_CurveEditorEdit)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_CurveEditorPaintAfterEdit(benchmark::State& state)
{
    InitialiseUi();
    Bench bench;
    juce::Image image = Canvas(2 * kWidth, 2 * kHeight);
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.Edit();
        state.ResumeTiming();
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        bench.mEditor->paintEntireComponent(g, false);
    }
}
BENCHMARK(BM_CurveEditorPaintAfterEdit)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// What a host paints after an edit: only the region the editor asked to repaint.
void BM_CurveEditorRepaintAfterEdit(benchmark::State& state)
{
    InitialiseUi();
    Bench bench;
    bench.mEditor->setVisible(true);
    auto* recorder = new RepaintRecorder(*bench.mEditor);
    bench.mEditor->setCachedComponentImage(recorder);
    juce::Image image = Canvas(2 * kWidth, 2 * kHeight);
    double area = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        recorder->Start();
        bench.Edit();
        const juce::RectangleList<int> asked = recorder->Asked();
        area += static_cast<double>(asked.getBounds().getWidth()) * asked.getBounds().getHeight();
        state.ResumeTiming();
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        g.reduceClipRegion(asked);
        bench.mEditor->paintEntireComponent(g, false);
    }
    // The mean share of the editor the asked region's bounds cover.
    state.counters["area"] = area / static_cast<double>(state.iterations()) / (kWidth * kHeight);
}
BENCHMARK(BM_CurveEditorRepaintAfterEdit)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
