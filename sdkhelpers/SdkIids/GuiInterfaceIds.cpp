// The interface ids of the SDK's view interfaces, which no SDK source of this copy defines:
// the plug-in view and its frame (the edit controller's view classes ask for them) and the
// Linux run-loop interfaces through which a host lends its event loop to a view.
// Compiled into the `vst3sdk` library itself (cmake/Vst3Sdk.cmake), so that the SDK's own
// objects find them whatever the link order.
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace Steinberg {

DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
DEF_CLASS_IID(IPlugViewContentScaleSupport)
DEF_CLASS_IID(Linux::IEventHandler)
DEF_CLASS_IID(Linux::ITimerHandler)
DEF_CLASS_IID(Linux::IRunLoop)

}  // namespace Steinberg
