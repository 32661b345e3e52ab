#pragma once
// PlaylistInitialPresetSource: the audio processor's initial preset from the playlist file, the
// first item of the user's first playlist (JuceMeridaneLib::InitPlaylistFile, which makes the
// user's playlist file from the factory one on first use). BaseProcessor::createInstance gives
// every processor one; a processor built directly (the tests) has none unless it is set.
//
// Threads: asked once per initialize, on the host's message thread. Never throws: a playlist
// file that cannot be made or read gives no initial preset.

#include "jucemeridanelib/PresetBrowser/Playlists/PlaylistFile.h"
#include "wrapperlib/Processor/IInitialPresetSource.h"

#include <optional>
#include <string>

namespace Meridane {
namespace WrapperLib {

class PlaylistInitialPresetSource : public IInitialPresetSource
{
public:
    // The plug-in's playlist files and presets root (GetDefaultPlaylistFileLocation), looked up
    // at each call.
    PlaylistInitialPresetSource() = default;
    // Fixed locations.
    explicit PlaylistInitialPresetSource(JuceMeridaneLib::PlaylistFileLocation inLocation)
        : mLocation(std::move(inLocation))
    {
    }

    // The preset file relative to the presets root; empty for none.
    std::string InitPlaylistFile() override;

private:
    std::optional<JuceMeridaneLib::PlaylistFileLocation> mLocation;
};

}  // namespace WrapperLib
}  // namespace Meridane
