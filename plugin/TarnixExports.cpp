// The Tarnix3 plug-in library's exports: the class factory over the product's processor and
// edit controller, the module hooks and the VST2 entry (PluginExports.h).
#include "plugin/ProductUiHooks.h"
#include "wrapperlib/Controller/BaseController.h"
#include "wrapperlib/Processor/BaseProcessor.h"
#include "wrapperlib/VST3/PluginExports.h"

namespace {

// The product's controller: the framework's, with the UI library's look and feel installed
// for the first controller that registers and removed after the last.
Steinberg::FUnknown* CreateTarnixController(void* inContext)
{
    ::Meridane::Product::InstallProductUiHooks();
    return ::Meridane::WrapperLib::BaseController::createInstance(inContext);
}

}  // namespace

MERIDANE_DEFINE_PLUGIN_EXPORTS(&::Meridane::WrapperLib::BaseProcessor::createInstance,
                               &CreateTarnixController)
