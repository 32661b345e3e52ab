// Writing and reading the archive of a full product preset: every parameter of the product's
// contents description (resources/Tarnix3.xml) that presets store, for three slots (slot n's
// names prefixed "_Slot<n>_"), data parameters as texts of their full size, two slot children.
// This is what a preset save, a preset load and each VST3 state save and restore cost.

#include "jucemeridanelib/Preset/PresetData.h"

#include "basictools/xml/XmlTools.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;

namespace {

// Slot 0 keeps the plain parameter names and the slots above it get prefixed ones, so each stored
// parameter yields three entries.
constexpr int kSlots = 3;

// An absent attribute and an empty one both come back as an empty string, which the callers below
// treat as "not given".
std::string Attribute(const XmlNode& node, const char* name)
{
    const XmlAttribute* attribute = node.first_attribute(name);
    return attribute != nullptr ? AttributeValue(*attribute) : std::string();
}

// False when the description cannot be read.
bool BuildFullPreset(PresetData& outPreset)
{
    const char* root = std::getenv("TARNIX_SOURCE_DIR");
    // The environment variable wins over the path compiled in, so the benchmark can run against
    // another source tree without a rebuild.
    const std::string path =
        std::string(root != nullptr ? root : TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml";
    XmlDocument document;
    std::string buffer;
    const XmlNode* contents = LoadXmlRootNode(path, document, buffer);
    if (contents == nullptr)
        return false;
    unsigned seed = 1;
    for (const char* group : {"vst", "internal"})
    {
        const XmlNode* list = contents->first_node(group);
        // A missing group gives a null list and the loop body never runs, so one absent group does
        // not fail the build.
        for (const XmlNode* param = list != nullptr ? list->first_node("param") : nullptr;
             param != nullptr; param = param->next_sibling("param"))
        {
            // Only an exact "0" excludes a parameter; one without the attribute is kept.
            if (Attribute(*param, "savedinpreset") == "0")
                continue;
            const std::string name = Attribute(*param, "name");
            const std::string dataSize = Attribute(*param, "datasize");
            for (int slot = 0; slot < kSlots; ++slot)
            {
                const std::string key =
                    slot == 0 ? name : "_Slot" + std::to_string(slot) + "_" + name;
                // The unsigned arithmetic wraps, and the fixed start seed makes every run archive
                // the same values. The top 24 bits divided by 2^24 give a float in [0, 1) without
                // rounding: the first step from seed 1 gives 1015568748, shifted to 3967065, so
                // about 0.236.
                seed = seed * 1664525u + 1013904223u;
                // A datasize marks a text parameter: "16" gives sixteen 'A' for slot 0, sixteen
                // 'B' for slot 1 and sixteen 'C' for slot 2.
                if (dataSize.empty())
                    outPreset.values[key] = static_cast<float>(seed >> 8) / 16777216.0f;
                else
                    outPreset.dataParams[key] =
                        std::string(static_cast<std::size_t>(std::atoi(dataSize.c_str())),
                                    static_cast<char>('A' + slot));
            }
        }
    }
    outPreset.id.name = "Full";
    outPreset.id.pack = "Bench";
    outPreset.id.instrument = 1;
    outPreset.id.mode = PresetDataId::kModeMulti;
    outPreset.id.characteristics = {"Dark", "Long"};
    outPreset.slotChildren.resize(2);
    outPreset.slotChildLists.resize(2);
    return true;
}

const PresetData& FullPreset()
{
    // Built once, on the first call, and shared by all the benchmarks. If the description cannot
    // be read, the preset stays empty, which the benchmarks detect by its empty values.
    static PresetData preset;
    static const bool built = BuildFullPreset(preset);
    (void)built;
    return preset;
}

std::string FullArchive()
{
    std::ostringstream out;
    PresetData::SaveToStream(out, FullPreset());
    return out.str();
}

void Describe(benchmark::State& state, std::size_t archiveBytes)
{
    state.counters["values"] = static_cast<double>(FullPreset().values.size());
    state.counters["dataParams"] = static_cast<double>(FullPreset().dataParams.size());
    state.counters["archiveBytes"] = static_cast<double>(archiveBytes);
}

void BM_WriteFullPreset(benchmark::State& state)
{
    // This first call also builds the preset, which keeps the XML parsing out of the timed loop.
    if (FullPreset().values.empty())
    {
        state.SkipWithError("resources/Tarnix3.xml not found: set TARNIX_SOURCE_DIR");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        std::ostringstream out;
        PresetData::SaveToStream(out, FullPreset());
        // The str() call copies the archive, so that copy is part of the measured time.
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    Describe(state, bytes);
}
BENCHMARK(BM_WriteFullPreset)->Unit(benchmark::kMicrosecond);

void BM_ReadFullPreset(benchmark::State& state)
{
    if (FullPreset().values.empty())
    {
        state.SkipWithError("resources/Tarnix3.xml not found: set TARNIX_SOURCE_DIR");
        return;
    }
    const std::string archive = FullArchive();
    // Reused by all iterations, so every load after the first goes into an already filled preset.
    PresetData read;
    for (auto _ : state)
    {
        std::istringstream in(archive);
        PresetData::LoadFromStream(read, in);
        benchmark::DoNotOptimize(read.values.size());
    }
    // Compared once, after the loop, so the check costs no measured time; it sees the result of
    // the last load.
    if (!(read == FullPreset()))
        state.SkipWithError("the preset did not read back equal");
    Describe(state, archive.size());
}
BENCHMARK(BM_ReadFullPreset)->Unit(benchmark::kMicrosecond);

// The identity alone, as the preset browser reads it from every file it indexes.
void BM_ReadFullPresetHead(benchmark::State& state)
{
    if (FullPreset().values.empty())
    {
        state.SkipWithError("resources/Tarnix3.xml not found: set TARNIX_SOURCE_DIR");
        return;
    }
    const std::string archive = FullArchive();
    PresetDataId id;
    for (auto _ : state)
    {
        // The stream copies the whole archive in each iteration, so this figure includes that copy
        // although only the identity is read.
        std::istringstream in(archive);
        PresetData::LoadIdFromStream(id, in);
        benchmark::DoNotOptimize(id.name.size());
    }
    Describe(state, archive.size());
}
BENCHMARK(BM_ReadFullPresetHead)->Unit(benchmark::kMicrosecond);

}  // namespace
