// UIBuilder resolutions, screen fitting and the bounds file, through the display seam: which
// resolution fits which display, what SetResolution does to the root, the size parameter and
// the images, and bounds files written, read back and refused.

#include "jucemeridanelib/declarativeui/builder/IAboutPanel.h"
#include "jucemeridanelib/declarativeui/builder/ScreenRoom.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include "jucemeridanelib/declarativeui/display/Displays.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"
#include "jucemeridanelib/declarativeui/support/BuilderTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::BuilderTest;
using TarnixTest::CountOf;

namespace {

constexpr int kSizeParam = 9;

const char* const kThreeResolutions = R"(<resolutions>
    <resolution name="small" w="800" h="500"/>
    <resolution name="medium" path="med" w="1000" h="625"/>
    <resolution name="large" w="1200" h="750"/>
  </resolutions>)";

std::shared_ptr<const IDisplays> Display(int width, int height, double scale = 1.0)
{
    DisplayArea area;
    area.mUserArea = {0, 0, width, height};
    area.mScale = scale;
    return std::make_shared<FixedDisplays>(std::vector<DisplayArea>{area});
}

// A root that journals what the builder tells it about sizes.
class SizeJournalRoot : public SmartComponent
{
public:
    SizeJournalRoot() : SmartComponent("Root") {}
    void SetImageSize(const std::string& name, const std::string& path) override
    {
        mJournal.push_back(name + "/" + path + " " + std::to_string(getWidth()) + "x" +
                           std::to_string(getHeight()));
        SmartComponent::SetImageSize(name, path);
    }
    std::vector<std::string> mJournal;
};

class ResolutionsTest : public BuilderTest
{
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        mBuilder.reset();
        mRoot = std::make_unique<SizeJournalRoot>();
        mBuilder = std::make_unique<TarnixTest::TestUIBuilder>(mRoot.get(), mModel);
    }

    void BuildWithSizeParameter(float value)
    {
        TarnixTest::FakeParameter size;
        size.mName = "Size";
        size.mValue = value;
        size.mItems = {"small", "medium", "large"};
        mModel.mParams[kSizeParam] = size;
        ASSERT_TRUE(
            Build(Skin("",
                       std::string("<constants><string name='__SIZE__' param='") +
                           std::to_string(kSizeParam) + "'/></constants>" + kThreeResolutions,
                       "", R"(x="0" y="0" w="800" h="500")")))
            << LogText();
    }

    SizeJournalRoot& Root() { return static_cast<SizeJournalRoot&>(*mRoot); }
    float SizeValue() const { return mModel.mParams.at(kSizeParam).mValue; }
};

}  // namespace

TEST_F(ResolutionsTest, FitToScreenTakesTheLargestResolutionInsideTheDisplay)
{
    struct Case
    {
        int width, height;
        double scale;
        const char* chosen;
        juce::Rectangle<int> root;
    };
    const Case cases[] = {
        // The example: 1100 x 700 at scale 1 takes medium.
        {1100, 700, 1.0, "medium", {0, 0, 1000, 625}},
        // Strictly inside: a display exactly as large as a resolution does not take it.
        {1200, 750, 1.0, "medium", {0, 0, 1000, 625}},
        // Nothing fits: the first one.
        {640, 480, 1.0, "small", {0, 0, 800, 500}},
        // Scale 2: 1100 x 700 points are 2200 x 1400 pixels; the root is in points.
        {1100, 700, 2.0, "large", {0, 0, 600, 375}},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        ASSERT_TRUE(Build(Skin("", kThreeResolutions))) << LogText();
        mBuilder->SetDisplays(Display(c.width, c.height, c.scale));
        mBuilder->FitToScreen();
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_TRUE(Logged(std::string("[XML] Set Current size to ") + c.chosen)) << what;
        EXPECT_EQ(c.root, mRoot->getBounds()) << what;
        // The current name is SetResolution's, not FitResolution's.
        EXPECT_EQ("", mBuilder->GetCurrentResolution()) << what;
    }

    // A size parameter at a resolution that does not fit is moved to the one chosen.
    TearDown();
    SetUp();
    BuildWithSizeParameter(1.0f);
    mBuilder->SetDisplays(Display(1100, 700));
    mBuilder->FitToScreen();
    EXPECT_TRUE(Logged("[XML] Set Current size to medium"));
    EXPECT_EQ(0.5f, SizeValue());
    EXPECT_EQ(std::vector<std::string>{"medium/med 1000x625"}, Root().mJournal);
}

// The size menu offers a resolution only when the screen's room holds it: on 1100 x 700 the
// large one (1200 x 750) is not offered, at scale 2 (2200 x 1400 pixels) it is.
TEST_F(ResolutionsTest, OnlyResolutionsInsideTheScreenFit)
{
    ASSERT_TRUE(Build(Skin("", kThreeResolutions))) << LogText();
    mBuilder->SetDisplays(Display(1100, 700));
    EXPECT_TRUE(ResolutionFitsScreen(*mBuilder, "small"));
    EXPECT_TRUE(ResolutionFitsScreen(*mBuilder, "medium"));
    EXPECT_FALSE(ResolutionFitsScreen(*mBuilder, "large"));
    EXPECT_FALSE(ResolutionFitsScreen(*mBuilder, "none"));
    mBuilder->SetDisplays(Display(1100, 700, 2.0));
    EXPECT_TRUE(ResolutionFitsScreen(*mBuilder, "large"));
}

TEST_F(ResolutionsTest, TheFirstBuildFindsItsPicturesInTheSizeParametersFolder)
{
    const auto images = [] { return CSingleton<MeridaneImageManager>::GetInstance(); };
    ASSERT_EQ("", images()->GetImageSizeName());
    BuildWithSizeParameter(0.5f);
    EXPECT_EQ("med", images()->GetImageSizeName());

    // Without a size parameter, the first resolution's; a folder of the list already chosen
    // (by an editor open before) stays.
    TearDown();
    SetUp();
    ASSERT_TRUE(Build(Skin("", kThreeResolutions))) << LogText();
    EXPECT_EQ("small", images()->GetImageSizeName());
    images()->SetImageSizeName("large");
    ASSERT_TRUE(Build(Skin("", kThreeResolutions))) << LogText();
    EXPECT_EQ("large", images()->GetImageSizeName());
}

TEST_F(ResolutionsTest, FitToScreenKeepsTheSizeParametersResolutionWhenItFits)
{
    BuildWithSizeParameter(0.5f);
    mBuilder->SetDisplays(Display(1920, 1080));
    mBuilder->FitToScreen();
    EXPECT_FALSE(Logged("[XML] Set Current size to"));
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 1000, 625), mRoot->getBounds());
    EXPECT_EQ(std::vector<std::string>{"medium/med 1000x625"}, Root().mJournal);
}

TEST_F(ResolutionsTest, SetResolutionSizesTheRootAndFollowsTheSizeParameter)
{
    BuildWithSizeParameter(0.0f);
    mBuilder->SetDisplays(Display(1920, 1080));
    mBuilder->SetResolution("medium");
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 1000, 625), mRoot->getBounds());
    EXPECT_EQ(0.5f, SizeValue());
    EXPECT_EQ("med", CSingleton<MeridaneImageManager>::GetInstance()->GetImageSizeName());
    EXPECT_EQ(std::vector<std::string>{"medium/med 1000x625"}, Root().mJournal);
    // The default font scales with the width, against the last resolution.
    const float base = CSingleton<ALookAndFeel>::GetInstance()->GetDefaultFont().getHeight();
    EXPECT_NEAR(base * 2.0f * 1000.0f / 1200.0f,
                CSingleton<ALookAndFeel>::GetInstance()->getPopupMenuFont().getHeight(), 0.01f);

    // The current name again does nothing.
    mRoot->setSize(10, 10);
    mBuilder->SetResolution("medium");
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 10, 10), mRoot->getBounds());
    EXPECT_EQ(1u, Root().mJournal.size());

    // An unknown name: logged, kept as current, the root at the last resolution's size.
    mBuilder->SetResolution("huge");
    EXPECT_TRUE(Logged("Resolution huge not found in UIBuilder"));
    EXPECT_EQ("huge", mBuilder->GetCurrentResolution());
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 1200, 750), mRoot->getBounds());
    EXPECT_EQ(0.5f, SizeValue());
}

TEST_F(ResolutionsTest, SetResolutionDividesByTheScaleAndKeepsInsideTheDisplay)
{
    BuildWithSizeParameter(0.0f);
    // At scale 2 the root is laid out in points.
    mBuilder->SetDisplays(Display(1920, 1080, 2.0));
    mBuilder->SetResolution("large");
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 600, 375), mRoot->getBounds());

    // A display with less room than the height: the root ends at its bottom.
    mBuilder->SetDisplays(Display(1920, 600));
    mBuilder->SetResolution("medium");
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 1000, 600), mRoot->getBounds());

    // The root's own aspect ratio wins when it is taller.
    mRoot->setSize(400, 400);
    mBuilder->SetDisplays(Display(1920, 1080));
    mBuilder->SetResolution("small");
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 800, 800), mRoot->getBounds());
}

TEST_F(ResolutionsTest, ScaledDisplaysSeeTheScreenInTheEditorsUnits)
{
    DisplayArea screen;
    screen.mUserArea = {0, 0, 3840, 2160};
    const auto system = std::make_shared<FixedDisplays>(std::vector<DisplayArea>{screen});
    const ScaledDisplays scaled(system, 2.0);
    const DisplayArea seen = scaled.GetDisplayAt({100, 100});
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 1920, 1080), seen.mUserArea);
    EXPECT_EQ(2.0, seen.mScale);
    EXPECT_EQ(0.5, seen.mScreenToArea);
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 1920, 1080), scaled.GetUserAreaUnion());
}

// ---------------------------------------------------------------------------------------------
// Bounds files

namespace {

const char* const kBoundsTree = R"(
    <label title="Panel" x="0" y="0" w="200" h="200" should-save-bounds="0">
      <label title="Knob" x="10" y="20" w="30" h="30"/>
      <label title="Fixed" x="50" y="50" w="30" h="30" should-save-bounds="0"/>
    </label>
    <label title="Other" x="250" y="0" w="50" h="50"/>)";

}  // namespace

TEST_F(BuilderTest, BoundsFilesRoundTripThroughTheDisplayScale)
{
    ASSERT_TRUE(
        Build(Skin(kBoundsTree, "", "", R"(x="0" y="0" w="400" h="300" should-save-bounds="0")")))
        << LogText();
    mBuilder->SetDisplays(Display(1920, 1080, 2.0));
    const std::string path = mFolder / "Skin_large_bounds.xml";
    ASSERT_TRUE(mBuilder->SaveComponentsBounds(path));
    const std::string text = TarnixTest::ReadFile(path);
    // Every component on the way nests; only the one that saves its bounds has a position, in
    // display pixels.
    EXPECT_EQ(5, CountOf(text, "<component "));
    EXPECT_EQ(2, CountOf(text, "x=\"")) << text;
    EXPECT_NE(std::string::npos, text.find("title=\"Knob\" x=\"20.000000\" y=\"40.000000\""))
        << text;
    EXPECT_LT(text.find("\"Root\""), text.find("\"Panel\""));
    EXPECT_LT(text.find("\"Panel\""), text.find("\"Knob\""));

    // Moved by the user, loaded back at another scale: the saved pixels divided by it.
    Component("Knob")->setTopLeftPosition(100, 100);
    mBuilder->SetDisplays(Display(1920, 1080, 1.0));
    ASSERT_TRUE(mBuilder->LoadComponentsBounds(path));
    EXPECT_EQ(juce::Point<int>(20, 40), Component("Knob")->getPosition());
    // The parent keeps the position for its next layout.
    Component("Panel")->setSize(400, 400);
    EXPECT_EQ(juce::Point<int>(40, 80), Component("Knob")->getPosition());
    EXPECT_EQ(juce::Point<int>(50, 50), Component("Fixed")->getPosition() / 2);
}

TEST_F(BuilderTest, BoundsFilesSkipWhatTheyCannotApply)
{
    ASSERT_TRUE(Build(Skin(kBoundsTree))) << LogText();
    mBuilder->SetDisplays(Display(1920, 1080));
    const auto load = [this](const std::string& entries) {
        return mBuilder->LoadComponentsBounds(
            Write("bounds.xml", "<rootnode><component title='Root' x='5' y='5'>" + entries +
                                    "</component></rootnode>"));
    };
    // A component that no longer exists is skipped with its subtree; the root's own position
    // is not applied.
    EXPECT_TRUE(
        load("<component title='Gone'><component title='Knob' x='1' y='1'/></component>"
             "<component title='Panel'><component title='Knob' x='11' y='12'/>"
             "</component>"));
    EXPECT_EQ(juce::Point<int>(11, 12), Component("Knob")->getPosition());
    EXPECT_EQ(juce::Point<int>(0, 0), mRoot->getPosition());

    // Unreadable positions are skipped, logged; what follows still applies.
    const char* const unreadable[] = {"abc", "", "nan", "1e99"};
    for (const char* x : unreadable)
    {
        EXPECT_TRUE(load(std::string("<component title='Panel'><component title='Knob' x='") + x +
                         "' y='3'/></component><component title='Other' x='7' y='8'/>"))
            << x;
        EXPECT_EQ(juce::Point<int>(11, 12), Component("Knob")->getPosition()) << x;
    }
    EXPECT_TRUE(Logged("Unreadable saved position (x:abc,y:3) of Knob"));
    EXPECT_EQ(juce::Point<int>(7, 8), Component("Other")->getPosition());
    // Leading blanks and trailing text are read as the standard conversion reads them.
    EXPECT_TRUE(
        load("<component title='Panel'><component title='Knob' x=' 4.5px' y='+6'/>"
             "</component>"));
    EXPECT_EQ(juce::Point<int>(4, 6), Component("Knob")->getPosition());

    // Missing file or root element: false, nothing moves. A nameless entry is a description
    // error.
    EXPECT_FALSE(mBuilder->LoadComponentsBounds(mFolder / "missing.xml"));
    EXPECT_FALSE(mBuilder->LoadComponentsBounds(Write("other.xml", "<other/>")));
    EXPECT_THROW(load("<component x='1' y='1'/>"), CException);
    EXPECT_EQ(juce::Point<int>(4, 6), Component("Knob")->getPosition());
}

TEST_F(BuilderTest, BoundsFilesThatCannotBeWrittenAnswerFalse)
{
    ASSERT_TRUE(Build(Skin(kBoundsTree))) << LogText();
    const std::string path = mFolder / "no-such-folder/bounds.xml";
    EXPECT_FALSE(mBuilder->SaveComponentsBounds(path));
    EXPECT_FALSE(mBuilder->SaveRootComponentPosition(path));
    EXPECT_TRUE(Logged("Cannot write the bounds file " + path));

    mRoot->setTopLeftPosition(3, 4);
    const std::string shortForm = mFolder / "short.xml";
    ASSERT_TRUE(mBuilder->SaveRootComponentPosition(shortForm));
    const std::string text = TarnixTest::ReadFile(shortForm);
    EXPECT_EQ(1, CountOf(text, "<component "));
    EXPECT_NE(std::string::npos, text.find("title=\"Root\" x=\"3\" y=\"4\"")) << text;
}

// A component of the kind the about box opens.
class TestAboutPanel : public SmartComponent, public IAboutPanel
{
public:
    explicit TestAboutPanel(const std::string& name) : SmartComponent(name) {}
};

TEST_F(BuilderTest, TheAboutBoxOpensOnlyAnAboutPanelOfThatName)
{
    struct Case
    {
        const char* mBody;
        bool mOpens;
    };
    const Case cases[] = {
        {R"(<label title="Other" x="0" y="0" w="10" h="10"/>)", false},
        // A component of another kind that bears the name is refused.
        {R"(<label title="AboutPanel" x="0" y="0" w="10" h="10" hide="1"/>)", false},
        {R"(<test-about title="AboutPanel" x="0" y="0" w="10" h="10" hide="1"/>)", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mBody);
        TearDown();
        SetUp();
        mBuilder->AddComponentElement("test-about", {[](XmlNode*, const std::string& title,
                                                        UIBuilder&) -> SmartComponent* {
                                                         return new TestAboutPanel(title);
                                                     },
                                                     false});
        ASSERT_TRUE(Build(Skin(c.mBody))) << LogText();
        mBuilder->OpenAboutBox();
        EXPECT_EQ(Logged("No component called AboutPanel"), !c.mOpens);
        if (SmartComponent* panel = Component("AboutPanel"))
        {
            EXPECT_EQ(panel->isVisible(), c.mOpens);
        }
    }
}

TEST_F(ResolutionsTest, ResolutionsOutsideOneTo16384PixelsFailTheBuild)
{
    struct Case
    {
        const char* w;
        const char* h;
        bool builds;
    };
    const Case cases[] = {
        {"1", "1", true},
        {"16384", "16384", true},
        {"1280", "1000000000", false},
        {"1000000000", "936", false},
        {"16385", "936", false},
        {"-1280", "936", false},
        {"1280", "0", false},
        {"0.5", "936", false},
        // Not a number: zero divided by zero.
        {"1280", "0/0", false},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        const std::string resolutions = std::string("<resolutions><resolution name='big' w='") +
                                        c.w + "' h='" + c.h + "'/></resolutions>";
        const std::string what = std::string(c.w) + " x " + c.h;
        EXPECT_EQ(c.builds, Build(Skin("", resolutions))) << what << "\n" << LogText();
        EXPECT_EQ(c.builds, mBuilder->GetBuildError().empty()) << what;
        if (!c.builds && std::string(c.h) != "0/0")
        {
            EXPECT_NE(std::string::npos, mBuilder->GetBuildError().find("out of range"))
                << what << ": " << mBuilder->GetBuildError();
        }
    }
}
