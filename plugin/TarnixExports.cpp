// The Tarnix3 plug-in library's exports: the class factory over the product's processor and
// edit controller, the module hooks and the VST2 entry (PluginExports.h).
#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/Processor/BaseProcessor.h"
#include "wrapperlib/VST3/PluginExports.h"

// The product's controller is the framework's: it installs the UI library's look and feel for
// the first controller that registers and removes it after the last.
MERIDANE_DEFINE_PLUGIN_EXPORTS(&::Meridane::WrapperLib::BaseProcessor::createInstance,
                               &::Meridane::WrapperLib::BaseController::createInstance)
