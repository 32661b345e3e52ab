// Initialises JUCE's GUI side for the tests that open real windows (under a virtual display).
//
// Inside a plug-in JUCE leaves the X error handlers to the host, so the test process sets one:
// Xlib's default handler ends the process on any error, and a bare virtual display without a
// window manager refuses the window-manager properties JUCE sets.

#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include <X11/Xlib.h>

namespace {

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

class DisplayTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        XSetErrorHandler(IgnoreXError);
        mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        TarnixTest::DestroyUiSingletons();
        mJuce.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new DisplayTestEnvironment);

}  // namespace
