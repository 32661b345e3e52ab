// The VST2 plug-in's vendor version as the wrapper shows it: "V" and the version's bytes from
// the highest, separated by dots.
#include "ambrel/FakeHostVST2.h"

#include <gtest/gtest.h>

TEST(AmbrelVersionText, ShowsTheVersionBytesFromTheHighest)
{
    const struct
    {
        uint32_t mVersion;
        const char* mText;
    } cases[] = {{0, ""},
                 {1, "V1"},
                 {258, "V1.2"},
                 {768, "V3.0"},
                 {0x01020304, "V1.2.3.4"},
                 {0x80000001, "V128.0.0.1"}};
    for (const auto& c : cases)
        EXPECT_EQ(Ambrel::CFakeHostVST2::VersionText(c.mVersion), c.mText) << c.mVersion;
}
