// The UI's action nodes over the fake parameter model:
//  - a preset load that changes every slot of a 32-slot modulation matrix while a destination
//    panel shows one destination: the 96 host changes under the loading flag, the cache's
//    bookkeeping and the panel's one refresh at the load's end, per load (budget: under 1 ms);
//  - one signal through a "signal_dispatcher" to 8 targets.
//
//   build/bin/actions_bench

#include "bench/JuceBench.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/actions/ActionElements.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"
#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/modulations/ModulationElements.h"
#include "jucemeridanelib/modulations/ModulationsDestPanel.h"
#include "jucemeridanelib/widgets/WidgetElements.h"

#include "../../BenchFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

namespace MJL = Meridane::JuceMeridaneLib;
namespace DUI = Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::FakeParameterModel;
using TarnixTest::ParamId;

// The matrix takes three parameters per slot in a row: source, destination, amount. Slot s starts
// at kMatrix + 3 * s, so slot 0 has 100 to 102 and slot 31 has 193 to 195, 96 in all.
constexpr int kSlots = 32;
constexpr int kSources = 5;
constexpr int kDestinations = 8;
constexpr ParamId kMatrix = 100;

// Never destroyed: JUCE's shutdown at exit would run after its own statics are gone.
void InitialiseJuce()
{
    Meridane::Bench::InitialiseJuceOnce();
}

// A component with an int slot that counts its calls.
class Target : public DUI::SmartComponent
{
public:
    explicit Target(const std::string& name) : SmartComponent(name)
    {
        // The name "Int" is what the dispatcher skin's slot attribute refers to, and the signature
        // must agree with the void(int) signal sent through it.
        RegisterSlot<void(int)>("Int", DUI::e_void_int, [this](int value) { mSum += value; });
    }
    // Sum of the values received; a call with 0 leaves it as it is.
    long mSum = 0;
};

// A preset manager whose loading flag the benchmark sets around each load.
class LoadingPresets : public MJL::IPresetManager
{
public:
    // The flag is a plain bool: the benchmark sets it and makes the model changes on the same
    // thread.
    bool IsPresetLoading() override { return mLoading; }
    bool mLoading = false;
};

class BenchBuilder : public DUI::UIBuilder
{
public:
    // Elements are registered in the constructor, so they are known before BuildUI reads a skin.
    // The root, the model and the preset manager are only referred to and must outlive the
    // builder.
    BenchBuilder(DUI::SmartComponent* root, FakeParameterModel& model,
                 MJL::IPresetManager* presets = nullptr)
        : UIBuilder(presets, nullptr, root, 0), mModel(model)
    {
        MJL::AddStandardWidgetElements(*this);
        MJL::AddModulationElements(*this);
        MJL::AddActionNodeElements(*this);
        AddComponentElement("target", {[](Meridane::XmlNode*, const std::string& title,
                                          DUI::UIBuilder&) { return new Target(title); },
                                       false});
    }
    MJL::IParameterController* CreateParameterController(unsigned int paramId,
                                                         DUI::SmartComponent* component,
                                                         DUI::IViewControlled* binding) override
    {
        // Parameter bindings in a skin end up at the fake model, so a later SetFromHost on that
        // model can reach the components bound to it.
        return mModel.CreateParameterController(paramId, component, binding);
    }

private:
    FakeParameterModel& mModel;
};

// One skin built into a fresh root, torn down builder first.
struct Skin
{
    Skin(FakeParameterModel& model, const std::string& text, MJL::IPresetManager* presets = nullptr)
    {
        const std::string path = mFolder.Path() + "/skin.xml";
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before BuildUI opens the file.
        std::ofstream(path) << text;
        mRoot = std::make_unique<DUI::SmartComponent>("Root");
        mBuilder = std::make_unique<BenchBuilder>(mRoot.get(), model, presets);
        // Kept for the caller, who has to check it before looking up a component by title.
        mBuilt = mBuilder->BuildUI(path, "", false);
    }
    // The builder holds a pointer to the root, so it goes first.
    ~Skin()
    {
        mBuilder.reset();
        mRoot.reset();
    }
    Meridane::Bench::BenchFolder mFolder;
    std::unique_ptr<DUI::SmartComponent> mRoot;
    std::unique_ptr<BenchBuilder> mBuilder;
    bool mBuilt = false;
};

// Wraps the three parts into one skin. Any part may be empty; the components stand before the
// actions that refer to them by title.
std::string Description(const std::string& shared, const std::string& components,
                        const std::string& actions)
{
    return "<?xml version=\"1.0\"?>\n<rootnode>\n" + shared +
           "\n<components x=\"0\" y=\"0\" w=\"400\" h=\"300\">\n" + components +
           "\n</components>\n<actions>\n" + actions + "\n</actions>\n</rootnode>\n";
}

void BM_DestPanelRefreshAfterPresetLoad(benchmark::State& state)
{
    InitialiseJuce();
    FakeParameterModel model;
    LoadingPresets presets;
    for (int s = 0; s < kSlots; ++s)
    {
        const ParamId first = kMatrix + static_cast<ParamId>(3 * s);
        model.AddDiscrete(first, "Src", kSources);
        model.AddDiscrete(first + 1, "Dst", kDestinations);
        model.AddContinuous(first + 2, "Amount");
    }
    // Parameters for the panel's own rows to name in the skin. Their ids lie outside 100 to 195,
    // so the loads below never change them.
    model.AddDiscrete(90, "NoSource", kSources);
    model.AddContinuous(91, "NoAmount");
    std::string rows;
    // Ends the tag: each row's text leaves its element open, and this adds the bounds and the
    // closing slash.
    const std::string box = R"( x="0" y="0" w="10" h="10"/>)";
    // Four source and amount pairs, as many as nb-src-max allows. Their titles start with the
    // panel's title, "Mod", and are numbered from 1.
    for (int i = 1; i <= 4; ++i)
        rows += R"(<combobox title="Mod_Src)" + std::to_string(i) + R"(" param="90")" + box +
                R"(<knob title="Mod_Amount)" + std::to_string(i) + R"(" param="91")" + box;
    // The model and the presets are declared before the skin, so they are still alive when it is
    // torn down.
    Skin skin(model,
              Description(R"(<sharedcomponents><multimodulations><modulations param=")" +
                              std::to_string(kMatrix) + R"(" nb-slots=")" + std::to_string(kSlots) +
                              R"("/></multimodulations></sharedcomponents>)",
                          R"(<modulations-dest-panel title="Mod" nb-src-max="4" x="0" y="0"
                               w="100" h="100">)" +
                              rows + "</modulations-dest-panel>",
                          ""),
              &presets);
    if (!skin.mBuilt)
    {
        state.SkipWithError("the modulation skin did not build");
        return;
    }
    auto* panel = dynamic_cast<MJL::ModulationsDestPanel*>(skin.mBuilder->GetComponent("Mod"));
    // Selects the destination that the loop also gives to every third slot; the two 3s have to
    // stay equal.
    panel->CallSlot<void(int)>("ReloadFromDestIdx", 3);
    // Two presets that differ in every slot: every third slot on the shown destination.
    int preset = 0;
    for (auto _ : state)
    {
        // Alternates 1, 0, 1 and so on, so that no load repeats the values of the one before.
        preset = 1 - preset;
        // Up for all 96 changes and down before the timer callback, so that the panel's refresh
        // falls after the load.
        presets.mLoading = true;
        for (int s = 0; s < kSlots; ++s)
        {
            const ParamId first = kMatrix + static_cast<ParamId>(3 * s);
            // With preset 0, slot 4 gets source 4 and destination 4; with preset 1 it gets source
            // 0 and destination 5. The second remainder can give 3 as well, as for slot 11 under
            // preset 0, so the shown destination has 13 slots in preset 0 and 12 in preset 1, more
            // than the panel's four rows. Source and amount change in every slot at each load,
            // even where the destination stays.
            const int destination = (s + preset) % 3 == 0 ? 3 : (s + preset) % kDestinations;
            model.SetFromHost(first,
                              FakeParameterModel::ItemValue((s + preset) % kSources, kSources));
            model.SetFromHost(first + 1, FakeParameterModel::ItemValue(destination, kDestinations));
            model.SetFromHost(first + 2, preset == 0 ? 0.25f : 0.75f);
        }
        presets.mLoading = false;
        // Called by hand in place of the running timer, so the refresh is part of the measured
        // load.
        panel->timerCallback();
    }
    // Fixed text, to be changed together with kSlots.
    state.SetLabel("32 slots, 96 parameters per load");
}
BENCHMARK(BM_DestPanelRefreshAfterPresetLoad)->Unit(benchmark::kMicrosecond);

void BM_SignalDispatchToEightTargets(benchmark::State& state)
{
    InitialiseJuce();
    FakeParameterModel model;
    std::string targets;
    std::string children;
    for (int i = 0; i < 8; ++i)
    {
        // The same title names the component and the dispatcher's child entry, which is how a
        // child finds its target.
        const std::string title = "T" + std::to_string(i);
        targets += "<target title=\"" + title + R"(" x="0" y="0" w="10" h="10"/>)";
        children += "<target title=\"" + title + "\" slot=\"Int\"/>";
    }
    Skin skin(model,
              Description("", targets,
                          R"(<signal_dispatcher title="All" slot_transfered="SignalAllInt">)" +
                              children + "</signal_dispatcher>"));
    if (!skin.mBuilt)
    {
        state.SkipWithError("the dispatcher skin did not build");
        return;
    }
    // The dispatcher is an action node and not a component, so it is looked up among the listeners
    // and reached through its Slots base.
    auto* dispatcher = dynamic_cast<DUI::Slots*>(skin.mBuilder->GetComponentListener("All"));
    int value = 0;
    // The increment comes before the mask, so the values run 1, 2 up to 7, then 0. Eight signals
    // add 28 to each target that receives them.
    for (auto _ : state)
        dispatcher->CallSlot<void(int)>("SignalAllInt", ++value & 7);
    long sum = 0;
    // The unchecked cast holds because the skin above makes T0 to T7 with the "target" element.
    // Reading the sums gives the calls a result that is used.
    for (int i = 0; i < 8; ++i)
        sum += static_cast<Target*>(skin.mBuilder->GetComponent("T" + std::to_string(i)))->mSum;
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SignalDispatchToEightTargets)->Unit(benchmark::kMicrosecond);

}  // namespace
