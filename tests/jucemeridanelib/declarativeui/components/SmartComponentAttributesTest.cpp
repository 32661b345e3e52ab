// SmartComponent::GetSmartComponentAttribute: position and size with the position macros, the
// bounds check, flags, hit testing, mouse interception, visibility, images, colours and the
// extra drawables of a component element.

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/declarativeui/support/ComponentTestSupport.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::AddChild;
using TarnixTest::XmlFragment;

namespace {

// Fixture that reads one XML element at a time into a 400 by 300 parent. Components stay
// registered between reads of the same test, so the order of the Read and ErrorOf calls matters
// wherever an offset or a sibling macro is involved.
class SmartComponentAttributesTest : public TarnixTest::UiSingletonsTest
{
protected:
    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        // Image names such as "panel.png" are looked up in this temporary folder, where the image
        // test writes its files.
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mFolder.Path() + "/");
        mParent = std::make_unique<SmartComponent>("Parent");
        mParent->setBounds(0, 0, 400, 300);
        mParent->UpdateDrawablesSize();
    }

    // A new component of the element's title, added to the parent the way the builder does,
    // with the element's common attributes read; it is then registered with the parent.
    SmartComponent* Read(const std::string& xml)
    {
        XmlFragment element(xml);
        const XmlAttribute* title = element.Root()->first_attribute("title");
        auto* component = new SmartComponent(title != nullptr ? AttributeValue(*title) : "C");
        // The component joins the parent before its attributes are read, because FILL, PW, PH and
        // the bounds check need the parent's size.
        mParent->addAndMakeVisible(component);
        try
        {
            SmartComponent::GetSmartComponentAttribute(element.Root(), component, mContext);
        }
        catch (...)
        {
            // A component whose read failed is registered as well, so it counts as the previous
            // sibling of the next one unless the entries are cleared.
            mParent->AddChildComponentEntry(component);
            throw;
        }
        // Registration comes after the read; otherwise the component would be its own previous
        // sibling when offsets are resolved.
        mParent->AddChildComponentEntry(component);
        return component;
    }

    // Only CException is turned into text. Any other exception escapes and fails the test, and a
    // successful read gives the fixed text "no error".
    std::string ErrorOf(const std::string& xml)
    {
        try
        {
            Read(xml);
        }
        catch (const CException& e)
        {
            return ExceptionMessage(e);
        }
        return "no error";
    }

    TarnixTest::TempFolder mFolder;
    // Shared by the reads of one test: a constant or flag set here stays in force for the later
    // ones.
    UIBuilderContext mContext;
    std::unique_ptr<SmartComponent> mParent;
};

}  // namespace

TEST_F(SmartComponentAttributesTest, OffsetsFollowTheSiblingRegisteredLast)
{
    // No sibling yet: the offset counts from 0 and the default size is 0 by 0.
    EXPECT_EQ("Width is negative or null for component A",
              ErrorOf(R"(<label title="A" offset-x="10"/>)"));

    // The failed component A was registered too; without this call it would still be among the
    // parent's entries.
    mParent->ClearChildrenEntries();
    AddChild(*mParent, "Sibling", {20, 30, 100, 40});
    // The sibling ends at y = 30+40 = 70, so an offset of 5 gives 75. With no x or offset-x, its x
    // of 20 is kept, and its size of 100 by 40 is the default.
    EXPECT_EQ(juce::Rectangle<int>(20, 75, 100, 40),
              Read(R"(<label title="B" offset-y="5"/>)")->getBounds());
    // B is now the previous sibling: x is 20+100+5 = 125 and y stays at 75. Only the height is
    // overridden.
    EXPECT_EQ(juce::Rectangle<int>(125, 75, 100, 12),
              Read(R"(<label title="C" offset-x="5" h="12"/>)")->getBounds());
    // "x" wins over the offset, which then only gives the default size.
    EXPECT_EQ(juce::Rectangle<int>(3, 75, 100, 12),
              Read(R"(<label title="D" x="3" offset-x="50"/>)")->getBounds());
    // Macros of the previous sibling and of the parent in expressions.
    EXPECT_EQ(juce::Rectangle<int>(103, 87, 297, 213),
              Read(R"(<label title="E" x="PXE" y="PYE" w="FILL" h="FILL"/>)")->getBounds());
    // FILL takes what is left of the parent from the component's own position: 400-30 = 370 here.
    // For E above, PXE is 3+100 = 103 and PYE is 75+12 = 87, leaving 297 by 213.
    EXPECT_EQ(juce::Rectangle<int>(30, 0, 370, 150),
              Read(R"(<label title="F" x="30" y="0" w="FILL" h="PH/2"/>)")->getBounds());
    // The builder's own context keeps its macros.
    EXPECT_EQ(0u, mContext.mConstants.count("PW"));
}

TEST_F(SmartComponentAttributesTest, TheBoundsCheck)
{
    // Touching the parent's edge is allowed: 0+400 equals the width of 400 and passes.
    EXPECT_EQ("no error", ErrorOf(R"(<label title="Full" x="0" y="0" w="400" h="300"/>)"));
    // The check runs on the untruncated values: 0.5+400 exceeds 400, although the truncated 0+400
    // would fit. The vertical case is alike, with 1+299.5 = 300.5 against 300.
    EXPECT_EQ("Horizontal Bounds Failure: Wide (x:0.500000,w:400.000000) Parent : Parent (w:400)\n",
              ErrorOf(R"(<label title="Wide" x="0.5" y="0" w="400" h="1"/>)"));
    EXPECT_EQ("Vertical Bounds Failure: High (y:1.000000,h:299.500000) Parent : Parent (h:300)\n",
              ErrorOf(R"(<label title="High" x="0" y="1" w="1" h="299.5"/>)"));
    // Truncation would turn -0.5 into 0, so the sign has to be tested before the conversion to
    // int.
    EXPECT_EQ("Position X is negative for component N",
              ErrorOf(R"(<label title="N" x="-0.5" y="0" w="1" h="1"/>)"));
    // A size of exactly 0 is refused along with negative ones.
    EXPECT_EQ("Height is negative or null for component Z",
              ErrorOf(R"(<label title="Z" x="0" y="0" w="1" h="0"/>)"));
    // Earlier siblings do not supply a missing y when the element has no offset.
    EXPECT_EQ("Attribute (y) required not defined",
              ErrorOf(R"(<label title="Y" x="0" w="1" h="1"/>)"));
    // Unchecked: outside the parent and negative; fractions are only truncated at the end.
    EXPECT_EQ(juce::Rectangle<int>(-5, 290, 500, 50),
              Read(R"(<label title="Out" check-bounds="0" x="-5.9" y="290.7" w="500.2" h="50.9"/>)")
                  ->getBounds());
    // Values beyond the int range are refused rather than converted.
    EXPECT_EQ(
        "Bounds of component Huge out of range: 1e+20",
        ErrorOf(
            R"(<label title="Huge" check-bounds="0" x="100000000000000000000" y="0" w="1" h="1"/>)"));
    // 0/0 is NaN, for which every ordered comparison is false. A plain "w <= 0" test would let it
    // through, so the size check must be one that NaN fails.
    EXPECT_EQ("Width is negative or null for component Nan",
              ErrorOf(R"(<label title="Nan" x="0" y="0" w="0/0" h="1"/>)"));
}

TEST_F(SmartComponentAttributesTest, FlagsHitTestingAndMouseInterception)
{
    SmartComponent* c =
        Read(R"(<label title="C" x="0" y="0" w="10" h="10" should-save-bounds="0" is-resizing="0"
        is-opaque="1" save-buffer-to-image="1" alpha-hit-test="0" alpha-hit-test-threshold="abc" disable="1"
        url="https://example.org" tooltip="Tip" fg-color="FF010203" hover-color="FF040506" disable-color="80070809"
        dropshadow="1"/>)");
    EXPECT_FALSE(c->GetShouldSaveBounds());
    EXPECT_FALSE(c->GetIsResizing());
    EXPECT_TRUE(c->isOpaque());
    EXPECT_NE(nullptr, c->getCachedComponentImage());
    // The attribute and the member have opposite senses: alpha-hit-test="0" sets the "off" flag.
    EXPECT_TRUE(c->mAlphaHitTestOff);
    // A threshold that is not a number, here "abc", reads as 0 and raises no error.
    EXPECT_EQ(0.0f, c->mAlphaHitTestThreshold);
    EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ("https://example.org", c->GetUrl());
    EXPECT_EQ("Tip", c->GetTooltip());
    EXPECT_EQ(juce::Colour(0xFF010203u), c->GetForegroundColour());
    EXPECT_EQ(juce::Colour(0xFF040506u), c->GetHoverColour());
    // Colours are eight hex digits with alpha first, so 80070809 is half transparent.
    EXPECT_EQ(juce::Colour(0x80070809u), c->mDisableColour);
    // The effect is compared by address: it must be the component's own shadow object. JUCE does
    // not take ownership of an effect, so that object has to live as long as it is set.
    EXPECT_EQ(&c->GetDropShadow(), c->getComponentEffect());

    // Without the flags, bounds are saved, alpha hit testing stays on and no effect is set.
    SmartComponent* plain =
        Read(R"(<label title="P" x="0" y="0" w="10" h="10" alpha-hit-test-threshold="0.5"/>)");
    EXPECT_TRUE(plain->GetShouldSaveBounds());
    EXPECT_FALSE(plain->mAlphaHitTestOff);
    EXPECT_EQ(0.5f, plain->mAlphaHitTestThreshold);
    EXPECT_EQ(nullptr, plain->getComponentEffect());

    struct Case
    {
        const char* mXml;
        bool mSelf;
        bool mChildren;
    };
    // "1" leaves JUCE's defaults.
    bool defaultSelf = false;
    bool defaultChildren = false;
    // The defaults are asked of a fresh JUCE component, so the I3 row does not hard-code them.
    juce::Component().getInterceptsMouseClicks(defaultSelf, defaultChildren);
    // allow-click-on-children matters only together with intercept-mouse="0": I1 leaves it out and
    // blocks the children, I2 lets them through, and I3 sets it to 0 without any effect.
    for (
        const Case& k :
        {Case{R"(<label title="I1" x="0" y="0" w="1" h="1" intercept-mouse="0"/>)", false, false},
         Case{
             R"(<label title="I2" x="0" y="0" w="1" h="1" intercept-mouse="0" allow-click-on-children="1"/>)",
             false, true},
         Case{
             R"(<label title="I3" x="0" y="0" w="1" h="1" intercept-mouse="1" allow-click-on-children="0"/>)",
             defaultSelf, defaultChildren}})
    {
        bool self = false;
        bool children = false;
        Read(k.mXml)->getInterceptsMouseClicks(self, children);
        EXPECT_EQ(k.mSelf, self) << k.mXml;
        EXPECT_EQ(k.mChildren, children) << k.mXml;
    }
    // Flags take only 0 or 1; the word "true" is an error that names both the attribute and the
    // node.
    EXPECT_EQ("Invalid argument for attribute is-opaque in node label: required 0 or 1",
              ErrorOf(R"(<label title="B" x="0" y="0" w="1" h="1" is-opaque="true"/>)"));
}

TEST_F(SmartComponentAttributesTest, HidingByConstantAndInsideASlot)
{
    // The hide attribute may name a constant. A value of 1.2 is accepted as 1, while 2 is neither
    // 0 nor 1 and throws.
    mContext.mConstants["ON"] = 1.2;
    mContext.mConstants["TWO"] = 2;
    EXPECT_FALSE(Read(R"(<label title="H" x="0" y="0" w="1" h="1" hide="ON"/>)")->isVisible());
    EXPECT_TRUE(Read(R"(<label title="S" x="0" y="0" w="1" h="1" hide="0"/>)")->isVisible());
    EXPECT_EQ("Invalid argument for attribute hide in node label: required 0 or 1",
              ErrorOf(R"(<label title="T" x="0" y="0" w="1" h="1" hide="TWO"/>)"));
    // "hide-if-hosted" counts only in an editor built inside a slot.
    const char* hosted = R"(<label title="Hosted" x="0" y="0" w="1" h="1" hide-if-hosted="1"/>)";
    // The same element is read twice, and only mSlotUI changes in between, so the slot flag alone
    // decides the visibility.
    EXPECT_TRUE(Read(hosted)->isVisible());
    mContext.mSlotUI = true;
    EXPECT_FALSE(Read(hosted)->isVisible());
}

TEST_F(SmartComponentAttributesTest, BackgroundImagesGiveTheDefaultSize)
{
    ASSERT_TRUE(TarnixTest::WritePng(mFolder / "panel.png",
                                     TarnixTest::Filled(40, 25, juce::Colours::red)));
    ASSERT_TRUE(TarnixTest::WritePng(mFolder / "hover.png",
                                     TarnixTest::Filled(40, 25, juce::Colours::blue)));
    // With this constant, "$IMG.png" resolves to "panel.png".
    mContext.mStringConstants["$IMG"] = "panel";

    // Neither w nor h is given, so the image's 40 by 25 becomes the size.
    SmartComponent* c = Read(R"(<label title="C" bg-image="$IMG.png" x="5" y="5"/>)");
    EXPECT_EQ(juce::Rectangle<int>(5, 5, 40, 25), c->getBounds());
    // Without a hover image there are still two entries, the hover one pointing at the normal
    // image. The assertion stops the test before entries that do not exist are indexed.
    ASSERT_EQ(2u, c->GetImageEntries().size());
    EXPECT_EQ(c->GetImageEntries()[0].mPath, c->GetImageEntries()[1].mPath);
    EXPECT_EQ("bg-image-hover", c->GetImageEntries()[1].mName);

    // Width and height default separately: w="10" replaces the 40, while the height still comes
    // from the image.
    SmartComponent* hovered = Read(
        R"(<label title="D" bg-image="panel.png" bg-image-hover="hover.png" x="5" y="5" w="10"/>)");
    EXPECT_EQ(juce::Rectangle<int>(5, 5, 10, 25), hovered->getBounds());
    EXPECT_NE(hovered->GetImageEntries()[0].mPath, hovered->GetImageEntries()[1].mPath);

    // The message quotes the attribute as written, although its text contains the defined name
    // $IMG.
    EXPECT_EQ("Can't find background image $IMG2.png for component E",
              ErrorOf(R"(<label title="E" bg-image="$IMG2.png" x="0" y="0"/>)"));
    // A valid bg-image does not make up for a missing hover image; the read fails and the message
    // says which of the two is absent.
    EXPECT_EQ(
        "Can't find background image hover none.png for component F",
        ErrorOf(
            R"(<label title="F" bg-image="panel.png" bg-image-hover="none.png" x="0" y="0"/>)"));
}

TEST_F(SmartComponentAttributesTest, DrawingAttributesAndExtraDrawables)
{
    SmartComponent* c =
        Read(R"(<label title="C" x="0" y="0" w="100" h="50" bg-color="FF102030" text="Hi">
        <graphics>
          <drawable title="Box" x="10" y="10" w="50" h="20" bg-color="FFFF0000"/>
          <line title="Rule" x1="0" x2="PW" y1="PH" y2="PH" line-color="FF00FF00"/>
        </graphics>
      </label>)");
    EXPECT_EQ(juce::Colour(0xFF102030u), c->GetBackgroundColour());
    EXPECT_EQ("Hi", c->GetText());
    // The children of graphics become extra drawables in document order, Box at 0 and Rule at 1.
    ASSERT_EQ(2, c->GetNbExtraDrawables());
    EXPECT_EQ("Box", c->GetExtraDrawable(0)->GetName());
    EXPECT_EQ("Rule", c->GetExtraDrawable(1)->GetName());
    // The extra drawables paint within the component.
    const juce::Image image = TarnixTest::PaintComponent(*c);
    EXPECT_EQ(juce::Rectangle<int>(10, 10, 50, 20),
              TarnixTest::BoundsOf(image, juce::Colours::red, 2));

    // An unknown element inside graphics fails the read of the whole component, and the message
    // gives the element's name and the drawable's title.
    EXPECT_EQ(
        "Unknown drawable type : circle for drawable Ring",
        ErrorOf(
            R"(<label title="D" x="0" y="0" w="1" h="1"><graphics><circle title="Ring"/></graphics></label>)"));
}
