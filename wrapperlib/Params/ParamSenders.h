#pragma once
// Sender codes: every parameter value change carries an int32 that says who caused it. The
// controller's parameter registry decides what each code does (forwarding to host and
// processor, marking the preset modified); parameter objects treat senders alike, except that
// VstParam::SetValue writes the host's and the saved state's values unclamped.

#include <cstdint>

namespace Meridane {
namespace WrapperLib {

enum ParamSender : int32_t
{
    kSenderHostAutomation = 0,      // the host's setParamNormalized, stand-alone host notices
    kSenderSavedState = 1,          // a saved state applied by the preset parameter wrapper
    kSenderController = 2,          // the controller itself (processor feedback, reactions)
    kSenderEngineLoadingReset = 3,  // the preset manager's reset of EngineLoading
    kSenderPresetLoading = 4,       // preset loading
    kSenderMidiController = 5,      // a MIDI controller through a learned assignment
    kSenderMidiTakeover = 6,        // controller position before takeover: listeners only
    kSenderMacroTargets = 7,        // target values computed by the macro mapping manager
    kSenderFirstListenerToken = 8,  // listener tokens: 8, then every second number
};

}  // namespace WrapperLib
}  // namespace Meridane
