// UIBuilder: a complete description built under a root (log lines, tree, init order, arrays,
// styles, includes, connections), the pipeline's edge cases, and every description error turned
// into a failed build with its text.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"
#include "jucemeridanelib/declarativeui/support/BuilderTestSupport.h"

#include "jucemeridanelib/Midi/MidiConfigManager.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::BuilderTest;
using TarnixTest::CountOf;
using TarnixTest::WriteFile;

namespace {

// The description used by the large test below, with one example of each section. Worked positions
// in the 400 by 300 root: b is 400-2*10 = 380 wide; a gives only an offset, so it takes x, width
// and height from b and starts at 10+30+5 = 45; the rows stand at 10+$I*50, which is 60 for the
// first copy and 210 for the fourth. The panel states no bounds here, as they come from the
// included file.
const char* const kSampleSkin = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <lookandfeel>
    <constants name="combo-roundedcorner" value="3"/>
  </lookandfeel>
  <constants>
    <double name="MARGIN" value="10"/>
    <string name="$N" value="3"/>
    <string name="$I" value="0"/>
    <string name="__SKIN__" value="dark"/>
  </constants>
  <constants>
    <double name="IGNORED" value="1"/>
  </constants>
  <resolutions>
    <resolution name="small" w="800" h="500"/>
    <resolution name="large" path="big" w="1200" h="750"/>
  </resolutions>
  <predefined-styles>
    <predefined-style title="row" w="100" h="20" bg-color="FF202020"/>
  </predefined-styles>
  <sharedcomponents>
    <debugtoolbar/>
  </sharedcomponents>
  <components x="0" y="0" w="400" h="300">
    <label title="b" x="MARGIN" y="MARGIN" w="PW-2*MARGIN" h="30"/>
    <label title="a" offset-y="5"/>
    <smartcomponent title="KNOB_$N" x="0" y="100" w="FILL" h="50">
      <graphics>
        <line title="divider" x1="0" x2="PW" y1="0" y2="0"/>
      </graphics>
    </smartcomponent>
    <array title="rows">
      <replace src="$I" from="1" to="4"/>
      <components>
        <label title="Row_$I" predefined-style="row" x="10+$I*50" y="200"/>
      </components>
    </array>
    <xmlfile_component title="Panel" filename="panel.xml"/>
  </components>
  <actions>
    <connect title="c1" src="b" signal="MouseDownVoid" dest="Panel" slot="OpenComponentVoid"/>
    <multi_connect title="m1" signal="IsVisible" slot="OpenComponentVoid">
      <src name="a"/>
      <dest name="Row_1"/>
      <dest name="Row_2"/>
    </multi_connect>
    <watcher title="watch"/>
  </actions>
</rootnode>
)";

// The included file. It brings its own constants, styles and actions, and its components node
// gives the panel its bounds, with PANEL_W already usable there. Its connection ends on "a", which
// only the including file declares, so component names are shared between the two files.
const char* const kPanel = R"(<?xml version="1.0"?>
<rootnode>
  <constants>
    <double name="PANEL_W" value="120"/>
  </constants>
  <predefined-styles>
    <predefined-style title="small" w="20" h="10"/>
  </predefined-styles>
  <components x="250" y="10" w="PANEL_W" h="80">
    <label title="PanelLabel" predefined-style="small" x="5" y="5"/>
  </components>
  <actions>
    <connect title="c2" src="PanelLabel" signal="MouseUpVoid" dest="a" slot="CloseComponentVoid"/>
  </actions>
</rootnode>
)";

// Looks the connection up in the source component's own set. The key is made of both component
// pointers and both names, so a match needs the same objects as well as the same signal and slot.
// The source must not be null, since it is dereferenced at once.
bool HasConnection(SmartComponent* source, const std::string& signal, SmartComponent* destination,
                   const std::string& slot)
{
    return source->GetConnections().count(ConnectionKey{source, signal, destination, slot}) != 0;
}

}  // namespace

TEST_F(BuilderTest, TheSampleSkinBuildsItsTreeWithItsLogLinesAndInitOrder)
{
    // Both registrations must come before the build, because the elements are created during it.
    // Only labels and the watcher write to the journal, which is why KNOB_3 and Panel do not
    // appear in the expected list of hooks.
    AddJournalElement("label");
    AddJournalAction("watcher");
    // The include names its file without a folder and is looked up beside the including file, so
    // both are written to the same place before the build.
    Write("panel.xml", kPanel);
    const std::string path = Write("skin.xml", kSampleSkin);

    ASSERT_TRUE(mBuilder->BuildUI(path, "", false)) << LogText();

    // The tree, its geometry and the registry.
    const std::map<std::string, juce::Rectangle<int>> bounds{
        {"b", {10, 10, 380, 30}},       {"a", {10, 45, 380, 30}},
        {"KNOB_3", {0, 100, 400, 50}},  {"Row_1", {60, 200, 100, 20}},
        {"Row_4", {210, 200, 100, 20}}, {"Panel", {250, 10, 120, 80}},
        {"PanelLabel", {5, 5, 20, 10}},
    };
    for (const auto& [name, expected] : bounds)
    {
        // An assertion and not an expectation: the next line dereferences the component, so a
        // missing one has to end the test here.
        ASSERT_NE(nullptr, Component(name)) << name;
        EXPECT_EQ(expected, Component(name)->getBounds()) << name;
    }
    // Nine named components, namely b, a, KNOB_3, four rows, Panel and PanelLabel, plus the root
    // under its fixed name.
    EXPECT_EQ(10u, mBuilder->GetComponents().size());  // with "View Component"
    EXPECT_EQ(mRoot.get(), Component("View Component"));
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 400, 300), mRoot->getBounds());
    EXPECT_EQ(Component("Panel"), Component("PanelLabel")->getParentComponent());
    // Eight and not nine, because PanelLabel belongs to Panel. The array adds its four rows
    // directly to the root and has no component of its own.
    EXPECT_EQ(8, mRoot->GetNbChildren());
    EXPECT_EQ(1, Component("KNOB_3")->GetNbExtraDrawables());
    EXPECT_EQ(juce::Colour(0xFF202020u), Component("Row_3")->GetBackgroundColour());

    // Sections: look and feel, constants (the second section is not read), skin, resolutions,
    // shared components; the style maps are gone with the documents.
    const UIBuilderContext& context = mBuilder->GetContext();
    EXPECT_EQ(3.0f, CSingleton<ALookAndFeel>::GetInstance()->GetConstant("combo-roundedcorner"));
    // A second constants section in the same file is ignored without failing the build.
    EXPECT_EQ(0u, context.mConstants.count("IGNORED"));
    // The constants of the included file are still in the builder's context after the build.
    EXPECT_EQ(120.0, context.mConstants.at("PANEL_W"));
    EXPECT_EQ("dark", CSingleton<MeridaneImageManager>::GetInstance()->GetSkinName());
    ASSERT_EQ(2u, mBuilder->GetResolutionNames().size());
    EXPECT_EQ("big", mBuilder->GetResolutionNames()[1].mPath);
    EXPECT_EQ(1, context.mDebugToolbar);
    EXPECT_TRUE(context.mPredefinedStyles.empty());
    // The alias keeps the last copy's value.
    EXPECT_EQ("4", context.mStringConstants.at("$I"));
    // The alias is kept as a number as well as a text, which lets an expression such as 10+$I*50
    // use it.
    EXPECT_EQ(4.0, context.mConstants.at("$I"));

    // Hooks: each component once its children exist, then the passes in name order (byte order:
    // capitals first), the action after the components; "c1", "c2" and "m1" have no object.
    const std::vector<std::string> expected{
        "children:b",     "children:a",     "children:Row_1",      "children:Row_2",
        "children:Row_3", "children:Row_4", "children:PanelLabel", "init:PanelLabel",
        "init:Row_1",     "init:Row_2",     "init:Row_3",          "init:Row_4",
        "init:a",         "init:b",         "init:watch",          "end:PanelLabel",
        "end:Row_1",      "end:Row_2",      "end:Row_3",           "end:Row_4",
        "end:a",          "end:b"};
    // The children entries follow the order of creation, so b precedes a, while the init and end
    // passes run over sorted names, where a precedes b. The watcher takes part in the init pass
    // but has no end entry.
    EXPECT_EQ(expected, mJournal);
    // A plain connection is registered by its title but has no listener object behind it, so the
    // lookup gives null while the title still counts as taken.
    EXPECT_EQ(nullptr, mBuilder->GetComponentListener("c1"));
    EXPECT_EQ(1u, context.mActions.count("c1"));
    EXPECT_NE(nullptr, mBuilder->GetComponentListener("watch"));

    // Connections: the included file's action too.
    EXPECT_TRUE(
        HasConnection(Component("b"), "MouseDownVoid", Component("Panel"), "OpenComponentVoid"));
    // This one crosses the files: the source comes from the included file and the destination from
    // the including one.
    EXPECT_TRUE(HasConnection(Component("PanelLabel"), "MouseUpVoid", Component("a"),
                              "CloseComponentVoid"));
    // Both rows are hidden first, as otherwise finding them visible would prove nothing.
    Component("Row_1")->setVisible(false);
    Component("Row_2")->setVisible(false);
    // Opening "a" emits IsVisible, which the multiple connection m1 passes on to both of its
    // destinations.
    Component("a")->OpenComponent("");
    EXPECT_TRUE(Component("Row_1")->isVisible());
    EXPECT_TRUE(Component("Row_2")->isVisible());
    Component("Panel")->setVisible(false);
    // The simulated click makes b emit MouseDownVoid, and c1 turns that into opening the panel
    // hidden just above.
    Component("b")->CallSlot<void()>("SimulateMouseDown");
    EXPECT_TRUE(Component("Panel")->isVisible());

    // The log lines of the build, in order.
    const std::string log = LogText();
    // The number in parentheses is the depth of the include, and the one after "node" is the
    // position among the siblings. The array holds position 3, so the include is node 4, while the
    // components inside the array and inside the panel count from 0 again.
    const std::vector<std::string> lines{
        "[XML] Parse file " + path,
        "[XML] Set Current skin to dark",
        "[XML] (0) Add node 0:label, attribute = b",
        "[XML] (0) Add node 1:label, attribute = a",
        "[XML] (0) Add node 2:smartcomponent, attribute = KNOB_3",
        "[XML] Array - Duplicate node - No item - Add one duplicate. Src = $I Dest = 1",
        "[XML] Array - Duplicate node - No item - Add one duplicate. Src = $I Dest = 4",
        "[XML] Array - Duplicate node 4 times.",
        "[XML] (0) Add node 0:label, attribute = Row_1",
        "Build Array rows - parent : Root : ",
        "[XML] (0) Add node 4:xmlfile_component, attribute = Panel",
        "Read xmlfilecomponent " + mFolder.Path() + "/panel.xml",
        "[XML]     (1) Add node 0:label, attribute = PanelLabel",
        "[XML] Add actions connect (c2)",
        "BuildComponentsNode : ",
        "[XML] Add actions connect (c1)",
        "[XML] Add actions multi_connect (m1)",
        "[XML] Add actions watcher (watch)",
        "InitAfterAllGUILoaded : ",
        "InitAsynchronouslyAtTheEnd (not asynchronous for now) : ",
        "[Images] Loading time : ",
        "[XML] Parse file OK. (10 Components)",
        "Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder::BuildUI : ",
    };
    // Each search starts where the previous match ended. The lines must therefore appear in this
    // order, but other lines may stand between them.
    std::string::size_type at = 0;
    for (const std::string& line : lines)
    {
        const auto found = log.find(line, at);
        ASSERT_NE(std::string::npos, found) << "missing or out of order: " << line << "\n" << log;
        at = found + line.size();
    }
    // The closing line is written once for the whole build and not again for the included file.
    EXPECT_EQ(1, CountOf(log, "[XML] Parse file OK."));
    EXPECT_EQ(0, CountOf(log, "error"));
}

TEST_F(BuilderTest, PipelineEdgeCases)
{
    // A missing file: false, no exception, its own line.
    EXPECT_FALSE(mBuilder->BuildUI(mFolder / "none.xml", "", false));
    EXPECT_TRUE(Logged("[XML] File not existing " + (mFolder / "none.xml")));
    // A missing file is reported before any parsing, so the line used for errors in a description
    // must not appear.
    EXPECT_FALSE(Logged("[XML] Error on parse file"));

    // Components only: one unnamed resolution of the root's size.
    ASSERT_TRUE(Build(Skin("", "", "", R"(x="0" y="0" w="640" h="480")"))) << LogText();
    // Without a resolutions section the builder makes one up from the bounds of the components
    // node, so the list of resolutions is not empty after such a build.
    ASSERT_EQ(1u, mBuilder->GetResolutionNames().size());
    EXPECT_EQ("", mBuilder->GetResolutionNames()[0].mName);
    EXPECT_EQ(640, mBuilder->GetResolutionNames()[0].mW);
    EXPECT_EQ(480, mBuilder->GetResolutionNames()[0].mH);
}

TEST_F(BuilderTest, ADescriptionErrorEndsTheBuildWithItsText)
{
    // One faulty description and the error it must give.
    struct Case
    {
        // Names the row when an expectation fails; it plays no part in the build.
        const char* mWhat;
        std::string mSkin;
        // The start of the error text. It is searched for directly behind the path of the file, so
        // it must begin exactly as the message does, though the message may go on after it.
        const char* mText;
    };
    // A valid component shared by many rows. The connection rows need an existing L, so that the
    // one fault in them is the connection itself.
    const std::string label = R"(<label title="L" x="0" y="0" w="10" h="10"/>)";
    // Each row should hold a single fault, because the build stops at the first one and only that
    // text is logged. The bounds rows work against a root of 400 by 300: 395.5+10 = 405.5 is too
    // wide and 295+6 = 301 too high. In the row with letters, 0 to 3 asks for four copies starting
    // at x, and only x, y and z remain. The row with the same name twice nests the second L inside
    // another label, which shows that names are unique over the whole tree and not just among
    // siblings.
    const std::vector<Case> cases{
        // The file and its sections.
        {"empty file", "", "invalid string position"},
        {"closing brackets", "<rootnode><components/></rootnode></rootnode>",
         "expected element name"},
        {"no rootnode", "<other/>", "Node (rootnode) required not defined "},
        {"no components", "<rootnode/>", "Node (components) required not defined "},
        // Constants.
        {"constant without name", Skin("", "<constants><double value='1'/></constants>"),
         "Attribute (name) required not defined"},
        {"constant with a digit", Skin("", "<constants><double name='1A' value='1'/></constants>"),
         "Constants can't begin with a '-' or a number: 1A"},
        {"constant with a minus", Skin("", "<constants><string name='-A' value='1'/></constants>"),
         "Constants can't begin with a '-' or a number: -A"},
        {"double without value", Skin("", "<constants><double name='A'/></constants>"),
         "Attribute (value) required not defined"},
        {"macro prefix", Skin("", "<constants><double name='P' value='1'/></constants>"),
         "Constants already existing in map (substring or extrastring) : P"},
        {"string contained",
         Skin("",
              "<constants><string name='A' value='1'/><string name='AB' value='2'/></constants>"),
         "Constants already existing in map (substring or extrastring) : AB"},
        {"bad expression", Skin(R"(<label title="L" x="(10" y="0" w="10" h="10"/>)"),
         "Mismatching parenthesis in expression"},
        {"unfinished expression", Skin(R"(<label title="L" x="10+" y="0" w="10" h="10"/>)"),
         "Unexpected end of expression 10+"},
        // Resolutions.
        {"resolution without name",
         Skin("", "<resolutions><resolution w='1' h='1'/></resolutions>"),
         "Attribute (name) required not defined"},
        // Arrays and styles.
        {"child after a group", Skin("<array><group/><components/></array>"),
         "Group failed in array: as soon as there is a group, we cant have different children - "
         "move it to a group wihtout replace"},
        {"letters after z",
         Skin("<array><replace src='$L' from='0' to='3' src2='$K' from2='x'/><components/></array>",
              "<constants><string name='$L' value=''/><string name='$K' value=''/></constants>"),
         "Can't use letters in array node because it would go after Z."},
        {"item without src",
         Skin("<array><replace from='1' to='1'><item dest='x'/></replace><components/></array>"),
         "Attribute (src) required not defined"},
        {"item without dest2",
         Skin("<array><replace from='1' to='1'><item src='$A' dest='x' "
              "src2='$B'/></replace><components/></array>"),
         "Attribute (dest2) required not defined"},
        {"alias no constant",
         Skin("<array><replace src='$Q' from='1' to='1'/><components/></array>"),
         "Constants $Q has not be defined in constants"},
        {"array without components", Skin("<array><group><components/></group></array>"),
         "Node (components) required not defined "},
        {"styles child", Skin("", "<predefined-styles><style title='s'/></predefined-styles>"),
         "predefined-styles\t- Node not existing\tstyle"},
        {"style without title",
         Skin("", "<predefined-styles><predefined-style/></predefined-styles>"),
         "Attribute (title) required not defined"},
        {"style twice",
         Skin("",
              "<predefined-styles><predefined-style title='s'/></predefined-styles>"
              "<sharedcomponents><predefined-style title='s'/></sharedcomponents>"),
         "Style\ts already found\tin predefined styles"},
        {"style not existing",
         Skin(R"(<label title="L" predefined-style="nope" x="0" y="0" w="10" h="10"/>)"),
         "Style nope not existing"},
        // Components.
        {"no title", Skin(R"(<label x="0" y="0" w="10" h="10"/>)"),
         "Attribute (title) required not defined"},
        {"unknown element",
         Skin(R"(<label title="P" x="0" y="0" w="50" h="50"><dial title="D"/></label>)"),
         "[XML]     (1) Node not existing dial title = D"},
        {"same name twice",
         Skin(label + R"(<label title="P" x="0" y="0" w="50" h="50">)" + label + "</label>"),
         "Component L already found."},
        {"include without filename", Skin(R"(<xmlfile_component title="I"/>)"),
         "Attribute (filename) required not defined"},
        {"include not found", Skin(R"(<xmlfile_component title="I" filename="missing.xml"/>)"),
         "File not found missing.xml"},
        // Shared components and actions.
        {"shared component", Skin("", "<sharedcomponents><gizmo/></sharedcomponents>"),
         "sharedcomponent - Node not existing gizmo"},
        {"action without title", Skin(label, "", "<connect src='L'/>"),
         "Attribute (title) required not defined"},
        {"action named as component",
         Skin(label, "",
              "<connect title='L' src='L' signal='MouseUpVoid' dest='L' "
              "slot='CloseComponentVoid'/>"),
         "Name already used for component L."},
        {"action title twice",
         Skin(label, "",
              "<connect title='c' src='L' signal='MouseUpVoid' dest='L' slot='CloseComponentVoid'/>"
              "<connect title='c' src='L' signal='MouseDownVoid' dest='L' "
              "slot='CloseComponentVoid'/>"),
         "ComponentListener c already found."},
        // Common attributes.
        {"missing x", Skin(R"(<label title="L" y="0" w="10" h="10"/>)"),
         "Attribute (x) required not defined"},
        {"missing h", Skin(R"(<label title="L" x="0" y="0" w="10"/>)"),
         "Height is negative or null for component L"},
        {"zero width", Skin(R"(<label title="L" x="0" y="0" w="0" h="10"/>)"),
         "Width is negative or null for component L"},
        {"negative x", Skin(R"(<label title="L" x="-1" y="0" w="10" h="10"/>)"),
         "Position X is negative for component L"},
        {"negative y", Skin(R"(<label title="L" x="0" y="-2" w="10" h="10"/>)"),
         "Position Y is negative for component L"},
        {"too wide", Skin(R"(<label title="L" x="395.5" y="0" w="10" h="10"/>)"),
         "Horizontal Bounds Failure: L (x:395.500000,w:10.000000) Parent : Root (w:400)\n"},
        {"too high", Skin(R"(<label title="L" x="0" y="295" w="10" h="6"/>)"),
         "Vertical Bounds Failure: L (y:295.000000,h:6.000000) Parent : Root (h:300)\n"},
        {"no image", Skin(R"(<label title="L" bg-image="none.png" x="0" y="0" w="10" h="10"/>)"),
         "Can't find background image none.png for component L"},
        {"bad boolean", Skin(R"(<label title="L" x="0" y="0" w="10" h="10" disable="yes"/>)"),
         "Invalid argument for attribute disable in node label: required 0 or 1"},
        {"unknown drawable",
         Skin(
             R"(<label title="L" x="0" y="0" w="10" h="10"><graphics><circle title="c"/></graphics></label>)"),
         "Unknown drawable type : circle for drawable c"},
        {"drawable without title",
         Skin(R"(<label title="L" x="0" y="0" w="10" h="10"><graphics><line/></graphics></label>)"),
         "Attribute (title) required not defined"},
        // Connections.
        {"connect source",
         Skin(label, "", "<connect title='c' src='X' signal='s' dest='L' slot='t'/>"),
         "Connector src (X) not found on component or listener"},
        {"connect destination",
         Skin(label, "", "<connect title='c' src='L' signal='MouseUpVoid' dest='X' slot='t'/>"),
         "Component dest (X) not found on component or listener"},
        {"connect failure",
         Skin(label, "",
              "<connect title='c' src='L' signal='MouseUpVoid' dest='L' slot='SetHeight'/>"),
         "Cannot connect signal MouseUpVoid from component  (L) to slot SetHeight for component "
         "(L)"},
        {"connect without slot",
         Skin(label, "", "<connect title='c' src='L' signal='MouseUpVoid' dest='L'/>"),
         "Attribute (slot) required not defined"},
        {"multi_connect child",
         Skin(label, "",
              "<multi_connect title='m' signal='s' slot='t'><source name='L'/></multi_connect>"),
         "[multi_connect] Unknown node source, or missing name attribute"},
        {"multi_connect unnamed",
         Skin(label, "", "<multi_connect title='m' signal='s' slot='t'><src/></multi_connect>"),
         "[multi_connect] Unknown node src, or missing name attribute"},
        {"multi_connect empty",
         Skin(label, "",
              "<multi_connect title='m' signal='s' slot='t'><src name='L'/></multi_connect>"),
         "[multi_connect] Missing sources or destinations"},
        {"multi_connect source",
         Skin(label, "",
              "<multi_connect title='m' signal='s' slot='t'><src name='X'/><dest "
              "name='L'/></multi_connect>"),
         "[multi_connect] Connector src (X) not found on component or listener"},
        {"multi_connect destination",
         Skin(label, "",
              "<multi_connect title='m' signal='s' slot='t'><src name='L'/><dest "
              "name='X'/></multi_connect>"),
         "[multi_connect] Component dest (X) not found on component or listener"},
        {"multi_connect failure",
         Skin(label, "",
              "<multi_connect title='m' signal='MouseUpVoid' slot='nope'><src name='L'/><dest "
              "name='L'/></multi_connect>"),
         "[multi_connect] Cannot connect signal MouseUpVoid from component  (L) to slot nope for "
         "component (L)"},
    };
    for (const Case& c : cases)
    {
        // A failed build may leave components and constants behind, so every row starts with a new
        // fixture. The names L and c are used again and again and would otherwise clash.
        TearDown();
        SetUp();
        const std::string path = Write("skin.xml", c.mSkin);
        // Remembers how long the log is before the build. Only what comes after this point is
        // searched, so a text that was already there cannot make the row pass.
        const std::size_t before = LogText().size();
        EXPECT_FALSE(mBuilder->BuildUI(path, "", false)) << c.mWhat;
        const std::string log = LogText().substr(before);
        // The path and the expected text are joined into one string, so a message that belongs to
        // another file or merely appears elsewhere in the log does not count.
        EXPECT_NE(std::string::npos,
                  log.find("[XML] Error on parse file " + path + " : " + c.mText))
            << c.mWhat << "\n"
            << log;
    }
    // Over the whole table.
    EXPECT_TRUE(mLog.Contains(
        " Error parsing the XML document, you might have too many closing brackets "));
    EXPECT_TRUE(mLog.Contains(" Error on opening XML document "));
}

TEST_F(BuilderTest, ASectionThatReportsFalseLetsTheBuildGoOnAndFail)
{
    // Two unknown elements, each followed by a valid one: int stands between the constants A and
    // C, and tabbed_group stands before a good connection. What becomes of the valid followers
    // shows how each section reacts.
    const std::string skin = Skin(R"(<label title="L" x="0" y="0" w="10" h="10"/>)",
                                  "<constants><double name='A' value='1'/><int name='B' "
                                  "value='2'/><double name='C' value='3'/></constants>",
                                  "<tabbed_group title='tabs'/><connect title='c' src='L' "
                                  "signal='MouseUpVoid' dest='L' slot='CloseComponentVoid'/>");
    // The result is false although no exception text is logged: an unknown node in these two
    // sections only marks the build as failed.
    EXPECT_FALSE(Build(skin));
    EXPECT_TRUE(Logged("[XML] Constants Node not existing int title = B"));
    EXPECT_TRUE(Logged("[XML] Actions - Node not existing tabbed_group"));
    EXPECT_FALSE(Logged("[XML] Error on parse file"));
    // The rest of the constants section is skipped; everything else is built.
    EXPECT_EQ(1u, mBuilder->GetContext().mConstants.count("A"));
    // C comes after the unknown element and is never read, whereas A, which comes before it, is
    // kept.
    EXPECT_EQ(0u, mBuilder->GetContext().mConstants.count("C"));
    EXPECT_NE(nullptr, Component("L"));
    // The title of the unknown action is registered all the same, so it is taken for later
    // actions.
    EXPECT_EQ(1u, mBuilder->GetContext().mActions.count("tabs"));
    // Unlike the constants, the actions section carries on after an unknown node, so the
    // connection behind it is made.
    EXPECT_TRUE(HasConnection(Component("L"), "MouseUpVoid", Component("L"), "CloseComponentVoid"));
}

TEST_F(BuilderTest, TheMidiConfigurationMustHaveSixteenChannelsOf130Controllers)
{
    class Midi : public IMidiAssignmentManager
    {
    public:
        bool IsAftertouchController(int) override { return false; }
        bool IsPitchBendController(int) override { return false; }
        bool CheckMidiConfigDimensions(int channels, int controllers) override
        {
            // Channels come first, then controllers, which gives the text "16x130" compared below.
            mAsked = std::to_string(channels) + "x" + std::to_string(controllers);
            return mAnswer;
        }
        bool IsMidiLearnOn() override { return false; }
        int GetMidiLearnParamId() override { return 0; }
        int GetMidiAssignmentChangedParamId() override { return 0; }
        std::string GetParamName(int) override { return {}; }
        // Starts as true so that the first builder is accepted; the test switches it off for the
        // second one.
        bool mAnswer = true;
        std::string mAsked;
    } midi;
    SmartComponent root("R");
    // The question is put by the constructor itself, so no description has to be built. The
    // manager and the root are declared first and so outlive both builders, which hold on to their
    // addresses.
    TarnixTest::TestUIBuilder accepted(&root, mModel, &midi);
    EXPECT_EQ("16x130", midi.mAsked);
    midi.mAnswer = false;
    try
    {
        // The constructor is expected to throw, so this object never comes to life and the line
        // after it is reached only when the refusal does not happen.
        TarnixTest::TestUIBuilder refused(&root, mModel, &midi);
        FAIL() << "expected an exception";
    }
    catch (const CException& e)
    {
        // A position of 0 means that the message begins with this text; more may follow it.
        EXPECT_EQ(0, std::string(e.what()).find(
                         "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to "
                         "values on VST3 side"));
    }
}

TEST_F(BuilderTest, ThePresetManagerGivenReachesTheFactories)
{
    // The preset widgets and actions get the manager the editor was built with: any preset
    // manager of the library's interface, the plug-in's own included.
    IPresetManager presets;
    SmartComponent root("R");
    // The preset manager is the last argument, after the MIDI manager, which is null here. It is
    // passed by address and declared before the builder, so it is destroyed after it.
    TarnixTest::TestUIBuilder builder(&root, mModel, nullptr, 0, &presets);
    // Addresses are compared, so it has to be the very object that was given and not a copy of it.
    EXPECT_EQ(&presets, builder.GetPresetManager());
}

TEST_F(BuilderTest, ParameterNamesAreDecimalIdsAndOptionsReachEveryComponent)
{
    bool internal = false;
    EXPECT_EQ(12u, mBuilder->GetParamIdFromName("t", "12", internal));
    // The context offers the same conversion as a callable, and both ways must agree.
    EXPECT_EQ(12u, mBuilder->GetContext().mParamIdFromName("t", "12", internal));
    // A text without any digit is refused with an exception and does not become id 0.
    EXPECT_THROW(mBuilder->GetParamIdFromName("t", "cutoff", internal), std::invalid_argument);
    // 99999999999 is above 4294967295, the largest unsigned 32-bit number. It must be refused,
    // since a shortened value could be the id of another parameter.
    EXPECT_THROW(mBuilder->GetParamIdFromName("t", "99999999999", internal), std::out_of_range);

    ASSERT_TRUE(Build(Skin(R"(<label title="L" x="0" y="0" w="10" h="10"/>)")));
    // The strict flag is combined with the lowest bit, and the two together give the 3 expected
    // below. This shows that the components receive the whole value and not just the flag the
    // builder reads for itself.
    mBuilder->SetOptions(UIBuilder::kOptionStrictParamNames | 1u);
    EXPECT_TRUE(mBuilder->GetContext().mStrictParamNames);
    EXPECT_EQ(3u, mRoot->mOptions);
    // The label was built before the options were set, so they are handed on to existing
    // components too.
    EXPECT_EQ(3u, Component("L")->mOptions);
    mBuilder->SetOptions(0);
    // Setting the options replaces the former value, so a flag that is left out is switched off.
    EXPECT_FALSE(mBuilder->GetContext().mStrictParamNames);

    mBuilder->SetNKSHost(true);
    EXPECT_TRUE(mBuilder->IsNKSHost());
}

TEST_F(BuilderTest, ResourceFoldersOfTheDescriptionAndOfAKnownSlotInstrument)
{
    // The resource folders live in a singleton shared by every builder. This reference ends with
    // the instance destroyed on the last line, so nothing may use it after that.
    Resources& resources = *CSingleton<Resources>::GetInstance();
    const std::string skin = Skin("");

    // The description's own folder.
    WriteFile(mFolder / "editor/skin.xml", skin);
    ASSERT_TRUE(mBuilder->BuildUI(mFolder / "editor/skin.xml", "", true));
    // The folder is stored with a slash at its end, ready for a file name to be appended.
    EXPECT_EQ(mFolder / "editor/", resources.GetResourcesFolder());

    // An instrument shown in a slot of the preset player, whose data lies in a "data" folder:
    // <root>/Corvale/data/resources/slots/Tarnix/skin.xml.
    const std::string slotSkin = mFolder / "Corvale/data/resources/slots/Tarnix/skin.xml";
    WriteFile(slotSkin, skin);
    TarnixTest::TestUIBuilder slotBuilder(mRoot.get(), mModel);
    // The second argument names the instrument in the slot. The player's product folder is worked
    // out from the path, here the folder that holds "data", and the instrument's own data is then
    // expected in a folder beside it.
    ASSERT_TRUE(slotBuilder.BuildUI(slotSkin, "Tarnix", true)) << LogText();
    EXPECT_TRUE(Logged("[BuildUI Slot] Corvale Product Folder : " + (mFolder / "Corvale")));
    EXPECT_TRUE(Logged("[BuildUI Slot] Corvale : instrument_resources_path : " + mFolder.Path() +
                       "/Tarnix V3/data/resources"));
    // Taken as a copy, so that it can be compared with the list after the next build.
    const std::vector<std::string> folders = resources.GetSearchFolders();
    // The two lines below index the list, so a shorter one must stop the test here. Further
    // folders may follow these two.
    ASSERT_GE(folders.size(), 2u);
    // The order is the order of search: the folder inside the player comes first and the
    // instrument's own installation second.
    EXPECT_EQ(mFolder / "Corvale/data/resources/Tarnix/resources/", folders[0]);
    EXPECT_EQ(mFolder.Path() + "/Tarnix V3/data/resources/", folders[1]);

    // A name that is no instrument of the maker never becomes part of a folder.
    TarnixTest::TestUIBuilder strangerBuilder(mRoot.get(), mModel);
    // An unknown name is logged but does not fail the build, as the description itself is valid.
    ASSERT_TRUE(strangerBuilder.BuildUI(slotSkin, "../../etc", true));
    EXPECT_TRUE(Logged("[BuildUI Slot] Unknown instrument ../../etc"));
    // The list is exactly as the previous build left it, so no part of the unknown name was added
    // to it.
    EXPECT_EQ(folders, resources.GetSearchFolders());

    // The search list goes back to its defaults for the other tests.
    CSingleton<Resources>::DestroyInstance();
}
