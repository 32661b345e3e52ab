// The test bundle's exports: the product's entry points and records over the test instrument.
#include "TestSynthController.h"
#include "TestSynthProcessor.h"

#include "wrapperlib/VST3/PluginExports.h"

MERIDANE_DEFINE_PLUGIN_EXPORTS(&TarnixTest::TestSynthProcessor::createInstance,
                               &TarnixTest::TestSynthController::createInstance)
