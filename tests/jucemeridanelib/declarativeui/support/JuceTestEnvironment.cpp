// Initialises JUCE's GUI side for the whole test process (see UiTestSupport.h).

#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace {

// Registers itself during static initialisation, so GoogleTest starts JUCE before the first test
// and shuts it down after the last.
class JuceTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override
    {
        // Must precede the reset, which shuts JUCE down, so the singletons are destroyed while it
        // still runs.
        TarnixTest::DestroyUiSingletons();
        mJuce.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
};

// GoogleTest owns and deletes the environment; this pointer must not.
const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new JuceTestEnvironment);

}  // namespace
