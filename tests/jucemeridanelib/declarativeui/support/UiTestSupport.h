#pragma once
// Shared set-up of the declarative UI tests.
//
// Every test process initialises JUCE's GUI side once (message manager on the test thread, no
// window, no display needed) and, at the end, destroys the UI singletons before JUCE shuts down.
// Painting happens into juce::Image objects with JUCE's software renderer.
//
// UiSingletonsTest is the fixture of tests that use the singletons: it points the resource
// search at the build's resources folder (where the fonts are copied) and gives every test fresh
// colour, font, image and look-and-feel instances.

#include "basictools/CSingleton.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include <gtest/gtest.h>

#include <string>

namespace TarnixTest {

// The folder the build assembles the UI's fonts into, ending with "/".
inline std::string BuildResourcesFolder()
{
    return std::string(TARNIX_BINARY_DIR) + "/resources/";
}

// Destroys the look and feel (and with it the colours and fonts) and the image manager.
inline void DestroyUiSingletons()
{
    using namespace Meridane;
    CSingleton<JuceMeridaneLib::ALookAndFeel>::DestroyInstance();
    CSingleton<JuceMeridaneLib::AColour>::DestroyInstance();
    CSingleton<JuceMeridaneLib::AFont>::DestroyInstance();
    CSingleton<JuceMeridaneLib::MeridaneImageManager>::DestroyInstance();
}

class UiSingletonsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyUiSingletons();
        Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(
            BuildResourcesFolder());
    }
    void TearDown() override { DestroyUiSingletons(); }
};

}  // namespace TarnixTest
