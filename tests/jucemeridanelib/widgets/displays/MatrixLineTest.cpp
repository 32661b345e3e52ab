// The switch matrix built through the skin builder: the mask table, clicks toggling exactly
// the masked bits in one edit gesture each, the internal-parameter and column-count rules, the
// state property, the painted cells and the highlight's cross-hair.

#include "jucemeridanelib/widgets/displays/MatrixLine.h"

#include "jucemeridanelib/declarativeui/support/XmlFragment.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::MatrixHighlight;
using Meridane::JuceMeridaneLib::MatrixLine;

const juce::Colour kOn(0xFFE04040);
const juce::Colour kOff(0xFF303030);

class MatrixLineTest : public WidgetBuilderTest
{
protected:
    // Two rows of 8 columns, 160 x 20 each (column step 20, centres 10, 30, ...), bound to the
    // internal parameters 1 and 2.
    MatrixHighlight& BuildMatrix(const char* mask = "0x0F")
    {
        WritePng(mFolder / "matrix/cellOn.png", Filled(20, 20, kOn));
        WritePng(mFolder / "matrix/cellOff.png", Filled(20, 20, kOff));
        mModel.AddContinuous(1, "Row1");
        mModel.AddContinuous(2, "Row2");
        const std::string row = std::string(R"(img-path="matrix/cell" nb-column="8" mask=")") +
                                mask + R"(" w="160" h="20")";
        BuildOrFail(R"(<matrixhighlight title="M" columns="8" color="FF808080" hl-color="FFFFFF00"
                         x="0" y="0" w="160" h="60">
                         <matrixline title="R1" param="1" x="0" y="0" )" +
                    row + R"(/>
                         <matrixline title="R2" param="2" x="0" y="30" )" +
                    row + R"(/>
                       </matrixhighlight>)");
        MatrixHighlight* matrix = Get<MatrixHighlight>("M");
        EXPECT_NE(matrix, nullptr);
        return *matrix;
    }
};

TEST_F(MatrixLineTest, MasksKeepTheirLowColumnBits)
{
    struct Case
    {
        const char* mMask;
        int mColumns;
        int mExpected;
    };
    const Case cases[] = {{"0xFF", 24, 0xFF}, {"0xFF", 4, 0x0F},           {"5", 4, 5},
                          {"0x5", 2, 1},      {"0x1FFFFFF", 24, 0xFFFFFF}, {"010", 24, 8},
                          {"none", 24, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mMask);
        TearDown();
        SetUp();
        mModel.AddContinuous(1, "Row");
        BuildOrFail(std::string(R"(<matrixline title="L" param="1" x="0" y="0" w="100" h="10"
                                   nb-column=")") +
                    std::to_string(c.mColumns) + R"(" mask=")" + c.mMask + R"("/>)");
        EXPECT_EQ(Get<MatrixLine>("L")->GetMask(), c.mExpected);
    }
}

TEST_F(MatrixLineTest, ClicksToggleOnlyMaskedBitsInOneGesture)
{
    MatrixHighlight& matrix = BuildMatrix();
    MatrixLine& row = *Get<MatrixLine>("R1");
    mModel.TakeLog();
    Click(row, {50.0f, 10.0f});
    EXPECT_EQ(mModel.mParams[1].mValue, 4.0f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    Click(row, {12.0f, 10.0f});
    EXPECT_EQ(mModel.mParams[1].mValue, 5.0f);
    EXPECT_EQ(row.GetStateProperties().at(MatrixLine::kStateKey), "5");
    Click(row, {50.0f, 10.0f});
    EXPECT_EQ(mModel.mParams[1].mValue, 1.0f);
    // Column 5 is not in the mask: nothing is written.
    mModel.TakeLog();
    Click(row, {110.0f, 10.0f});
    EXPECT_TRUE(mModel.TakeLog().empty());
    EXPECT_EQ(mModel.mParams[1].mValue, 1.0f);
    // A value from outside, far above 1, is kept raw and drawn.
    mModel.SetFromHost(2, static_cast<float>(0x0A));
    for (const float scale : {1.0f, 2.0f})
    {
        const int s = static_cast<int>(scale);
        const juce::Image image = PaintComponent(*Get<MatrixLine>("R2"), scale);
        EXPECT_TRUE(ColourNear(image.getPixelAt(30 * s, 10 * s), kOn));
        EXPECT_TRUE(ColourNear(image.getPixelAt(10 * s, 10 * s), kOff));
        EXPECT_EQ(image.getPixelAt(130 * s, 10 * s).getAlpha(), 0);  // not in the mask
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/matrix_" + std::to_string(s) +
                     "x.png",
                 PaintComponent(matrix, scale));
    }
}

// A line given another number of columns lays its cells out again: a click at x = 50 is in
// column 2 of 8 (step 20) and in column 1 of 4 (step 46.7).
TEST_F(MatrixLineTest, ANewNumberOfColumnsMovesTheCells)
{
    BuildMatrix();
    MatrixLine& row = *Get<MatrixLine>("R1");
    row.SetNbColumn(4);
    row.SetNbColumn(1);
    EXPECT_EQ(row.GetNbColumn(), 4);
    Click(row, {50.0f, 10.0f});
    EXPECT_EQ(mModel.mParams[1].mValue, 2.0f);
    const juce::Image image = PaintComponent(row);
    EXPECT_TRUE(ColourNear(image.getPixelAt(56, 10), kOn));
    EXPECT_TRUE(ColourNear(image.getPixelAt(10, 10), kOff));
    // Between the cells at x = 46 and 93 nothing is drawn.
    EXPECT_EQ(image.getPixelAt(80, 10).getAlpha(), 0);
}

// The highlight's record: "columns" as an expression, colours transparent when absent.
TEST_F(MatrixLineTest, HighlightAttributesReadFromTheElement)
{
    struct Case
    {
        const char* mElement;
        int mColumns;
        juce::uint32 mGrid;
        juce::uint32 mHighlight;
    };
    const Case cases[] = {
        {R"(<matrixhighlight columns="2*4" color="FF808080" hl-color="FFFFFF00"/>)", 8, 0xFF808080u,
         0xFFFFFF00u},
        {R"(<matrixhighlight/>)", 0, 0u, 0u},
    };
    for (const Case& c : cases)
    {
        XmlFragment fragment(c.mElement);
        const auto attributes =
            MatrixHighlight::GetMatrixHighlightAttribute(fragment.Root(), *mBuilder);
        EXPECT_EQ(attributes.mColumns, c.mColumns) << c.mElement;
        EXPECT_EQ(attributes.mGridColour.getARGB(), c.mGrid) << c.mElement;
        EXPECT_EQ(attributes.mHighlightColour.getARGB(), c.mHighlight) << c.mElement;
    }
}

TEST_F(MatrixLineTest, TheHighlightFollowsTheHoveredCell)
{
    MatrixHighlight& matrix = BuildMatrix();
    ASSERT_EQ(matrix.GetColumnCentres().size(), 8u);
    EXPECT_EQ(matrix.GetColumnCentres()[1], 30);
    // Halfway between two centres: the lower column.
    EXPECT_EQ(matrix.FindColumn(20), 0);
    EXPECT_EQ(matrix.FindColumn(21), 1);
    EXPECT_EQ(matrix.FindColumn(400), -1);
    MatrixLine& second = *Get<MatrixLine>("R2");
    second.mouseEnter(MouseEventAt(second, {70.0f, 10.0f}));
    second.mouseMove(MouseEventAt(second, {70.0f, 10.0f}));
    EXPECT_TRUE(matrix.IsHovered());
    EXPECT_EQ(matrix.GetHoveredColumn(), 3);
    EXPECT_EQ(matrix.GetHoveredRow(), 30);
    const juce::Image image = PaintComponent(matrix);
    // The column's thicker line shows between the rows, in the highlight colour.
    const auto yellowish = [](juce::Colour c) {
        return c.getAlpha() > 0 && c.getBlue() + 40 < c.getRed() && c.getBlue() + 40 < c.getGreen();
    };
    EXPECT_GT(CountPixels(image, {68, 21, 5, 8}, yellowish), 0);
    EXPECT_EQ(CountPixels(image, {108, 21, 5, 8}, yellowish), 0);
    second.mouseExit(MouseEventAt(second, {200.0f, 10.0f}));
    EXPECT_FALSE(matrix.IsHovered());
}

TEST_F(MatrixLineTest, HostParametersAndSingleColumnsAreRefused)
{
    mModel.AddContinuous(1, "Row");
    mModel.AddContinuous(3, "Host").mAutomatable = true;
    const ErrorCase errors[] = {
        {R"(<matrixline title="L" param="3" mask="0xFF"/>)",
         "matrixline L: the parameter 3 is seen by the host; a bit field needs an internal one"},
        {R"(<matrixline title="L" param="1" nb-column="1" mask="1"/>)",
         "matrixline L: nb-column must be 2 or more"},
        {R"(<matrixhighlight title="H" columns="1"/>)",
         "matrixhighlight H: columns must be 2 or more"},
    };
    ExpectBuildErrors(errors);
}

}  // namespace
}  // namespace TarnixTest
