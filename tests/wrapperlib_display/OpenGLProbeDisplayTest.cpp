// The driver probe on a real display: the virtual display's driver is Mesa's software
// rasteriser, which the editor does not paint through; a display that cannot be reached gives
// no context.

#include "wrapperlib/Editor/OpenGLDecision.h"
#include "wrapperlib/Editor/OpenGLProbe.h"

#include "basictools/LogTestSupport.h"

#include <gtest/gtest.h>

using namespace Meridane::WrapperLib;

TEST(OpenGLProbeDisplayTest, TheSharedProbeKeepsItsFindingsForTheProcess)
{
    {
        const std::shared_ptr<OpenGLProbe> probe = OpenGLProbe::Shared();
        EXPECT_EQ(probe, OpenGLProbe::Shared());
        probe->Start();
    }
    // The last holder let it go: it was joined, and what it found stays.
    OpenGLProbe::Findings found;
    ASSERT_TRUE(OpenGLProbe::GetProcessFindings(found));
    EXPECT_TRUE(found.mContextMade);
    EXPECT_FALSE(found.mRenderer.empty());
}

TEST(OpenGLProbeDisplayTest, FindsTheVirtualDisplaysSoftwareDriverAndNothingWithoutADisplay)
{
    const OpenGLProbe::Findings found = ProbeDisplayDriver();
    EXPECT_TRUE(found.mContextMade);
    const OpenGLDecision decision = DecideOpenGL(found.mVersion.c_str(), found.mRenderer.c_str());
    EXPECT_GE(decision.mMajor, 2) << found.mVersion;
    EXPECT_TRUE(decision.mSoftware) << found.mRenderer;
    EXPECT_FALSE(decision.mUsable);

    TarnixTest::ScopedEnv unreachable("DISPLAY", std::string(":9999"));
    const OpenGLProbe::Findings none = ProbeDisplayDriver();
    EXPECT_FALSE(none.mContextMade);
    EXPECT_TRUE(none.mVersion.empty());
    EXPECT_TRUE(none.mRenderer.empty());
}
