#pragma once
// Names of the preset kinds, shared by the preset manager, the preset files and the preset
// browser. Immutable after load (see ParamNames.h for how these constants are defined).

#include <string>

namespace Meridane {
namespace WrapperLib {

// The two kinds of preset, also the names of the two preset folders under the presets root.
inline const std::string kPresetTypeFactory = "Factory";
inline const std::string kPresetTypeUser = "User";
// Folder of sound-design edits and of the factory presets' sidecar files.
inline const std::string kPresetTypeFactoryEdit = "FactoryEdit";
// Name given to the multi preset made from a single preset.
inline const std::string kNewMulti = "New Multi";

}  // namespace WrapperLib
}  // namespace Meridane
