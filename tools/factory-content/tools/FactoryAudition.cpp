// Plays every factory preset of the source through the built engine library and prints what a
// sound designer levels and compares them by:
//
//   FactoryAudition <source folder> <contents description> <engine library> <work folder>
//                   [--wav] [--only <preset name>] [--set <parameter>=<value>]...
//
// One line per preset: name, type, peak and RMS level (dBFS), DC offset, spectral centroid, and
// the nearest other preset with the distance of their sound profiles (FactoryAnalysis.h). With
// --wav each rendering is also written to <work folder>/<name>.wav (32-bit float stereo). --set
// moves a host parameter after each preset is loaded, as a controller would (the modulation
// wheel: --set VST3_CtrlModWheel=0.8).

#include "tools/factory-content/FactoryAnalysis.h"
#include "tools/factory-content/FactoryEngineRig.h"
#include "tools/factory-content/FactoryPresetBuilder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Meridane::JuceMeridaneLib;

// Seconds rendered after the notes are released.
constexpr double kTailSeconds = 1.5;

// Shifting the bytes out gives little-endian order, which WAV requires, whatever the machine's own
// order: 0x01020304 is written as 04 03 02 01.
void Put32(std::ofstream& out, uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF),
                           static_cast<char>((value >> 24) & 0xFF)};
    out.write(bytes, 4);
}

void Put16(std::ofstream& out, uint16_t value)
{
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    out.write(bytes, 2);
}

// Writes a 44-byte header and then the samples. The header fields are positional, so neither their
// order nor their widths may change, and both sizes in it are worked out from the frame count
// before any sample is written.
void WriteWav(const std::string& path, const FactoryRender& render)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const uint32_t frames = static_cast<uint32_t>(render.mLeft.size());
    // Two channels of four-byte floats: 1000 frames take 8000 bytes.
    const uint32_t dataBytes = frames * 2 * 4;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own eight-byte chunk head: 4 bytes for "WAVE", 24 for the
    // format chunk and 8 for the head of the data chunk make 36, plus the samples.
    Put32(out, 36 + dataBytes);
    // Two identifiers in one write; the space at the end belongs to the four-character "fmt ".
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 3);  // IEEE float
    Put16(out, 2);
    Put32(out, static_cast<uint32_t>(render.mSampleRate));
    // Bytes per second, at eight bytes a frame: 48000 Hz gives 384000. The frame size and the bits
    // per sample follow and must agree with it.
    Put32(out, static_cast<uint32_t>(render.mSampleRate) * 8);
    Put16(out, 8);
    Put16(out, 32);
    out.write("data", 4);
    Put32(out, dataBytes);
    // Stereo samples alternate left, right. The count comes from mLeft, so mRight must hold at
    // least as many samples.
    for (uint32_t i = 0; i < frames; ++i)
    {
        out.write(reinterpret_cast<const char*>(&render.mLeft[i]), 4);
        out.write(reinterpret_cast<const char*>(&render.mRight[i]), 4);
    }
}

}  // namespace

// Works in two passes: the first renders and measures the presets, the second compares each with
// the others and prints the rows. Returns 0 when all rows are printed, 1 when an exception ended
// the run and 2 when required arguments are missing.
int main(int argc, char** argv)
{
    // argc counts the program name too, so four required arguments make five; the options start at
    // index 5.
    if (argc < 5)
    {
        std::cerr << "usage: FactoryAudition <source folder> <contents description> "
                     "<engine library> <work folder> [--wav] [--only <preset name>] "
                     "[--set <parameter>=<value>]...\n";
        return 2;
    }
    try
    {
        bool wav = false;
        std::string only;
        std::vector<std::pair<std::string, float>> settings;
        for (int i = 5; i < argc; ++i)
        {
            if (std::strcmp(argv[i], "--wav") == 0)
                wav = true;
            else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
                only = argv[++i];
            else if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc)
            {
                const std::string setting = argv[++i];
                // Splits at the first equals sign: "VST3_CtrlModWheel=0.8" gives the name and 0.8.
                // stof throws when no number follows, which ends the run through the handler at
                // the bottom.
                const std::size_t equals = setting.find('=');
                if (equals == std::string::npos)
                    throw std::invalid_argument("--set takes <parameter>=<value>");
                settings.emplace_back(setting.substr(0, equals),
                                      std::stof(setting.substr(equals + 1)));
            }
        }
        // The source and the description are read before the rig is made, so a fault in either
        // shows up before any rendering.
        const FactoryPackSource pack = ReadFactoryPackSource(argv[1]);
        const FactoryParamTable table = FactoryParamTable::Load(argv[2]);
        FactoryEngineRig rig(argv[3], argv[4]);

        std::vector<FactorySoundProfile> profiles;
        std::vector<FactoryRenderStats> stats;
        std::vector<float> centroids;
        for (const FactoryPresetSource& source : pack.mPresets)
        {
            if (!only.empty() && source.mName != only)
            {
                // A skipped preset still gets an entry in all three vectors, because the second
                // pass uses one index for them and for pack.mPresets.
                profiles.emplace_back();
                stats.emplace_back();
                centroids.push_back(0.0f);
                continue;
            }
            // Init's values are the defaults themselves.
            if (&source != &pack.mPresets.front())
                for (const std::string& name : ListValuesAtDefault(source, table))
                    std::cerr << source.mName << ": " << name << " is set to its default\n";
            const PresetData preset = BuildFactoryPreset(source, pack, table);
            if (!rig.LoadPreset(preset))
                throw std::runtime_error("the engine did not take " + source.mName);
            // The settings are sent again for each preset, after it is loaded and before it is
            // played, so that they are heard in the rendering. Names are checked only here, so an
            // unknown one ends the run at the first preset rendered.
            for (const auto& [name, value] : settings)
            {
                const FactoryParamTable::Param* param = table.Find(name);
                if (param == nullptr || param->mIsInternal ||
                    !rig.SetHostParameter(param->mId, value))
                    throw std::runtime_error("cannot set " + name);
            }
            // All the measurements and the WAV file come from this one rendering, so the printed
            // figures describe exactly what was written.
            const FactoryRender render = rig.Play(source.mAudition, kTailSeconds);
            stats.push_back(MeasureRender(render));
            profiles.push_back(MakeSoundProfile(render));
            centroids.push_back(SpectralCentroid(render));
            if (wav)
                WriteWav(std::string(argv[4]) + "/" + source.mName + ".wav", render);
        }
        // This needs a pass of its own because the nearest preset may come later in the pack, so
        // all the profiles must exist first.
        for (std::size_t i = 0; i < pack.mPresets.size(); ++i)
        {
            if (!only.empty() && pack.mPresets[i].mName != only)
                continue;
            float nearest = std::numeric_limits<float>::max();
            // Pointing at the preset itself means that no neighbour has been found; the row then
            // shows "-" and 0.0 instead of the huge starting distance.
            std::size_t nearestIndex = i;
            for (std::size_t j = 0; j < pack.mPresets.size(); ++j)
            {
                // Leaves out the preset itself, which would otherwise compete as its own
                // neighbour, and profiles with no spectrum to compare.
                if (j == i || profiles[j].mSpectrum.empty())
                    continue;
                const float distance = ProfileDistance(profiles[i], profiles[j]);
                // Strictly less, so of two presets at the same distance the one earlier in the
                // pack is kept.
                if (distance < nearest)
                {
                    nearest = distance;
                    nearestIndex = j;
                }
            }
            const FactoryRenderStats& row = stats[i];
            std::printf(
                "%-22s %-9s peak %6.1f dBFS  rms %6.1f dBFS  dc %.4f  %s  "
                "centroid %5.0f Hz  nearest %-22s %5.1f dB\n",
                pack.mPresets[i].mName.c_str(), pack.mPresets[i].mType.c_str(),
                static_cast<double>(row.mPeakDb), static_cast<double>(row.mRmsDb),
                static_cast<double>(row.mDc), row.mFinite ? "finite" : "NOT FINITE",
                static_cast<double>(centroids[i]),
                nearestIndex == i ? "-" : pack.mPresets[nearestIndex].mName.c_str(),
                nearestIndex == i ? 0.0 : static_cast<double>(nearest));
        }
        return 0;
    }
    catch (const std::exception& error)
    {
        // Rows are printed only in the second pass, so a fault while rendering leaves no table at
        // all, though WAV files written for earlier presets remain.
        std::cerr << "FactoryAudition: " << error.what() << "\n";
        return 1;
    }
}
