/*
 * Looks up the initial preset from the fixed playlist location when one was given, otherwise the
 * default one.
 */
#include "wrapperlib/Processor/PlaylistInitialPreset.h"

namespace Meridane {
namespace WrapperLib {

std::string PlaylistInitialPresetSource::InitPlaylistFile()
{
    return mLocation ? JuceMeridaneLib::InitPlaylistFile(*mLocation)
                     : JuceMeridaneLib::InitPlaylistFile();
}

}  // namespace WrapperLib
}  // namespace Meridane
