// Pop-up panels and windows built from their elements: where they open over their parent and
// its backdrop, what closes them (backdrop clicks, Escape, the close button), the window's
// close button inside the window whatever the title height, and its painting (title bar,
// separator, the close glyph of the icon font).

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/windows/AWindow.h"

#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

namespace {

using Meridane::CException;
using Meridane::CSingleton;
using Meridane::JuceMeridaneLib::AColour;
using Meridane::JuceMeridaneLib::ATopLevelComponent;
using Meridane::JuceMeridaneLib::AWindow;
using Meridane::JuceMeridaneLib::Button;
using namespace TarnixTest;

const juce::KeyPress kEscape(juce::KeyPress::escapeKey);

class PopupPanelTest : public WidgetBuilderTest
{
protected:
    // A 400 x 300 panel "P" with the attributes in a 1000 x 700 root.
    ATopLevelComponent& BuildPanel(const std::string& attributes,
                                   const std::string& element = "toplevel")
    {
        BuildOrFail("<" + element + R"( title="P" x="0" y="0" w="400" h="300" )" + attributes +
                        "/>",
                    "");
        auto* panel = Get<ATopLevelComponent>("P");
        EXPECT_NE(panel, nullptr);
        return *panel;
    }

    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        mRootBounds = R"(x="0" y="0" w="1000" h="700")";
    }

    void BuildOrFail(const std::string& body, const std::string& sections)
    {
        ASSERT_TRUE(Build(Skin(body, sections, "", mRootBounds))) << LogText();
    }

    static juce::Colour Named(const char* name)
    {
        return CSingleton<AColour>::GetInstance()->GetColour(name);
    }

    std::string mRootBounds;
};

TEST_F(PopupPanelTest, OpensCentredAboveABackdropCoveringTheParent)
{
    ATopLevelComponent& panel = BuildPanel(R"(close-on-click="1" hide="1")");
    SmartComponent& backdrop = panel.GetBackdrop();
    // The backdrop is the panel's sibling, never its child, and hidden until the panel opens.
    EXPECT_EQ(backdrop.getParentComponent(), mRoot.get());
    EXPECT_EQ(backdrop.GetComponentName(), "P_TransparentPanel");
    EXPECT_FALSE(backdrop.isVisible());

    panel.OpenComponent("");
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(300, 200, 400, 300));
    EXPECT_TRUE(backdrop.isVisible());
    EXPECT_EQ(backdrop.getBounds(), juce::Rectangle<int>(0, 0, 1000, 700));
    // The panel lies directly above its backdrop, above every other child.
    const int count = mRoot->getNumChildComponents();
    EXPECT_EQ(mRoot->getChildComponent(count - 1), &panel);
    EXPECT_EQ(mRoot->getChildComponent(count - 2), &backdrop);
    // Clicks on the editor behind land on the backdrop.
    mRoot->setVisible(true);
    EXPECT_EQ(mRoot->getComponentAt(50, 50), &backdrop);

    // The backdrop reports its click at the press: the panel closes, the backdrop with it.
    backdrop.mouseDown(MouseEventAt(backdrop, {50.0f, 50.0f}, kLeftButton));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(backdrop.isVisible());
    EXPECT_TRUE(Logged("Click on transparent panel P_TransparentPanel"));
}

TEST_F(PopupPanelTest, AttributesChooseTheBackdropAndWhatClosesThePanel)
{
    struct Case
    {
        const char* mAttributes;
        juce::uint32 mBackdrop;
        bool mClickCloses;
        bool mEscapeCloses;
    };
    const Case cases[] = {
        {"", 0x00FFFFFFu, false, false},
        {R"(darkening-parent="1")", 0x7F000000u, false, false},
        {R"(close-on-click="1")", 0x00FFFFFFu, true, false},
        {R"(close-on-escape="1" darkening-parent="0")", 0x00FFFFFFu, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        TearDown();
        SetUp();
        ATopLevelComponent& panel = BuildPanel(c.mAttributes);
        EXPECT_EQ(panel.GetBackdrop().GetBackgroundColour().getARGB(), c.mBackdrop);

        panel.OpenComponent("");
        panel.GetBackdrop().mouseDown(MouseEventAt(panel.GetBackdrop(), {5.0f, 5.0f}, kLeftButton));
        EXPECT_EQ(panel.isVisible(), !c.mClickCloses);
        EXPECT_TRUE(Logged("Click on transparent panel P_TransparentPanel"));

        panel.OpenComponent("");
        // Escape is consumed only by a panel it closes; other keys never are.
        EXPECT_EQ(panel.keyPressed(kEscape), c.mEscapeCloses);
        EXPECT_EQ(panel.isVisible(), !c.mEscapeCloses);
        EXPECT_FALSE(panel.keyPressed(juce::KeyPress('a')));
    }
    // Set later, the darkening gives the same two colours.
    TearDown();
    SetUp();
    ATopLevelComponent& panel = BuildPanel("");
    panel.SetDarkening(true);
    EXPECT_EQ(panel.GetBackdrop().GetBackgroundColour().getARGB(), 0x7F000000u);
    panel.SetDarkening(false);
    EXPECT_EQ(panel.GetBackdrop().GetBackgroundColour().getARGB(), 0x00FFFFFFu);
}

TEST_F(PopupPanelTest, DescriptionErrors)
{
    EXPECT_FALSE(Build(Skin(R"(<toplevel title="P" close-on-click="yes"/>)")));
    EXPECT_NE(BuildError().find("Invalid argument for attribute close-on-click in node toplevel: "
                                "required 0 or 1"),
              std::string::npos)
        << BuildError();
    TearDown();
    SetUp();
    EXPECT_FALSE(Build(Skin(R"(<window title="W" w="100" h="100"/>)")));
    EXPECT_NE(BuildError().find("Attribute (window-title) required not defined"), std::string::npos)
        << BuildError();

    // A panel whose parent is no SmartComponent cannot be used.
    juce::Component plain;
    ATopLevelComponent panel("Lost", true, true);
    plain.addChildComponent(panel);
    try
    {
        panel.UpdateAfterChildrenLoading();
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_NE(std::string(error.what())
                      .find("The parent component of toplevel Lost should be a smartcomponent"),
                  std::string::npos);
    }
}

TEST_F(PopupPanelTest, TheCloseButtonStaysInsideTheWindowAndClosesIt)
{
    struct Case
    {
        const char* mTitleHeight;
        juce::Rectangle<int> mButton;
        int mTitleHeightPixels;
    };
    // A 400 x 300 window: the 40-pixel button sits in the title bar's right end with equal
    // margins, never above or right of the window.
    const Case cases[] = {
        {"", {360, 0, 40, 40}, 26},
        {R"(title-height="60")", {350, 10, 40, 40}, 60},
        {R"(title-height="BAR + 4")", {356, 4, 40, 40}, 48},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mTitleHeight);
        TearDown();
        SetUp();
        BuildOrFail(R"(<window title="P" window-title="Settings" x="0" y="0" w="400" h="300" )" +
                        std::string(c.mTitleHeight) + "/>",
                    R"(<constants><double name="BAR" value="44"/></constants>)");
        auto* window = Get<AWindow>("P");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetTitleHeight(), c.mTitleHeightPixels);
        Button& close = window->GetCloseButton();
        EXPECT_EQ(close.GetComponentName(), "P_Close");
        EXPECT_EQ(close.getBounds(), c.mButton);
        EXPECT_TRUE(window->getLocalBounds().contains(close.getBounds()));
        EXPECT_TRUE(close.isVisible());

        window->OpenComponent("");
        Click(close, {20.0f, 20.0f});
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->GetBackdrop().isVisible());
    }
}

TEST_F(PopupPanelTest, TheWindowOwnsItsCloseButton)
{
    // Built in code and never loaded: the window still deletes the button.
    juce::Component::SafePointer<Button> unloaded;
    {
        AWindow window("Code", "Title", 26, true);
        unloaded = &window.GetCloseButton();
    }
    EXPECT_EQ(unloaded, nullptr);

    BuildOrFail(R"(<window title="P" window-title="T" x="0" y="0" w="400" h="300"/>)", "");
    juce::Component::SafePointer<Button> loaded = &Get<AWindow>("P")->GetCloseButton();
    mBuilder.reset();
    mRoot.reset();
    EXPECT_EQ(loaded, nullptr);
}

TEST_F(PopupPanelTest, PaintsTitleBarSeparatorTitleAndCloseGlyph)
{
    // Distinct colours for each part, so that every pixel tells which part painted it.
    AColour& colours = *CSingleton<AColour>::GetInstance();
    colours.SetColour("window-bg", juce::Colour(0xFF102030u));
    colours.SetColour("window-title-bg", juce::Colour(0xFF405060u));
    colours.SetColour("window-title-text", juce::Colour(0xFFF0E0D0u));
    colours.SetColour("window-title-text-inactive", juce::Colour(0xFF00FF00u));
    BuildOrFail(R"(<window title="P" window-title="MIDI" title-height="60" x="0" y="0" w="400"
                           h="300" font="texgyreadventor-regular.otf" fontsize="20"/>)",
                "");
    auto* window = Get<AWindow>("P");
    ASSERT_NE(window, nullptr);
    Button& close = window->GetCloseButton();
    // Hovering the button and leaving it gives back the same look.
    close.mouseEnter(MouseEventAt(close, {20.0f, 20.0f}));
    close.mouseExit(MouseEventAt(close, {60.0f, 20.0f}));
    window->OpenComponent("");
    const juce::Image image = PaintComponent(*window);
    WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/awindow.png", image);

    // The title bar (60 pixels), the body below it.
    EXPECT_EQ(image.getPixelAt(5, 5), Named("window-title-bg"));
    EXPECT_EQ(image.getPixelAt(5, 59), Named("window-title-bg"));
    EXPECT_EQ(image.getPixelAt(5, 200), Named("window-bg"));
    // The separator: row 60 from x = 16 to x = 383.
    EXPECT_EQ(CountNear(image, {16, 60, 368, 1}, Named("window-title-text-inactive")), 368);
    EXPECT_EQ(image.getPixelAt(15, 60), Named("window-bg"));
    EXPECT_EQ(image.getPixelAt(384, 60), Named("window-bg"));
    // The title, centred in the bar left of the close button.
    const juce::Rectangle<int> title =
        BoundsOf(image.getClippedImage({0, 0, 340, 60}), Named("window-title-text"), 60);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_NEAR(title.getCentreX(), 200, 6);
    EXPECT_NEAR(title.getCentreY(), 30, 6);
    // The close glyph (a cross of the icon font) fills the middle of its 40 x 40 button.
    const juce::Rectangle<int> glyph =
        BoundsOf(image.getClippedImage(close.getBounds()), Named("window-title-text"), 60);
    ASSERT_FALSE(glyph.isEmpty());
    EXPECT_NEAR(glyph.getCentreX(), 20, 3);
    EXPECT_NEAR(glyph.getCentreY(), 20, 5);
    EXPECT_GE(glyph.getWidth(), 8);
    // A cross: its centre and its corners are drawn, the middles of its sides are not.
    const juce::Image button = image.getClippedImage(close.getBounds());
    const juce::Point<int> centre = glyph.getCentre();
    EXPECT_TRUE(ColourNear(button.getPixelAt(centre.x, centre.y), Named("window-title-text"), 60));
    EXPECT_FALSE(
        ColourNear(button.getPixelAt(centre.x, glyph.getY() + 1), Named("window-title-text"), 60));

    // Twice as high, twice as high a title bar.
    window->setSize(400, 600);
    const juce::Image tall = PaintComponent(*window);
    EXPECT_EQ(tall.getPixelAt(5, 115), Named("window-title-bg"));
    EXPECT_EQ(tall.getPixelAt(5, 125), Named("window-bg"));
}

}  // namespace
