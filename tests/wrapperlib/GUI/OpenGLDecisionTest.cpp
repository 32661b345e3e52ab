// Whether the editor paints through OpenGL: the driver's version and renderer texts, and the
// environment's switch.

#include "wrapperlib/Editor/OpenGLDecision.h"

#include "basictools/LogTestSupport.h"

#include <gtest/gtest.h>

using namespace Meridane::WrapperLib;

// The rows of a table go through DecideOpenGL as a version text and a renderer text, and the
// usable flag, major version and software flag it returns are compared with the row.
TEST(OpenGLDecision, AHardwareDriverOfVersionTwoOrMoreIsUsed)
{
    struct Case
    {
        const char* version;
        const char* renderer;
        bool usable;
        int major;
        bool software;
    };
    // A major of 2 or more is not enough by itself: llvmpipe with 4.5 and softpipe with 3.3 are
    // refused as software. A null renderer does not stop 2.1 from being used. The major is the
    // first character minus '0', so "OpenGL ES 3.2" gives 'O' - '0' = 31 and is still refused, and
    // a null version gives -1.
    const Case cases[] = {
        {"4.6 (Compatibility Profile) Mesa 22.3.6", "AMD Radeon RX 6600", true, 4, false},
        {"2.1 NVIDIA 390.157", nullptr, true, 2, false},
        {"1.4 Mesa", "Old Card", false, 1, false},
        {"4.5 (Core Profile) Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)", false, 4, true},
        {"3.3 Mesa", "softpipe", false, 3, true},
        {"OpenGL ES 3.2", "Some GPU", false, 'O' - '0', false},
        {nullptr, "Anything", false, -1, false},
    };
    for (const Case& c : cases)
    {
        const OpenGLDecision decision = DecideOpenGL(c.version, c.renderer);
        // A std::string must not be built from a null pointer, so the null version gets a
        // printable label.
        const std::string what = c.version != nullptr ? c.version : "(null)";
        EXPECT_EQ(c.usable, decision.mUsable) << what;
        EXPECT_EQ(c.major, decision.mMajor) << what;
        EXPECT_EQ(c.software, decision.mSoftware) << what;
    }
}

TEST(OpenGLDecision, TheEnvironmentTurnsItOff)
{
    {
        TarnixTest::ScopedEnv off(kOpenGLEnvironmentVariable, std::string("0"));
        EXPECT_FALSE(IsOpenGLAllowed());
    }
    {
        TarnixTest::ScopedEnv on(kOpenGLEnvironmentVariable, std::string("1"));
        EXPECT_TRUE(IsOpenGLAllowed());
    }
    TarnixTest::ScopedEnv unset(kOpenGLEnvironmentVariable, std::nullopt);
    EXPECT_TRUE(IsOpenGLAllowed());
}
