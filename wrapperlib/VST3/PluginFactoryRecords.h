#pragma once
// The records the plug-in's class factory shows to hosts: one factory record and the class
// records of the audio processor and of the edit controller, built once per library load and
// read-only afterwards.
//
// Every text field is 8-bit, zero-terminated and zero-padded to its width; a text longer than
// its field is cut so that the last position keeps the terminator. The class vendors are left
// empty: hosts take the factory's vendor.

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstddef>
#include <cstdint>

namespace Meridane {
namespace WrapperLib {

constexpr const char* kFactoryVendor = "Meridane";
constexpr const char* kFactoryUrl = "https://www.meridane.example";
constexpr const char* kFactoryEmail = "mailto:support@meridane.example";
constexpr const char* kPluginName = "Tarnix3";
constexpr const char* kPluginVersion = "3.0.4.1069";
constexpr const char* kPluginSdkVersion = "VST 3.5.2";
constexpr const char* kProcessorClassCategory = "Audio Module Class";
constexpr const char* kControllerClassCategory = "Component Controller Class";
constexpr const char* kProcessorSubCategories = "Instrument|Synth";
// Class flags of the processor: it may run apart from its controller.
constexpr uint32_t kProcessorClassFlags = Steinberg::Vst::kDistributable;
// The controller class has no flags.
constexpr uint32_t kControllerClassFlags = 0;

// The VST2 unique id, 'TRX3' (also the third word of the class ids).
constexpr int32_t kVst2UniqueId = 0x54525833;

// Writes `text` into a field of `width` characters as described above.
void CopyRecordText(char* field, size_t width, const char* text);

const Steinberg::PFactoryInfo& GetFactoryRecord();
const Steinberg::PClassInfo2& GetProcessorClassRecord();
const Steinberg::PClassInfo2& GetControllerClassRecord();

}  // namespace WrapperLib
}  // namespace Meridane
