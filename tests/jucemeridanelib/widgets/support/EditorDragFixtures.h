#pragma once
// The six envelope and note-curve editors at 800 x 400 pixels, each in a state with a drag
// pressed, for the paint benchmark and the repaint tests: the same editors, the same drag.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/editors/ADSREnvelope.h"
#include "jucemeridanelib/widgets/editors/EnvelopeEditor.h"
#include "jucemeridanelib/widgets/editors/EnvelopeMixer.h"
#include "jucemeridanelib/widgets/editors/ModulationCurve.h"
#include "jucemeridanelib/widgets/editors/MultiPointEnvelopEditor.h"
#include "jucemeridanelib/widgets/editors/NoteCurveEditor.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TarnixTest {

using namespace Meridane::JuceMeridaneLib;

inline std::vector<ParamId> Range(ParamId first, int count)
{
    std::vector<ParamId> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(first + static_cast<ParamId>(i));
    return ids;
}

inline void AddValues(FakeParameterModel& model, const std::vector<ParamId>& ids, float value)
{
    for (ParamId id : ids)
        model.AddContinuous(id, "P", value);
}

// An editor at 800 x 400 with the press of a drag done on `mTarget` (the editor or one of its
// children) at `mFrom`.
struct EditorDragFixture
{
    FakeParameterModel mModel;
    std::unique_ptr<DeclarativeUI::SmartComponent> mEditor;
    juce::Component* mTarget = nullptr;
    juce::Point<float> mFrom;
};

inline std::unique_ptr<EditorDragFixture> MakeEditorDragFixture(int editor)
{
    auto bench = std::make_unique<EditorDragFixture>();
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
        // The gallery page's colours: the transparent defaults would paint nothing.
        attributes.mLineColour = juce::Colour(0xFFC0C0C0u);
        attributes.mHighlightLineColour = juce::Colour(0xFFFF8000u);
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

// The editors, by the index MakeEditorDragFixture takes.
constexpr int kNbDragFixtures = 6;
inline const char* const kDragFixtureNames[kNbDragFixtures] = {
    "ADSREnvelope",  "MultiPointEnvelopEditor", "EnvelopeEditor",
    "EnvelopeMixer", "NoteCurveEditor",         "ModulationCurve"};

// Drags the fixture's target to mFrom + offset (the press is done).
inline void DragBy(EditorDragFixture& fixture, juce::Point<float> offset)
{
    fixture.mTarget->mouseDrag(
        MouseEventAt(*fixture.mTarget, fixture.mFrom + offset, kLeftButton, fixture.mFrom));
}

// Records the areas a component asks to repaint, its children's included: JUCE hands each
// request to the component's cached image, as it would then hand it to the window. A component
// that is not on screen asks nothing when its children move: the recorder adds, as a window
// would have been asked, where each child that moved or showed or hid was and is.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder(juce::Component& component) : mComponent(component) {}

    // Forgets what was asked, and notes where the children are.
    void Start()
    {
        mAsked.clear();
        mChildren.clear();
        for (juce::Component* child : mComponent.getChildren())
            mChildren.push_back({child, child->getBounds(), child->isVisible()});
    }
    // What was asked since Start.
    juce::RectangleList<int> Asked() const
    {
        juce::RectangleList<int> asked = mAsked;
        for (const Child& child : mChildren)
        {
            const juce::Rectangle<int> now = child.mComponent->getBounds();
            const bool visible = child.mComponent->isVisible();
            if (now == child.mBounds && visible == child.mVisible)
                continue;
            if (child.mVisible)
                asked.add(child.mBounds);
            if (visible)
                asked.add(now);
        }
        asked.clipTo(mComponent.getLocalBounds());
        return asked;
    }

    void paint(juce::Graphics& g) override { mComponent.paintEntireComponent(g, false); }
    bool invalidateAll() override
    {
        mAsked.add(mComponent.getLocalBounds());
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        mAsked.add(area);
        return true;
    }
    void releaseResources() override {}

private:
    struct Child
    {
        juce::Component* mComponent;
        juce::Rectangle<int> mBounds;
        bool mVisible;
    };
    juce::Component& mComponent;
    juce::RectangleList<int> mAsked;
    std::vector<Child> mChildren;
};

// Shows the fixture's editor (a hidden component asks for nothing) and records what it asks to
// repaint from now on. The editor owns the recorder.
inline RepaintRecorder& RecordRepaints(EditorDragFixture& fixture)
{
    fixture.mEditor->setVisible(true);
    auto* recorder = new RepaintRecorder(*fixture.mEditor);
    fixture.mEditor->setCachedComponentImage(recorder);
    recorder->Start();
    return *recorder;
}

// Paints the component into `image` (at `scale`) within `area` only, as a window repaints a
// region: the region is cleared, then painted with it as the clip, from a fresh context's state
// (an opaque fill: pictures drawn without a colour set are drawn whole).
inline void PaintArea(juce::Component& component, juce::Image& image,
                      const juce::RectangleList<int>& area, float scale)
{
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    if (!g.reduceClipRegion(area))
        return;
    {
        // Through the Graphics, so that the saved state is really saved before the change.
        const juce::Graphics::ScopedSaveState clearing(g);
        g.setColour(juce::Colours::transparentBlack);
        g.getInternalContext().fillRect(component.getLocalBounds(), true);
    }
    component.paintEntireComponent(g, false);
}

}  // namespace TarnixTest
