#pragma once
// Names of the preset kinds, shared by the preset manager, the preset files and the preset
// browser. The texts are the preset library's own (jucemeridanelib/Preset/PresetVocabulary.h):
// the framework names the same objects, so that every part of the program compares one and
// the same text ("New Multi" above all, which the browser refuses as a preset's name).

#include "jucemeridanelib/Preset/PresetVocabulary.h"

namespace Meridane {
namespace WrapperLib {

// The two kinds of preset, also the names of the two preset folders under the presets root.
using JuceMeridaneLib::kPresetTypeFactory;
using JuceMeridaneLib::kPresetTypeUser;
// Folder of sound-design edits and of the factory presets' sidecar files.
using JuceMeridaneLib::kPresetTypeFactoryEdit;
// Name given to the multi preset made from a single preset.
using JuceMeridaneLib::kNewMulti;

}  // namespace WrapperLib
}  // namespace Meridane
