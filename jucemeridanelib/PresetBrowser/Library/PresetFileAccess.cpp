#include "jucemeridanelib/PresetBrowser/Library/PresetFileAccess.h"

#include "basictools/platform/Platform.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Preset, pack folder, bank folder, instrument folder: the root is four folders up.
constexpr int kFoldersAbovePreset = 4;
constexpr std::size_t kMaxNameBytes = 250;

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The identity names the file and its folder; a file renamed or moved by hand is believed.
void RepairAgainstPath(const std::string& path, PresetDataId& id)
{
    const std::string name = GetFileName(path);
    const std::string pack = GetFileName(GetParentFolder(path));
    if (!name.empty())
        id.name = name;
    if (!pack.empty())
        id.pack = pack;
}

template <typename Write>
bool ReplaceFile(const std::string& path, const Write& write)
{
    namespace fs = std::filesystem;
    static std::atomic<unsigned long> counter{0};
    std::error_code error;
    const std::string folder = GetParentFolder(path);
    if (!folder.empty())
        fs::create_directories(fs::u8path(folder), error);
    if (error)
        return false;
    const std::string temporary = JoinPath(folder, ".library-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(++counter) + ".tmp");
    try
    {
        {
            std::ofstream file(fs::u8path(temporary), std::ios::binary | std::ios::trunc);
            if (!file.is_open())
                return false;
            write(file);
            file.flush();
            if (!file)
                throw std::runtime_error("write failed");
        }
        fs::rename(fs::u8path(temporary), fs::u8path(path), error);
        if (!error)
            return true;
    }
    catch (const std::exception&)
    {
    }
    fs::remove(fs::u8path(temporary), error);
    return false;
}

}  // namespace

bool StreamPresetFileAccess::ReadPresetId(const std::string& path, PresetDataId& id)
{
    try
    {
        std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
        if (!file.is_open())
            return false;
        PresetDataId read;
        PresetData::LoadIdFromStream(read, file);
        RepairAgainstPath(path, read);
        if (read.factory)
        {
            std::ifstream sidecar(std::filesystem::u8path(GetSidecarPath(path)), std::ios::binary);
            if (sidecar.is_open())
            {
                PresetDataFactoryModified mark;
                mark.LoadFromStream(sidecar);
                read.favorite = mark.favorite;
            }
        }
        id = std::move(read);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool StreamPresetFileAccess::ReadPreset(const std::string& path, PresetData& preset)
{
    try
    {
        std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
        if (!file.is_open())
            return false;
        PresetData read;
        PresetData::LoadFromStream(read, file);
        PresetDataId id;
        if (!ReadPresetId(path, id))
            return false;
        read.id.name = id.name;
        read.id.pack = id.pack;
        read.id.favorite = id.favorite;
        preset = std::move(read);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool StreamPresetFileAccess::WritePreset(const std::string& path, const PresetData& preset)
{
    return ReplaceFile(path, [&](std::ostream& out) { PresetData::SaveToStream(out, preset); });
}

bool StreamPresetFileAccess::WriteFavoriteSidecar(const std::string& path, const PresetDataId& id)
{
    const std::string sidecar = GetSidecarPath(path);
    if (sidecar.empty())
        return false;
    PresetDataFactoryModified mark;
    mark.favorite = id.favorite;
    return ReplaceFile(sidecar, [&](std::ostream& out) { mark.SaveToStream(out); });
}

bool StreamPresetFileAccess::IsSafeName(const std::string& text) const
{
    if (text.empty() || text.size() > kMaxNameBytes || text == "." || text == "..")
        return false;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

bool StreamPresetFileAccess::IsSkippedFileName(const std::string& fileName) const
{
    // Hidden files, among them the temporary files of saves in progress.
    return fileName.size() >= 2 && fileName[0] == '.';
}

std::string StreamPresetFileAccess::GetInstrumentFolderName(int instrument) const
{
    if (instrument <= 0)
        return {};
    return GetInstrumentFullName(static_cast<uint32_t>(instrument));
}

std::vector<std::string> StreamPresetFileAccess::GetDefaultCharacteristics() const
{
    return {"Acid",     "Aggressive", "Ambient", "Bizarre", "Bright", "Complex",
            "Dark",     "Digital",    "Ensemble", "Funky",  "Hard",   "Long",
            "Noise",    "Quiet",      "Short",   "Simple",  "Soft",   "Soundtrack"};
}

std::string StreamPresetFileAccess::GetSidecarPath(const std::string& path)
{
    std::string folders[kFoldersAbovePreset];
    std::string current = path;
    for (std::string& folder : folders)
    {
        current = GetParentFolder(current);
        if (current.empty())
            return {};
        folder = current;
    }
    // folders[0] is the pack, [1] the bank, [2] the instrument, [3] the presets root.
    return JoinPath(JoinPath(JoinPath(JoinPath(JoinPath(folders[3], kFactoryEditFolder),
                                               GetFileName(folders[2])),
                                      GetFileName(folders[1])),
                             GetFileName(folders[0])),
                    GetFileName(path) + kFavoriteSidecarExtension);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
