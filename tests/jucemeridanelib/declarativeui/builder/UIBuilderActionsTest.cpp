// UIBuilder actions: the action table and titles, action arrays and layouts, component
// references, the "connect" forms (one destination, "*", part of titles, actions at either end)
// and "multi_connect", and connections against destroyed owners.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include "jucemeridanelib/declarativeui/support/BuilderTestSupport.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::BuilderTest;
using TarnixTest::JournalAction;

namespace {

// A component with the "Poke" slot of the journal actions.
class PokeComponent : public SmartComponent
{
public:
    // The journal is kept by reference inside the slot, so it has to outlive the component. The
    // name is read when the slot runs, not when it is registered.
    PokeComponent(const std::string& name, std::vector<std::string>& journal) : SmartComponent(name)
    {
        RegisterSlot<void()>("Poke", e_void_void,
                             [this, &journal] { journal.push_back("poke:" + GetComponentName()); });
    }
};

// Labels differ only in title and x. The title goes between single quotes, so it must not contain
// one.
std::string Label(const std::string& title, int x)
{
    return "<label title='" + title + "' x='" + std::to_string(x) + "' y='0' w='5' h='5'/>";
}

// The names of the destinations of a source's connections of one signal, sorted.
std::vector<std::string> Destinations(Signals& source, const std::string& signal)
{
    // Reads the connections held by the source itself, so the source may be a component or an
    // action.
    std::vector<std::string> names;
    for (const ConnectionKey& key : source.GetConnections())
    {
        if (key.mSignalName != signal)
            continue;
        // A destination is tried as a component first and then as an action, as each has its own
        // name getter. One that is neither is left out without notice.
        if (auto* component = dynamic_cast<SmartComponent*>(key.mDestination))
            names.push_back(component->GetComponentName());
        else if (auto* action = dynamic_cast<ISmartComponentListener*>(key.mDestination))
            names.push_back(action->GetListenerName());
    }
    // Sorting makes the result independent of the order of connection. Capitals come before small
    // letters, so "row_3" follows "Rows". Duplicates are kept, so a slot connected twice would
    // show up twice.
    std::sort(names.begin(), names.end());
    return names;
}

class BuilderActionsTest : public BuilderTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the registrations below need its builder. They belong to
        // that builder, so a test that calls TearDown and SetUp again gets them anew.
        BuilderTest::SetUp();
        AddJournalAction("tagged");
        // The flag sets this kind apart: its actions turn up in GetLayouts(), while those of
        // "tagged" do not.
        AddJournalAction("layout", true);
        // The created components write to the fixture's journal through a reference, so they must
        // not run their slot after the fixture is gone.
        mBuilder->AddComponentElement("poke",
                                      {[this](XmlNode*, const std::string& title, UIBuilder&) {
                                           return new PokeComponent(title, mJournal);
                                       },
                                       false});
    }

    JournalAction* Action(const std::string& title)
    {
        // Gives null for an unknown title or for an action of another class. Callers that use the
        // result directly rely on a build that succeeded.
        return dynamic_cast<JournalAction*>(mBuilder->GetComponentListener(title));
    }

    std::vector<std::string> Pokes() const
    {
        // The journal also holds "init:" and "deleted:" lines, so only those starting with "poke:"
        // are kept, in the order in which the slots ran.
        std::vector<std::string> pokes;
        for (const std::string& line : mJournal)
            if (line.rfind("poke:", 0) == 0)
                pokes.push_back(line);
        return pokes;
    }
};

}  // namespace

// One failing build serves all the checks here: the connections made before the failing element
// are inspected afterwards.
TEST_F(BuilderActionsTest, ConnectToEveryComponentOrToPartsOfTitles)
{
    // The titles probe the matching of "Row": it stands at the start in "Row_1" and "Rows" and at
    // the end in "MyRow" and "PokeRow", while "row_3" differs in case and must not match.
    const std::string body = Label("A", 0) + Label("B", 10) + Label("Row_1", 20) +
                             Label("MyRow", 30) + Label("row_3", 40) + Label("Rows", 50) +
                             "<poke title='PokeRow' x='60' y='0' w='5' h='5'/>";
    // The order of the elements matters. "all" and "part" stand before "pokes", which fails, so
    // their connections exist when they are checked. "ActionRow" also contains "Row", but lacks
    // the slots that these two ask for.
    const std::string actions = R"(
        <tagged title="ActionRow"/>
        <connect title="all" src="A" signal="MouseUpVoid" dest="*" slot="CloseComponentVoid"/>
        <connect title="part" src="B" signal="MouseUpVoid" dest="Row" subname="1" slot="OpenComponentVoid"/>
        <connect title="pokes" src="B" signal="MouseDownVoid" dest="Row" subname="2" slot="Poke"/>
        <connect title="exact" src="B" signal="IsVisible" dest="Rows" subname="abc" slot="CloseComponentVoid"/>
        <connect title="zero" src="B" signal="IsNotVisible" dest="Rows" subname="0" slot="CloseComponentVoid"/>)";
    EXPECT_FALSE(Build(Skin(body, "", actions)));
    // "*": every component, the root included; the action has no such slot and is skipped.
    EXPECT_EQ((std::vector<std::string>{"A", "B", "MyRow", "PokeRow", "Root", "Row_1", "Rows",
                                        "row_3"}),
              Destinations(*Component("A"), "MouseUpVoid"));
    // A part of titles: case-sensitive, anywhere in the title.
    EXPECT_EQ((std::vector<std::string>{"MyRow", "PokeRow", "Row_1", "Rows"}),
              Destinations(*Component("B"), "MouseUpVoid"));
    // "Poke": the first component without it ("MyRow") stops the build; what came before stays.
    EXPECT_TRUE(
        Logged("Cannot connect signal MouseDownVoid from component  (B) to slot Poke for component "
               "(MyRow)"));
    // "MyRow" is refused before "PokeRow" gets its connection, although "Row_1" is declared
    // earlier in the body. The matches are thus taken in title order, and nothing is connected for
    // this signal.
    EXPECT_EQ(std::vector<std::string>{}, Destinations(*Component("B"), "MouseDownVoid"));
}

// The build succeeds here because every match of "Poke" has the slot: the component "PokeRow" and
// the action "PokeAction".
TEST_F(BuilderActionsTest, SubnamesAndActionsAtEitherEnd)
{
    const std::string body =
        Label("B", 10) + Label("Rows", 50) + "<poke title='PokeRow' x='60' y='0' w='5' h='5'/>";
    // With subname "2" the dest is a part of titles and reaches both a component and an action.
    // With "abc" and "0" it is the full title of one label, which is then the single destination
    // expected.
    const std::string actions = R"(
        <tagged title="PokeAction"/>
        <tagged title="Other"/>
        <connect title="pokes" src="B" signal="MouseDownVoid" dest="Poke" subname="2" slot="Poke"/>
        <connect title="exact" src="B" signal="IsVisible" dest="Rows" subname="abc" slot="CloseComponentVoid"/>
        <connect title="zero" src="B" signal="IsNotVisible" dest="Rows" subname="0" slot="CloseComponentVoid"/>
        <connect title="fromAction" src="Other" signal="Fired" dest="PokeRow" slot="Poke"/>
        <connect title="toAction" src="B" signal="MouseUpVoid" dest="Other" slot="Poke"/>)";
    ASSERT_TRUE(Build(Skin(body, "", actions))) << LogText();
    // Subname: components, then the actions that have the slot and match.
    EXPECT_EQ((std::vector<std::string>{"PokeAction", "PokeRow"}),
              Destinations(*Component("B"), "MouseDownVoid"));
    EXPECT_EQ(std::vector<std::string>{"Rows"}, Destinations(*Component("B"), "IsVisible"));
    EXPECT_EQ(std::vector<std::string>{"Rows"}, Destinations(*Component("B"), "IsNotVisible"));
    // Without a subname, a dest can also be the title of an action; no component is called
    // "Other".
    EXPECT_EQ(std::vector<std::string>{"Other"}, Destinations(*Component("B"), "MouseUpVoid"));
    // Here the action is the source, so its own connection list is read.
    EXPECT_EQ(std::vector<std::string>{"PokeRow"}, Destinations(*Action("Other"), "Fired"));

    // Firing by hand runs the "fromAction" connection and gives the first "poke:PokeRow" line.
    Action("Other")->mFired();
    // The simulated press raises MouseDownVoid, which adds one line from "PokeRow" and then one
    // from "PokeAction". Destinations() sorts its names, so only this journal shows that
    // components are served before actions.
    Component("B")->CallSlot<void()>("SimulateMouseDown");
    EXPECT_EQ((std::vector<std::string>{"poke:PokeRow", "poke:PokeRow", "poke:PokeAction"}),
              Pokes());
}

// Covers both orders of destruction: first a destination component dies before its source action,
// then a destination action dies before its source component.
TEST_F(BuilderActionsTest, ConnectionsNeverOutliveTheOwnersOfTheirSlots)
{
    const std::string body = Label("B", 10) + "<poke title='PokeRow' x='60' y='0' w='5' h='5'/>";
    const std::string actions = R"(
        <tagged title="Other"/>
        <connect title="toAction" src="B" signal="MouseDownVoid" dest="Other" slot="Poke"/>
        <connect title="fromAction" src="Other" signal="Fired" dest="PokeRow" slot="Poke"/>)";
    ASSERT_TRUE(Build(Skin(body, "", actions))) << LogText();
    // A plain pointer to an object owned by the builder. It is valid only until mBuilder is reset
    // further down.
    JournalAction* other = Action("Other");

    // The component that owns the slot goes first: the action's signal no longer reaches it.
    std::unique_ptr<SmartComponent> pokeRow = mRoot->RemoveChildEntry("PokeRow");
    // RemoveChildEntry handed over ownership, so this reset destroys the component. Its slot
    // captured the component's own pointer, so a connection left behind would call into freed
    // memory.
    pokeRow.reset();
    other->mFired();
    EXPECT_TRUE(Pokes().empty());

    // The builder (and its actions) goes before the tree: the component's signal reaches nothing.
    SmartComponent* b = Component("B");
    // The components live in the tree under mRoot, so "b" stays usable after this line, while
    // "other" no longer is.
    mBuilder.reset();
    // Confirms that the action is really gone, so the check that follows does test a signal whose
    // destination was destroyed.
    EXPECT_NE(mJournal.end(), std::find(mJournal.begin(), mJournal.end(), "deleted:Other"));
    b->CallSlot<void()>("SimulateMouseDown");
    EXPECT_TRUE(Pokes().empty());
}

TEST_F(BuilderActionsTest, MultiConnectJoinsEverySourceToEveryDestination)
{
    const std::string body = Label("A", 0) + Label("B", 10) + Label("C", 20) + Label("D", 30);
    // The aliases stand in two places, the signal and a dest name. The message expected below
    // quotes the signal after replacement.
    const std::string actions = R"(
        <multi_connect title="m" signal="ToggleX$S" slot="OpenComponentVoid">
          <src name="A"/><src name="B"/><dest name="C"/><dest name="$D"/>
        </multi_connect>)";
    const std::string constants =
        R"(<constants><string name="$S" value=""/><string name="$D" value="D"/></constants>)";
    // "ToggleX" is no signal of a plain component: the first pair fails.
    EXPECT_FALSE(Build(Skin(body, constants, actions)));
    EXPECT_TRUE(
        Logged("[multi_connect] Cannot connect signal ToggleX from component  (A) to slot "
               "OpenComponentVoid for component (C)"));

    // A second build needs a fresh builder and tree, because titles from the first attempt would
    // be refused as already used. The framework's own TearDown later closes this second round.
    TearDown();
    SetUp();
    const std::string good = R"(
        <multi_connect title="m" signal="IsVisible" slot="OpenComponentVoid">
          <src name="A"/><src name="B"/><dest name="C"/><dest name="$D"/>
        </multi_connect>)";
    ASSERT_TRUE(Build(Skin(body, constants, good))) << LogText();
    // Two sources and two destinations give four connections, so each source has to list both "C"
    // and "D".
    EXPECT_EQ((std::vector<std::string>{"C", "D"}), Destinations(*Component("A"), "IsVisible"));
    EXPECT_EQ((std::vector<std::string>{"C", "D"}), Destinations(*Component("B"), "IsVisible"));
    // The element's title is recorded among the actions, yet no listener object stands behind it,
    // so the lookup by title gives null.
    EXPECT_EQ(1u, mBuilder->GetContext().mActions.count("m"));
    EXPECT_EQ(nullptr, mBuilder->GetComponentListener("m"));
}

TEST_F(BuilderActionsTest, TitlesActionArraysAndLayouts)
{
    const std::string constants = R"(<constants><string name="$I" value=""/></constants>)";
    const std::string actions = R"(
        <tagged title="first"/>
        <layout title="L0"/>
        <array>
          <replace src="$I" from="1" to="2"/>
          <actions>
            <layout title="Lay$I"/>
            <connect title="c$I" src="View Component" signal="IsVisible" dest="View Component" slot="Skip$I"/>
          </actions>
        </array>)";
    // Each copy's connect fails on its own slot name: no such slot.
    EXPECT_FALSE(Build(Skin("", constants, actions)));
    EXPECT_TRUE(
        Logged("Cannot connect signal IsVisible from component  (View Component) to slot Skip1 for "
               "component (View Component)"));

    TearDown();
    SetUp();
    // "L0" stands outside the array and each of the two copies adds one layout and one tagged
    // action. Five actions are created in all, three of them layouts.
    const std::string arrayOfLayouts = R"(
        <layout title="L0"/>
        <array>
          <replace src="$I" from="1" to="2"/>
          <actions><layout title="Lay$I"/><tagged title="t$I"/></actions>
        </array>)";
    ASSERT_TRUE(Build(Skin("", constants, arrayOfLayouts))) << LogText();
    // Each nested call starts the list again: only the last copy's layout is left.
    ASSERT_EQ(1u, mBuilder->GetLayouts().size());
    // "L0" and "Lay1" have only dropped out of this list. They still exist as actions, as their
    // "init:" and "deleted:" lines show.
    EXPECT_EQ("Lay2", mBuilder->GetLayouts()[0]->GetListenerName());
    EXPECT_NE(nullptr, Action("t1"));
    EXPECT_NE(nullptr, Action("t2"));
    // Every action received its initialisation once the build was over.
    for (const char* title : {"L0", "Lay1", "Lay2", "t1", "t2"})
        EXPECT_NE(mJournal.end(),
                  std::find(mJournal.begin(), mJournal.end(), std::string("init:") + title))
            << title;

    // Actions go with the builder, in title order.
    mJournal.clear();
    // The journal was cleared just before, so it holds nothing but the lines of this destruction.
    // Title order puts "L0" and the "Lay" titles before "t1" and "t2", as capitals sort first.
    mBuilder.reset();
    EXPECT_EQ((std::vector<std::string>{"deleted:L0", "deleted:Lay1", "deleted:Lay2", "deleted:t1",
                                        "deleted:t2"}),
              mJournal);
}

// A refused action is already created when its title is checked, so the builder has to delete it.
// The "deleted:" lines prove that it does.
TEST_F(BuilderActionsTest, RefusedTitlesDeleteTheirObjectAndUnknownElementsFailTheBuild)
{
    // The label "A" is registered before the action, and components and actions share one set of
    // titles, so the action is the one refused.
    EXPECT_FALSE(Build(Skin(Label("A", 0), "", "<tagged title='A'/>")));
    EXPECT_TRUE(Logged("Name already used for component A."));
    EXPECT_NE(mJournal.end(), std::find(mJournal.begin(), mJournal.end(), "deleted:A"));

    TearDown();
    SetUp();
    EXPECT_FALSE(Build(Skin("", "", "<tagged title='T'/><tagged title='T'/>")));
    EXPECT_TRUE(Logged("ComponentListener T already found."));
    // Only the second "T" is deleted. The first still belongs to the live builder, hence exactly
    // one line and not two.
    EXPECT_EQ(1, std::count(mJournal.begin(), mJournal.end(), "deleted:T"));

    // An unknown element inside an action array fails the build like one outside.
    TearDown();
    SetUp();
    EXPECT_FALSE(Build(Skin("", "", "<array><actions><dial title='d'/></actions></array>")));
    EXPECT_TRUE(Logged("[XML] Actions - Node not existing dial"));
    // The failure is reported by the action step alone and must not also appear as an error in
    // parsing the file.
    EXPECT_FALSE(Logged("[XML] Error on parse file"));
    // The title is recorded even though the element is unknown, so the entry in mActions does not
    // prove that an action was created.
    EXPECT_EQ(1u, mBuilder->GetContext().mActions.count("d"));
}

TEST_F(BuilderActionsTest, ComponentReferencesOfActionElements)
{
    ASSERT_TRUE(
        Build(Skin(Label("Knob_2", 0), R"(<constants><string name="$N" value="2"/></constants>)")));
    // This element is not part of the built skin. Its attributes are resolved with the constants
    // and components that the build left in the builder, so "Knob_$N" becomes "Knob_2".
    TarnixTest::XmlFragment element("<animation component='Knob_$N' other='Nope'/>");
    XmlNode* node = element.Root();
    // The attribute and node names are passed separately because the attribute itself may be null,
    // and the error messages still have to name them.
    EXPECT_EQ(Component("Knob_2"),
              mBuilder->GetComponentFromAttribute(node->first_attribute("component"), "component",
                                                  "animation", true));
    // A missing attribute is allowed when the last argument is false, and the result is then null.
    EXPECT_EQ(nullptr, mBuilder->GetComponentFromAttribute(nullptr, "target", "animation", false));
    try
    {
        mBuilder->GetComponentFromAttribute(nullptr, "target", "animation", true);
        // Reached only if nothing was thrown; without it a silent return would pass the test.
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_EQ(0u, std::string(e.what()).find("Attribute (target) required not defined"));
    }
    try
    {
        // The false covers only an absent attribute. One that is present but names no component
        // throws all the same.
        mBuilder->GetComponentFromAttribute(node->first_attribute("other"), "other", "animation",
                                            false);
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_EQ(0u, std::string(e.what()).find("Widget (Nope) not found on node animation"));
    }
}
