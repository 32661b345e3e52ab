#pragma once
// IInitialPresetSource: where the audio processor learns which preset to apply when it starts,
// the first entry of the user's first playlist. The preset browser's playlist file answers it
// (it prepares the user's playlist file from the factory playlists on first use); the
// processor reaches it only through this interface, so it can start without the browser and
// tests can give it any name.
//
// Threads: the processor asks once per initialize, on the message thread.

#include <string>

namespace Meridane {
namespace WrapperLib {

class IInitialPresetSource
{
public:
    virtual ~IInitialPresetSource() = default;

    // The name of the first entry of the first user playlist (a preset file name relative to
    // the presets root); empty when the playlist file cannot be read or the playlist is empty.
    virtual std::string InitPlaylistFile() = 0;
};

}  // namespace WrapperLib
}  // namespace Meridane
