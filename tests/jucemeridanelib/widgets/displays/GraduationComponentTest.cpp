// The graduation scale built through the skin builder: its tick lists along both axes and in
// the four directions, the spacing rule, the end tick, the mapping taken from a parameter or
// from its own attributes, and its description errors.

#include "jucemeridanelib/widgets/displays/GraduationComponent.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include "basictools/mapping/MappingTools.h"

#include <gtest/gtest.h>

#include <functional>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::GraduationComponent;
using Mark = GraduationComponent::Mark;

// Builds graduation scales from XML descriptions through the widget fixture and compares their
// marks, each a pixel position paired with a value, with tables worked out by hand. The
// table-driven tests restart the fixture for each row, build one scale, then compare the count,
// the positions and the values in that order. One test changes a built scale through its setters,
// another resizes and paints it, and the last feeds in descriptions that must be refused. Marks
// run from the start of the mapping to its end, whatever the direction, so positions may fall
// while values rise.
class GraduationComponentTest : public WidgetBuilderTest
{
protected:
    GraduationComponent& BuildScale(const std::string& attributes)
    {
        // The raw string ends in a space so that the attributes can follow it directly. They must
        // not repeat title, x or y, since XML refuses a duplicate attribute.
        BuildOrFail(R"(<graduation title="G" x="0" y="0" )" + attributes + "/>");
        GraduationComponent* scale = Get<GraduationComponent>("G");
        EXPECT_NE(scale, nullptr);
        return *scale;
    }
};

// Each setter stores its value and the marks are built again at once.
TEST_F(GraduationComponentTest, SettersRebuildTheMarks)
{
    using Meridane::MappingTools::GetPotardMapping;
    using Meridane::MappingTools::Mapping;
    struct Case
    {
        const char* mName;
        std::function<void(GraduationComponent&)> mSet;
        std::vector<Mark> mMarks;
    };
    // The starting scale puts a value v at 100 - 100 * v. A margin of 10 takes pixels from both
    // ends, giving 90 - 80 * v, so 0.25 lands on 70.
    const std::vector<Case> cases = {
        {"step",
         [](GraduationComponent& g) { g.SetStep(0.5f); },
         {{100, 0.0f}, {50, 0.5f}, {0, 1.0f}}},
        {"margin",
         [](GraduationComponent& g) { g.SetMargin(10); },
         {{90, 0.0f}, {70, 0.25f}, {50, 0.5f}, {30, 0.75f}, {10, 1.0f}}},
        {"direction",
         [](GraduationComponent& g) { g.SetDirection(GraduationComponent::kTopToBottom); },
         {{0, 0.0f}, {25, 0.25f}, {50, 0.5f}, {75, 0.75f}, {100, 1.0f}}},
        {"mapping",
         [](GraduationComponent& g) {
             // The range is now 2 wide, so a step of 0.25 covers 12.5 px and the halves round up:
             // -0.75 falls on 87.5 and is expected at 88.
             g.SetMapping(Mapping(-1.0f, 1.0f, GetPotardMapping("linear")));
         },
         {{100, -1.0f},
          {88, -0.75f},
          {75, -0.5f},
          {63, -0.25f},
          {50, 0.0f},
          {38, 0.25f},
          {25, 0.5f},
          {13, 0.75f},
          {0, 1.0f}}},
        {"no step", [](GraduationComponent& g) { g.SetStep(0.0f); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Each row needs a fresh fixture, as all the scales share the title G. The pair leaves the
        // fixture set up, ready for the framework's own final TearDown.
        TearDown();
        SetUp();
        GraduationComponent& scale =
            BuildScale(R"(w="20" h="100" graduation-step="0.25" min-distance="5")");
        c.mSet(scale);
        // A wrong count ends the test here, before the loop could index past the end of the marks.
        ASSERT_EQ(scale.GetMarks().size(), c.mMarks.size());
        for (std::size_t i = 0; i < c.mMarks.size(); ++i)
        {
            EXPECT_EQ(scale.GetMarks()[i].mPosition, c.mMarks[i].mPosition) << i;
            // Positions are whole pixels and compared exactly; values come from float arithmetic
            // and get a tolerance.
            EXPECT_NEAR(scale.GetMarks()[i].mValue, c.mMarks[i].mValue, 1e-4f) << i;
        }
    }
}

TEST_F(GraduationComponentTest, TickListsFollowTheLayout)
{
    struct Case
    {
        const char* mName;
        const char* mAttributes;
        std::vector<Mark> mMarks;
    };
    // The factor multiplies the values and leaves the positions alone: 0.25 of 200 px is 50,
    // labelled 2.5. With ends off the step, the inner marks sit on multiples of the step: from -3
    // to 17 over 100 px a unit is 5 px, so 0 is at 100 - 3 * 5 = 85, and both ends keep a mark of
    // their own. In the end tick row, 0.9 would be at 10, only 10 px from the end where 15 are
    // required.
    const std::vector<Case> cases = {
        {"bottom to top, every 0.25",
         R"(w="20" h="100" graduation-step="0.25" min-distance="5")",
         {{100, 0.0f}, {75, 0.25f}, {50, 0.5f}, {25, 0.75f}, {0, 1.0f}}},
        {"top to bottom with padding",
         R"(w="20" h="120" padding="10" graduation-step="0.5" style="top-to-bottom"
            min-distance="5")",
         {{10, 0.0f}, {60, 0.5f}, {110, 1.0f}}},
        {"left to right, factor 10",
         R"(w="200" h="20" graduation-step="0.25" style="left-to-right" factor="10"
            min-distance="5")",
         {{0, 0.0f}, {50, 2.5f}, {100, 5.0f}, {150, 7.5f}, {200, 10.0f}}},
        {"right to left",
         R"(w="100" h="20" graduation-step="0.5" style="right-to-left")",
         {{100, 0.0f}, {50, 0.5f}, {0, 1.0f}}},
        // Marks 10 px apart with a minimum of 15: every other one goes.
        {"minimum spacing",
         R"(w="20" h="100" graduation-step="0.1" min-distance="15")",
         {{100, 0.0f}, {80, 0.2f}, {60, 0.4f}, {40, 0.6f}, {20, 0.8f}, {0, 1.0f}}},
        // The last mark before the end is too close to it: the end tick takes its place.
        {"end tick",
         R"(w="20" h="100" graduation-step="0.3" min-distance="15")",
         {{100, 0.0f}, {70, 0.3f}, {40, 0.6f}, {0, 1.0f}}},
        {"own mapping, descending",
         R"(w="20" h="100" mapping-min="10" mapping-max="-10" graduation-step="5"
            min-distance="5")",
         {{100, 10.0f}, {75, 5.0f}, {50, 0.0f}, {25, -5.0f}, {0, -10.0f}}},
        {"own mapping, off-step ends",
         R"(w="20" h="100" mapping-min="-3" mapping-max="17" graduation-step="5"
            min-distance="5")",
         {{100, -3.0f}, {85, 0.0f}, {60, 5.0f}, {35, 10.0f}, {10, 15.0f}, {0, 17.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TearDown();
        SetUp();
        GraduationComponent& scale = BuildScale(c.mAttributes);
        ASSERT_EQ(scale.GetMarks().size(), c.mMarks.size());
        for (std::size_t i = 0; i < c.mMarks.size(); ++i)
        {
            EXPECT_EQ(scale.GetMarks()[i].mPosition, c.mMarks[i].mPosition) << i;
            EXPECT_NEAR(scale.GetMarks()[i].mValue, c.mMarks[i].mValue, 1e-4f) << i;
        }
    }
}

TEST_F(GraduationComponentTest, MarksFollowTheSizeAndTheParameterMapping)
{
    // The marks depend on the parameter's range and not on its current value: 0.3 leaves the
    // middle mark at 50.
    mModel.AddContinuous(4, "Cutoff", 0.3f);
    GraduationComponent& scale =
        BuildScale(R"(w="20" h="100" param="4" padding="10" graduation-step="0.5"
                      min-distance="5" mapping-precision="1" text-color="FFFFFFFF")");
    ASSERT_EQ(scale.GetMarks().size(), 3u);
    EXPECT_EQ(scale.GetMarks()[1].mPosition, 50);
    EXPECT_EQ(scale.LabelText(0.5f), "0.5");
    // Twice as tall: the padding scales with the height.
    scale.setSize(20, 200);
    scale.ResizeChildren();
    ASSERT_EQ(scale.GetMarks().size(), 3u);
    // The padding of 10 becomes 20 at double height, leaving 160 px of travel from 180 to 20, with
    // the middle at 180 - 80 = 100.
    EXPECT_EQ(scale.GetMarks().front().mPosition, 180);
    EXPECT_EQ(scale.GetMarks()[1].mPosition, 100);
    EXPECT_EQ(scale.GetMarks().back().mPosition, 20);
    for (const float s : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(scale, s);
        // The check only asks that something is drawn at both scales, since the exact pixels of
        // text depend on the font rendering.
        EXPECT_GT(CountPixels(image, image.getBounds(),
                              [](juce::Colour c) { return c.getAlpha() > 0; }),
                  10);
    }
}

TEST_F(GraduationComponentTest, DescriptionErrors)
{
    // Parameter 4 exists, so the first description is refused for combining param with a mapping
    // attribute; mapping-min alone is enough. A step of 0 is an error in a description, whereas
    // SetStep(0) is accepted and empties the marks.
    mModel.AddContinuous(4, "Cutoff");
    const ErrorCase errors[] = {
        {R"(<graduation title="G" param="4" mapping-min="0"/>)",
         "Graduation component G: can't define mapping-type, mapping-min or mapping-max if "
         "param is defined."},
        {R"(<graduation title="G" style="diagonal"/>)",
         "Graduation component G: unknown style 'diagonal'."},
        {R"(<graduation title="G" graduation-step="0"/>)",
         "Graduation component G: graduation-step must be above 0."},
        {R"(<graduation title="G" graduation-step="-0.5"/>)",
         "Graduation component G: graduation-step must be above 0."},
    };
    ExpectBuildErrors(errors);
}

}  // namespace
}  // namespace TarnixTest
