// One drag step of each envelope and note-curve editor at 800 x 400 pixels, and the paint after
// it at scale 2 (a 1600 x 800 image): the parameter writes, the editor's refresh and, for the
// note curve, its 384-byte GUI data and 512-byte table from 32 points. Budget: a paint under
// 2 ms.
//
//   build/bin/widgets_bench --benchmark_filter=EditorDrag

#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/ADSREnvelope.h"
#include "jucemeridanelib/widgets/EnvelopeEditor.h"
#include "jucemeridanelib/widgets/EnvelopeMixer.h"
#include "jucemeridanelib/widgets/ModulationCurve.h"
#include "jucemeridanelib/widgets/MultiPointEnvelopEditor.h"
#include "jucemeridanelib/widgets/NoteCurveEditor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace TarnixTest;
using namespace Meridane::JuceMeridaneLib;

void InitialiseUi()
{
    static juce::ScopedJuceInitialiser_GUI* const juce = new juce::ScopedJuceInitialiser_GUI();
    (void)juce;
    Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
        BuildResourcesFolder());
}

std::vector<ParamId> Range(ParamId first, int count)
{
    std::vector<ParamId> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(first + static_cast<ParamId>(i));
    return ids;
}

void AddValues(FakeParameterModel& model, const std::vector<ParamId>& ids, float value)
{
    for (ParamId id : ids)
        model.AddContinuous(id, "P", value);
}

// An editor at 800 x 400 with the press of a drag done; `step` drags it to an offset.
struct Bench
{
    FakeParameterModel mModel;
    std::unique_ptr<DeclarativeUI::SmartComponent> mEditor;
    juce::Component* mTarget = nullptr;
    juce::Point<float> mFrom;
};

std::unique_ptr<Bench> MakeBench(int editor)
{
    auto bench = std::make_unique<Bench>();
    FakeParameterModel& model = bench->mModel;
    switch (editor)
    {
    case 0:
    {
        const std::vector<ParamId> ids = Range(1, 5);
        AddValues(model, ids, 0.5f);
        auto adsr =
            std::make_unique<ADSREnvelope>("Adsr", &model, ids,
                                           std::vector<std::string>{"attack", "peak", "decay",
                                                                    "sustain", "release"});
        adsr->setSize(800, 400);
        adsr->UpdateAfterChildrenLoading();
        adsr->SetStatus(3);
        bench->mTarget = &adsr->GetPoint(3);
        bench->mFrom = {64.0f, 64.0f};
        bench->mEditor = std::move(adsr);
        break;
    }
    case 1:
    {
        std::vector<ParamId> ids;
        for (int i = 0; i < 8; ++i)
        {
            std::vector<char> bytes(8);
            const float xy[2] = {static_cast<float>(i) / 7.0f, i % 2 == 0 ? 0.2f : 0.8f};
            for (int k = 0; k < 2; ++k)
            {
                std::uint32_t bits = 0;
                std::memcpy(&bits, &xy[k], 4);
                for (int b = 0; b < 4; ++b)
                    bytes[static_cast<std::size_t>(4 * k + b)] = static_cast<char>(bits >> (8 * b));
            }
            model.AddData(static_cast<ParamId>(10 + i), "Point", bytes);
            ids.push_back(static_cast<ParamId>(10 + i));
        }
        for (int i = 0; i < 7; ++i)
        {
            model.AddContinuous(static_cast<ParamId>(20 + i), "Tension", 2.0f);
            ids.push_back(static_cast<ParamId>(20 + i));
        }
        model.AddContinuous(30, "Last", 1.0f);
        model.AddContinuous(40, "Run", 0.0f);
        ids.push_back(30);
        ids.push_back(40);
        auto mpe = std::make_unique<MultiPointEnvelopEditor>("Mpe", &model, ids, 8, 40, 30,
                                                             MultiPointEnvelopEditor::Settings{});
        mpe->setSize(800, 400);
        mpe->UpdateAfterChildrenLoading();
        bench->mTarget = &mpe->GetSegment(2);
        bench->mFrom = {11.0f, 17.0f};
        bench->mEditor = std::move(mpe);
        break;
    }
    case 2:
    {
        const std::vector<ParamId> ids = Range(1, 11);
        AddValues(model, ids, 0.5f);
        model.mParams[11].mValue = 0.0f;
        auto env =
            std::make_unique<EnvelopeEditor>("Env", EnvelopeEditor::Attributes{}, &model, ids);
        env->setSize(800, 400);
        env->ResizeChildren();
        bench->mFrom = env->ModelToPixel(env->GetPoint(3)).toFloat();
        bench->mTarget = env.get();
        bench->mEditor = std::move(env);
        break;
    }
    case 3:
    {
        const std::vector<ParamId> ids = Range(1, 14);
        AddValues(model, ids, 0.5f);
        EnvelopeMixer::Attributes attributes;
        attributes.mComputeCoeff = true;
        auto mix = std::make_unique<EnvelopeMixer>("Mix", attributes, &model, ids);
        mix->setSize(800, 400);
        bench->mFrom = mix->ModelToPixel(mix->GetPoint(1)).toFloat();
        bench->mTarget = mix.get();
        bench->mEditor = std::move(mix);
        break;
    }
    case 4:
    {
        std::vector<ParamId> ids = Range(1000, 128);
        AddValues(model, ids, 0.0f);
        model.AddData(2000, "Gui");
        model.AddData(2001, "Curve");
        ids.push_back(2000);
        ids.push_back(2001);
        auto notes =
            std::make_unique<NoteCurveEditor>("Notes", &model, ids, juce::Colour(0xFF40C0FFu),
                                              juce::Colour(0xFF606060u));
        notes->setSize(800, 400);
        notes->UpdateAfterChildrenLoading();
        for (int i = 1; i <= 30; ++i)
            notes->AddPoint(static_cast<float>(i) / 31.0f, i % 2 == 0 ? 0.3f : 0.7f, true, 1.5f);
        bench->mTarget = &notes->GetPoint(15);
        bench->mFrom = {30.0f, 30.0f};
        bench->mEditor = std::move(notes);
        break;
    }
    default:
    {
        const std::vector<ParamId> ids = Range(1, 4);
        AddValues(model, ids, 0.5f);
        // The gallery page's colours: a transparent default would paint nothing.
        ModulationCurve::Colours colours;
        colours.mLine = juce::Colour(0xFFE060E0u);
        colours.mArrow = juce::Colour(0xFF808890u);
        colours.mBackground = juce::Colour(0xFF181C22u);
        auto mod = std::make_unique<ModulationCurve>("Mod", colours, &model, ids);
        mod->setSize(800, 400);
        bench->mFrom = mod->ModelToPixel(mod->GetPoint(2)).toFloat();
        bench->mTarget = mod.get();
        bench->mEditor = std::move(mod);
        break;
    }
    }
    bench->mTarget->mouseDown(MouseEventAt(*bench->mTarget, bench->mFrom, kLeftButton));
    return bench;
}

const char* const kNames[] = {"ADSREnvelope",  "MultiPointEnvelopEditor", "EnvelopeEditor",
                              "EnvelopeMixer", "NoteCurveEditor",         "ModulationCurve"};

void BM_EditorDragStep(benchmark::State& state)
{
    InitialiseUi();
    const int editor = static_cast<int>(state.range(0));
    std::unique_ptr<Bench> bench = MakeBench(editor);
    float offset = 0.0f;
    for (auto _ : state)
    {
        offset = offset > 20.0f ? -20.0f : offset + 1.0f;
        bench->mTarget->mouseDrag(MouseEventAt(*bench->mTarget,
                                               bench->mFrom + juce::Point<float>(offset, offset),
                                               kLeftButton, bench->mFrom));
    }
    state.SetLabel(kNames[editor]);
    bench->mTarget->mouseUp(MouseEventAt(*bench->mTarget, bench->mFrom, {}, bench->mFrom));
}
BENCHMARK(BM_EditorDragStep)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_EditorPaintAfterDrag(benchmark::State& state)
{
    InitialiseUi();
    const int editor = static_cast<int>(state.range(0));
    std::unique_ptr<Bench> bench = MakeBench(editor);
    bench->mTarget->mouseDrag(MouseEventAt(*bench->mTarget,
                                           bench->mFrom + juce::Point<float>(10.0f, 10.0f),
                                           kLeftButton, bench->mFrom));
    juce::Image image = Canvas(1600, 800);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        bench->mEditor->paintEntireComponent(g, false);
    }
    state.SetLabel(kNames[editor]);
    bench->mTarget->mouseUp(MouseEventAt(*bench->mTarget, bench->mFrom, {}, bench->mFrom));
}
BENCHMARK(BM_EditorPaintAfterDrag)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
