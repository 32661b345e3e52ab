// The UI's PNG decoder on the skin's own pictures: the largest picture of a size folder, and
// every picture of the folder one after another (every frame of every knob strip included, which
// editors read one frame at a time as they show it), at 1x and at 2x. Counter: decoded
// megapixels per second.

#include "jucemeridanelib/declarativeui/images/PngDecoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;

namespace {

using Bytes = std::vector<char>;

std::string SizeFolder(int scale)
{
    return std::string(TARNIX_BINARY_DIR) + "/resources/" + std::to_string(scale) + "x/";
}

Bytes ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every ".png" of the folder, largest file first.
std::vector<Bytes> FolderPictures(int scale)
{
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(SizeFolder(scale), error))
        if (entry.path().extension() == ".png")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
        return std::filesystem::file_size(a) > std::filesystem::file_size(b);
    });
    std::vector<Bytes> pictures;
    for (const auto& path : paths)
        pictures.push_back(ReadBytes(path));
    return pictures;
}

// Decodes `pictures` once per iteration; false (with the error set) when one fails.
void DecodeAll(benchmark::State& state, const std::vector<Bytes>& pictures)
{
    if (pictures.empty())
    {
        state.SkipWithError("no pictures: build the skin's resources first");
        return;
    }
    double pixels = 0.0;
    for (auto _ : state)
        for (const Bytes& picture : pictures)
        {
            std::string error;
            const juce::Image image = DecodePng(picture.data(), picture.size(), error);
            if (!image.isValid())
            {
                state.SkipWithError(error.c_str());
                return;
            }
            pixels += static_cast<double>(image.getWidth()) * image.getHeight();
        }
    state.counters["megapixels_per_s"] =
        benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

// Argument: the size (1 or 2).
void BM_DecodeLargestPicture(benchmark::State& state)
{
    std::vector<Bytes> pictures = FolderPictures(static_cast<int>(state.range(0)));
    pictures.resize(std::min<std::size_t>(pictures.size(), 1));
    DecodeAll(state, pictures);
}
BENCHMARK(BM_DecodeLargestPicture)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_DecodeSizeFolder(benchmark::State& state)
{
    DecodeAll(state, FolderPictures(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_DecodeSizeFolder)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
