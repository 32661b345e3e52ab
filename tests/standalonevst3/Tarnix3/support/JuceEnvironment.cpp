// JUCE's message manager for the whole test program: the device manager, the settings panel and
// the run loop post messages and run timers, as they do in the program.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace {

class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { mJuce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

}  // namespace
