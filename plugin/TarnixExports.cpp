// The Tarnix3 plug-in library's exports: the class factory over the product's processor and
// edit controller, the module hooks and the VST2 entry (PluginExports.h).
#include "wrapperlib/VST3/BaseController.h"
#include "wrapperlib/VST3/BaseProcessor.h"
#include "wrapperlib/VST3/PluginExports.h"

MERIDANE_DEFINE_PLUGIN_EXPORTS(&::Meridane::WrapperLib::BaseProcessor::createInstance,
                               &::Meridane::WrapperLib::BaseController::createInstance)
