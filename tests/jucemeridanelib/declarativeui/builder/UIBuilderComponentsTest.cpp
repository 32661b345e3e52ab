// UIBuilder components: the element table and its hooks, arrays of components, predefined
// styles, included files, and what becomes of a component whose attributes fail.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include "jucemeridanelib/declarativeui/support/BuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::BuilderTest;
using TarnixTest::CountOf;

TEST_F(BuilderTest, TheElementTableItsHooksAndTheCustomFallback)
{
    // A row that reads its own children, a row that creates nothing, and the custom hook.
    mBuilder->AddComponentElement("knob", {[this](XmlNode*, const std::string& title, UIBuilder&) {
                                               // The flag set to true in this row leaves the child
                                               // elements to the component, which notes
                                               // "children:K" in the journal. The builder therefore
                                               // never creates "Inside".
                                               return new TarnixTest::JournalComponent(title,
                                                                                       mJournal);
                                           },
                                           true});
    mBuilder->AddComponentElement("nothing", {[](XmlNode*, const std::string&, UIBuilder&) {
                                                  // A null result is no error: the element is passed
                                                  // over together with its children, so "NotBuilt" is
                                                  // not created and the build goes on.
                                                  return static_cast<SmartComponent*>(nullptr);
                                              },
                                              false});
    std::vector<std::string> customTitles;
    // The hook refers to the local list, so it may run only while this test is on the stack.
    // Returning null means that it does not create the element.
    mBuilder->mCustom = [&](XmlNode* node, const std::string& title) -> SmartComponent* {
        // Each call is recorded, so the list also shows which elements never reached the hook.
        customTitles.push_back(std::string(node->name()) + ":" + title);
        return std::string(node->name()) == "param-selector" ? new SmartComponent(title) : nullptr;
    };
    // The top elements are numbered from 0: graphics 0, knob 1, nothing 2, toolbar_preset 3 and
    // param-selector 4. Inside "T1", multiple_params takes number 2, which moves "T13" to 3.
    const std::string body = R"(
        <graphics/>
        <knob title="K" x="0" y="0" w="50" h="50">
          <label title="Inside" x="0" y="0" w="5" h="5"/>
        </knob>
        <nothing title="N"><label title="NotBuilt" x="0" y="0" w="5" h="5"/></nothing>
        <toolbar_preset title="T" x="60" y="0" w="100" h="100">
          <smartcomponent title="T1" x="0" y="0" w="50" h="50">
            <label title="T11" x="0" y="0" w="5" h="5"/>
            <label title="T12" x="5" y="0" w="5" h="5"/>
            <multiple_params param="1"/>
            <label title="T13" x="10" y="0" w="5" h="5"/>
          </smartcomponent>
        </toolbar_preset>
        <param-selector title="P" x="200" y="0" w="10" h="10"/>)";
    ASSERT_TRUE(Build(Skin(body))) << LogText();
    EXPECT_NE(nullptr, Component("K"));
    EXPECT_EQ(0, Component("K")->GetNbChildren());
    EXPECT_EQ(nullptr, Component("Inside"));
    EXPECT_EQ(nullptr, Component("N"));
    EXPECT_EQ(nullptr, Component("NotBuilt"));
    ASSERT_FALSE(mJournal.empty());
    EXPECT_EQ("children:K", mJournal.front());
    // Only the element missing from the table gets here. The rows added above and the built-in
    // elements are settled before the hook is asked.
    EXPECT_EQ(std::vector<std::string>{"param-selector:P"}, customTitles);
    EXPECT_NE(nullptr, Component("P"));
    // Three labels and not four children, since multiple_params creates no component of its own.
    EXPECT_EQ(3, Component("T1")->GetNbChildren());
    // Skipped elements still count in the numbering; four blanks per depth level.
    EXPECT_TRUE(Logged("[XML] (0) Add node 1:knob, attribute = K"));
    EXPECT_TRUE(Logged("[XML] (0) Add node 4:param-selector, attribute = P"));
    // "T12" lies two levels deep, so eight blanks of indentation follow the usual single blank
    // after the tag.
    EXPECT_TRUE(Logged("[XML]         (2) Add node 1:label, attribute = T12"));
    EXPECT_TRUE(Logged("[XML]         (2) Add node 3:label, attribute = T13"));
}

// The parent makes no difference to the uniqueness of a title: the two "X" labels sit in different
// parents and the second is still refused.
TEST_F(BuilderTest, ANameIsUniqueInTheWholeEditorAndTheSecondStaysHung)
{
    const std::string body = R"(
        <label title="A" x="0" y="0" w="50" h="50"><label title="X" x="0" y="0" w="5" h="5"/></label>
        <label title="B" x="60" y="0" w="50" h="50"><label title="X" x="1" y="1" w="5" h="5"/></label>)";
    // The build fails, but the tree made so far remains and can be examined.
    EXPECT_FALSE(Build(Skin(body)));
    EXPECT_TRUE(Logged("Component X already found."));
    SmartComponent* b = Component("B");
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(1, b->GetNbChildren());
    // The refused label is a child of "B" and has its own bounds, so it was placed and given its
    // attributes before the name was refused.
    EXPECT_EQ(juce::Rectangle<int>(1, 1, 5, 5), b->GetChild(0)->getBounds());
    // Lookup by name keeps giving the first "X", the one inside "A".
    EXPECT_EQ(Component("A"), Component("X")->getParentComponent());
}

TEST_F(BuilderTest, AComponentWhoseAttributesFailBelongsToItsParent)
{
    // "disable" takes 0 or 1, so "maybe" throws after the component has been created, at a moment
    // when something must already own it.
    EXPECT_FALSE(Build(Skin(R"(<label title="Good" x="0" y="0" w="5" h="5"/>
                              <label title="Bad" x="0" y="0" w="5" h="5" disable="maybe"/>)")));
    EXPECT_TRUE(Logged("Invalid argument for attribute disable in node label: required 0 or 1"));
    // Registered with the parent (which deletes it), not by name.
    ASSERT_EQ(2, mRoot->GetNbChildren());
    // Children keep the order of creation, so index 1 is the second label, after "Good".
    EXPECT_EQ("Bad", mRoot->GetChild(1)->GetComponentName());
    EXPECT_EQ(nullptr, Component("Bad"));
}

TEST_F(BuilderTest, ArraysOfComponents)
{
    const std::string sections = R"(<constants>
        <string name="$I" value=""/>
        <string name="$L" value=""/>
        <string name="$NAME" value=""/>
      </constants>)";
    const std::string body = R"(
        <array title="keys">
          <replace src="$I" from="1" to="3" src2="$L" from2="A">
            <item src="$NAME" dest="Key$L$I"/>
          </replace>
          <components>
            <label title="$NAME" x="10+$I*50" y="0" w="40" h="10"/>
          </components>
        </array>
        <array title="empty">
          <replace src="$I" from="5" to="4"/>
          <components><label title="Never" x="0" y="0" w="5" h="5"/></components>
        </array>
        <array title="groups">
          <components/>
          <group>
            <replace src="$I" from="1" to="2"/>
            <components><label title="G$I" x="$I*10" y="50" w="5" h="5"/></components>
          </group>
          <group>
            <components><label title="Plain" offset-x="3"/></components>
          </group>
        </array>
        <label title="After$I" x="0" y="100" w="5" h="5"/>)";
    ASSERT_TRUE(Build(Skin(body, sections))) << LogText();
    EXPECT_EQ(60, Component("KeyA1")->getX());
    EXPECT_EQ(110, Component("KeyB2")->getX());
    EXPECT_EQ(160, Component("KeyC3")->getX());
    // A range that ends below its start gives no copies, so its components are never created and
    // the build still succeeds.
    EXPECT_EQ(nullptr, Component("Never"));
    EXPECT_EQ(10, Component("G1")->getX());
    EXPECT_EQ(20, Component("G2")->getX());
    // "Plain" gives only an offset and takes the rest from the component before it, "G2" at x 20
    // with width 5. So x is 20 + 5 + 3 = 28, while y, width and height are repeated.
    EXPECT_EQ(juce::Rectangle<int>(28, 50, 5, 5), Component("Plain")->getBounds());
    // The aliases keep the last copy's values.
    EXPECT_NE(nullptr, Component("After2"));
    // The line is logged once for each of the three copies and shows the dest as written, before
    // its aliases are replaced. That is why the same text is found three times.
    EXPECT_EQ(
        3,
        CountOf(
            LogText(),
            "[XML] Array - Duplicate node - Item - Add one duplicate. Src = $NAME Dest = Key$L$I"));
    // Even the empty array logs its count, so a range written the wrong way round can be found in
    // the log.
    EXPECT_TRUE(Logged("[XML] Array - Duplicate node 0 times."));
    EXPECT_TRUE(Logged("[XML] Array - Duplicate node 3 times."));
}

TEST_F(BuilderTest, StylesGiveDefaultsAndDoNotChain)
{
    // "wide" names "base" as its own style but has no height, which the last label relies on.
    // "shared" sits under another section and has to be found as well.
    const std::string sections = R"(
      <predefined-styles>
        <predefined-style title="base" w="30" h="30"/>
        <predefined-style title="wide" predefined-style="base" w="80" x="7" tooltip="from style"/>
      </predefined-styles>
      <sharedcomponents>
        <predefined-style title="shared" h="12"/>
      </sharedcomponents>)";
    const std::string body = R"(
        <label title="Own" predefined-style="wide" x="1" y="0" h="10"/>
        <label title="Styled" predefined-style="wide" y="20" h="10"/>
        <label title="Shared" predefined-style="shared" x="0" y="40" w="5"/>
        <label title="Unchained" predefined-style="wide" x="0" y="60"/>)";
    // Only "Unchained" fails, and it stands last, so the three labels before it are already placed
    // and can be checked.
    EXPECT_FALSE(Build(Skin(body, sections)));
    // The label's own x of 1 wins over the style's 7, while the missing width comes from the
    // style.
    EXPECT_EQ(juce::Rectangle<int>(1, 0, 80, 10), Component("Own")->getBounds());
    // Without an x of its own, this label does take the 7 from the style.
    EXPECT_EQ(juce::Rectangle<int>(7, 20, 80, 10), Component("Styled")->getBounds());
    EXPECT_EQ("from style", Component("Styled")->GetTooltip());
    // The height of 12 comes from the style under sharedcomponents; the width of 5 is the label's
    // own.
    EXPECT_EQ(juce::Rectangle<int>(0, 40, 5, 12), Component("Shared")->getBounds());
    // "wide" has no "h" and does not take "base"'s.
    EXPECT_TRUE(Logged("Height is negative or null for component Unchained"));
}

TEST_F(BuilderTest, IncludedFilesWithAndWithoutAComponentOfTheirOwn)
{
    // The components element has no attributes here, which decides that the file gets no component
    // of its own. The file also brings a style and an action to show that all three sections are
    // read.
    Write("flat.xml", R"(<rootnode>
        <predefined-styles><predefined-style title="tiny" w="4" h="4"/></predefined-styles>
        <components>
          <label title="Flat1" predefined-style="tiny" x="0" y="0"/>
          <label title="Flat2" predefined-style="tiny" offset-x="1"/>
        </components>
        <actions><tagged title="flatAction"/></actions>
      </rootnode>)");
    // The attributes on the components element are what make the including element create a
    // component.
    Write("boxed.xml", R"(<rootnode>
        <components x="100" y="100" w="50" h="50" bg-color="FF112233">
          <label title="Inner" x="0" y="0" w="5" h="5"/>
        </components>
      </rootnode>)");
    // Has to come before the build: flat.xml uses a "tagged" action, and an element that is not
    // registered would fail the build.
    AddJournalAction("tagged");
    const std::string body = R"(
        <label title="Holder" x="0" y="0" w="60" h="60">
          <xmlfile_component title="IgnoredTitle" filename="flat.xml"/>
        </label>
        <xmlfile_component title="Boxed" filename="boxed.xml"/>
        <label title="Late" predefined-style="tiny" x="200" y="0"/>)";
    ASSERT_TRUE(Build(Skin(body))) << LogText();
    // Without attributes: the components land in the current parent, no component of its own.
    EXPECT_EQ(Component("Holder"), Component("Flat1")->getParentComponent());
    // "Flat1" starts at 0 and is 4 wide, so an offset of 1 puts "Flat2" at 0 + 4 + 1 = 5. Both
    // sizes come from the style in the same file.
    EXPECT_EQ(juce::Rectangle<int>(5, 0, 4, 4), Component("Flat2")->getBounds());
    // The title of the including element is dropped when the file has no component to carry it.
    EXPECT_EQ(nullptr, Component("IgnoredTitle"));
    // The depth is 1, that of a direct child of "Holder", so the inclusion adds no level.
    EXPECT_TRUE(Logged("[XML]     (1) Add node 0:label, attribute = Flat1"));
    // Actions of an included file are registered with the same builder as those of the skin.
    EXPECT_NE(nullptr, mBuilder->GetComponentListener("flatAction"));
    // With attributes: a plain component named by the title.
    ASSERT_NE(nullptr, Component("Boxed"));
    // Bounds and colour come from the components element inside the file, whereas the title comes
    // from the element that includes it.
    EXPECT_EQ(juce::Rectangle<int>(100, 100, 50, 50), Component("Boxed")->getBounds());
    EXPECT_EQ(juce::Colour(0xFF112233u), Component("Boxed")->GetBackgroundColour());
    EXPECT_EQ(Component("Boxed"), Component("Inner")->getParentComponent());
    // A style of an included file serves later components of the build.
    EXPECT_EQ(juce::Rectangle<int>(200, 0, 4, 4), Component("Late")->getBounds());
}

// Covers a file without the root node, one without components, and inclusion that leads back to a
// file still being read.
TEST_F(BuilderTest, IncludedFileErrors)
{
    Write("norootnode.xml", "<other/>");
    Write("nocomponents.xml", "<rootnode/>");
    // The shortest cycle: the file includes itself, so the second opening must be refused or the
    // build would never end.
    Write(
        "self.xml",
        R"(<rootnode><components><xmlfile_component title="S" filename="self.xml"/></components></rootnode>)");
    Write(
        "ping.xml",
        R"(<rootnode><components><xmlfile_component title="P" filename="pong.xml"/></components></rootnode>)");
    // Together with ping.xml this makes a cycle of two. The skin opens ping, ping opens pong, and
    // pong asks for ping again, so the error names ping.xml. Comparing a file only with its direct
    // parent would miss this.
    Write(
        "pong.xml",
        R"(<rootnode><components><xmlfile_component title="Q" filename="ping.xml"/></components></rootnode>)");
    struct Case
    {
        const char* mFile;
        std::string mText;
    };
    // The messages contain full paths, so the expected texts are built from mFolder. Files and
    // texts are made once before the loop and therefore rely on the folder staying the same over
    // the restarts below.
    const std::vector<Case> cases{
        {"norootnode.xml",
         "Node (rootnode in file " + (mFolder / "norootnode.xml") + ") required not defined "},
        {"nocomponents.xml",
         "Node (components in file " + (mFolder / "nocomponents.xml") + ") required not defined "},
        {"self.xml", "Recursive inclusion of file " + (mFolder / "self.xml")},
        {"ping.xml", "Recursive inclusion of file " + (mFolder / "ping.xml")},
    };
    for (const Case& c : cases)
    {
        // TearDown comes first because the framework has already run SetUp for this test. Each
        // case then starts with a fresh builder, and the framework's own TearDown closes the last
        // one.
        TearDown();
        SetUp();
        EXPECT_FALSE(
            Build(Skin(std::string("<xmlfile_component title='I' filename='") + c.mFile + "'/>")))
            << c.mFile;
        // The file name and the whole log are printed on failure, since the loop alone would not
        // show which case broke.
        EXPECT_TRUE(Logged(c.mText)) << c.mFile << "\n" << LogText();
    }
}
