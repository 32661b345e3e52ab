// The editor tests' process: the virtual display is made to look like a desktop's before the
// first controller starts JUCE's window system (EditorWindow::PrepareDisplay), and the X errors
// of the whole process are counted from then on.

#include "EditorHost.h"

#include <gtest/gtest.h>

namespace {

class DisplayTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(TarnixTest::EditorWindow::PrepareDisplay()); }
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new DisplayTestEnvironment);

}  // namespace
