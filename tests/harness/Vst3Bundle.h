#pragma once
// The test hosts load bundles as Linux hosts do, with the VST3 hosting library's module loader
// (Vst3Module: Load, Unload, ListClasses, FindClass, LibraryPathOf, IsLibraryResident, ...).
#include "vst3hosting/Vst3Module.h"

namespace TarnixTest {

using Vst3Bundle = Meridane::Vst3Hosting::Vst3Module;

}  // namespace TarnixTest
