// Cost of building an editor from its description: a synthetic skin of about 2000 components
// (20 panels, each with an array of 50 rows and 48 stacked labels), 300 constants, 20 arrays
// and 100 connections, built under a fresh root and torn down again (builder first).

#include "bench/JuceBench.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;

namespace {

// The label count follows from these: 20 panels x (1 panel + 50 rows + 48 labels) = 1980.
constexpr int kPanels = 20;
constexpr int kRowsPerArray = 50;
constexpr int kLabelsPerPanel = 48;
// With the 50 texts and one alias per panel this makes 230 + 50 + 20 = 300 constants.
constexpr int kNumberConstants = 230;
constexpr int kTextConstants = 50;
// Spread evenly this is 100 / 20 = 5 connections per panel. The quotient must not exceed
// kRowsPerArray, or a connection would name a row that no array creates.
constexpr int kConnects = 100;

// Never destroyed: JUCE's shutdown at exit would run after its own statics are gone.
void InitialiseJuce()
{
    Meridane::Bench::InitialiseJuceOnce();
}

class BenchBuilder : public UIBuilder
{
public:
    explicit BenchBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    IParameterController* CreateParameterController(unsigned int, SmartComponent*,
                                                    IViewControlled*) override
    {
        // The synthetic skin binds no parameters, so there is no controller to supply.
        return nullptr;
    }
};

// Pads to three digits, so ("C_", 7) gives "C_007". Up to 999 the names have equal length and none
// is the beginning of another, as "$A1" would be of "$A10".
std::string Numbered(const char* prefix, int i)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%s%03d", prefix, i);
    return text;
}

std::string SyntheticSkin()
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\"?>\n<rootnode>\n<constants>\n";
    // Values cycle through 0 to 6, so C_001, C_002 and C_003, which the layout expressions below
    // use, are 1, 2 and 3.
    for (int i = 0; i < kNumberConstants; ++i)
        xml << "  <double name=\"" << Numbered("C_", i) << "\" value=\"" << (i % 7) << "\"/>\n";
    for (int i = 0; i < kTextConstants; ++i)
        xml << "  <string name=\"" << Numbered("S_", i) << "\" value=\"text" << i << "\"/>\n";
    for (int i = 0; i < kPanels; ++i)
        xml << "  <string name=\"" << Numbered("$A", i) << "\" value=\"\"/>\n";
    xml << "</constants>\n<predefined-styles>\n"
           "  <predefined-style title=\"row\" h=\"8\" bg-color=\"FF203040\" text=\"S_001\"/>\n"
           "</predefined-styles>\n<components x=\"0\" y=\"0\" w=\"4000\" h=\"4000\">\n";
    // Panels sit in a grid of five columns: panel 7 lands at x 1600, y 1000. Terms such as
    // "+C_001*0" add zero, so they cost an expression evaluation without moving anything.
    for (int p = 0; p < kPanels; ++p)
    {
        const std::string alias = Numbered("$A", p);
        xml << "  <label title=\"Panel_" << p << "\" x=\"" << (p % 5) * 800 << "+C_001*0\" y=\""
            << (p / 5) * 1000 << "\" w=\"780\" h=\"980\">\n"
            << "    <array title=\"rows" << p << "\">\n"
            << "      <replace src=\"" << alias << "\" from=\"0\" to=\"" << kRowsPerArray - 1
            << "\"/>\n"
            << "      <components><label title=\"Row_" << p << "_" << alias
            << "\" predefined-style=\"row\" x=\"2+C_002\""
            << " y=\"" << alias << "*9\" w=\"PW/2-C_003\"/></components>\n"
            << "    </array>\n";
        // The constant index wraps at 230: panel 4, label 40 gives 232 and so uses C_002. The last
        // label ends at 47 * 20 + 18 = 958, inside the panel's height of 980.
        for (int l = 0; l < kLabelsPerPanel; ++l)
            xml << "    <label title=\"Label_" << p << "_" << l << "\" x=\"PW/2+"
                << Numbered("C_", (p * kLabelsPerPanel + l) % kNumberConstants) << "*0\" y=\""
                << l * 20 << "\" w=\"FILL-2\" h=\"18\" tooltip=\"S_002\"/>\n";
        xml << "  </label>\n";
    }
    xml << "</components>\n<actions>\n";
    for (int c = 0; c < kConnects; ++c)
    {
        // Connection 45 goes from Row_5_2 to Panel_5. The row number is written without padding
        // and has to match the title the array's replacement produces.
        const int panel = c % kPanels;
        xml << "  <connect title=\"c" << c << "\" src=\"Row_" << panel << "_" << (c / kPanels)
            << "\" signal=\"MouseDownVoid\""
            << " dest=\"Panel_" << panel << "\" slot=\"OpenComponentVoid\"/>\n";
    }
    xml << "</actions>\n</rootnode>\n";
    return xml.str();
}

void BuildSyntheticSkin(benchmark::State& state)
{
    InitialiseJuce();
    // The process id keeps benchmark processes running at the same time from sharing a file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tarnix-bench-skin-" + std::to_string(::getpid()) + ".xml"))
                                 .string();
    // The temporary stream closes at the end of this statement, so the whole skin is on disk
    // before a builder reads it.
    std::ofstream(path) << SyntheticSkin();
    std::size_t components = 0;
    // The first build of the process also pays for fonts, colours and the look and feel.
    static double firstBuildMs = -1.0;
    // The library may call this function several times to settle on an iteration count. The static
    // keeps the first measurement, and the negative start value marks that none has been taken.
    if (firstBuildMs < 0.0)
    {
        const auto start = std::chrono::steady_clock::now();
        SmartComponent root("Root");
        // The temporary builder is destroyed within this statement, so its teardown is included in
        // the time, while the root's falls after the clock is read.
        BenchBuilder(&root).BuildUI(path, "", false);
        firstBuildMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    for (auto _ : state)
    {
        auto root = std::make_unique<SmartComponent>("Root");
        auto builder = std::make_unique<BenchBuilder>(root.get());
        if (!builder->BuildUI(path, "", false))
        {
            // After the break the builder still goes before the root, by reverse order of
            // declaration, and the file is still removed below.
            state.SkipWithError("the synthetic skin did not build");
            break;
        }
        // Has to be read while the builder exists.
        components = builder->GetComponents().size();
        // The builder was given a raw pointer to the root, so it is destroyed first. Both
        // teardowns are part of the timed iteration.
        builder.reset();
        root.reset();
    }
    state.counters["components"] = static_cast<double>(components);
    state.counters["first_build_ms"] = firstBuildMs;
    std::remove(path.c_str());
}
BENCHMARK(BuildSyntheticSkin)->Unit(benchmark::kMillisecond);

}  // namespace
