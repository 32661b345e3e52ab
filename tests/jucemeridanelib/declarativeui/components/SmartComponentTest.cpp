// SmartComponent: its signals and slots, the child registry and relative resizing, listeners,
// visibility with its veto, open and close, and destruction order.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/support/ComponentTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::AddChild;
using TarnixTest::CountOf;
using TarnixTest::LogCapture;
using TarnixTest::RecordingListener;
using TarnixTest::ScopedLogConfig;
using Journal = std::vector<std::string>;

namespace {

// Adds nothing to UiSingletonsTest; it exists so that these tests share that setup under their own
// suite name.
class SmartComponentTest : public TarnixTest::UiSingletonsTest
{
};

// Takes the pointer that AddChild returns, so a child's bounds can be compared in one expression.
// The pointer is dereferenced at once and must not be null.
juce::Rectangle<int> Bounds(const SmartComponent* c)
{
    return c->getBounds();
}

}  // namespace

TEST_F(SmartComponentTest, RegistersItsSignalsAndSlots)
{
    SmartComponent component("panel");
    EXPECT_EQ("panel", component.getName().toStdString());
    EXPECT_EQ("panel", component.GetName());

    // The type code belongs to the signal's contract: MouseDown carries a string, while
    // MouseDownVoid is a separate entry without arguments.
    const std::pair<const char*, int> signals[] = {
        {"ComponentChanged", e_void_string}, {"MouseDown", e_void_string},
        {"MouseDownVoid", e_void_void},      {"MouseUpVoid", e_void_void},
        {"IsVisible", e_void_void},          {"IsNotVisible", e_void_void},
        {"HeightChanged", e_void_int},       {"WidthChanged", e_void_int},
        {"ComponentDraggedY", e_void_int}};
    for (const auto& signal : signals)
    {
        // Reset for each name, so that a code left over from the previous signal cannot satisfy
        // the comparison.
        int type = -1;
        EXPECT_TRUE(component.GetType(signal.first, type)) << signal.first;
        EXPECT_EQ(signal.second, type) << signal.first;
    }
    const std::pair<const char*, int> slots[] = {{"SetSkin", e_void_string},
                                                 {"UpdateOnColorChanged", e_void_void},
                                                 {"SetText", e_void_string},
                                                 {"SetTextColor", e_void_string},
                                                 {"SetBackgroundColor", e_void_string},
                                                 {"SetBorderColor", e_void_string},
                                                 {"OpenComponent", e_void_string},
                                                 {"CloseComponent", e_void_string},
                                                 {"OpenComponentVoid", e_void_void},
                                                 {"CloseComponentVoid", e_void_void},
                                                 {"OpenOrCloseVoid", e_void_void},
                                                 {"OpenOrClose", e_void_int},
                                                 {"CloseOrOpen", e_void_int},
                                                 {"SetHeight", e_void_int},
                                                 {"SetWidth", e_void_int},
                                                 {"SimulateMouseDown", e_void_void},
                                                 {"SetEnabled", e_void_int},
                                                 {"SetDisabled", e_void_int}};
    for (const auto& slot : slots)
    {
        SignalSlotInfo info;
        // ASSERT ends the test at the first absent slot, because the type in info would mean
        // nothing after a failed lookup. The signal loop above uses EXPECT and carries on.
        ASSERT_TRUE(component.GetSlot(slot.first, info)) << slot.first;
        EXPECT_EQ(slot.second, info.mType) << slot.first;
    }
}

// The base entries are shared by every component and made when asked for; they still behave
// as entries registered first, and connect and disconnect by name like any other.
TEST_F(SmartComponentTest, BaseEntriesActAsRegisteredFirstAndConnectByName)
{
    // Registers two names the base already has, each with a different type: MouseDown without its
    // string and SetText with an int. The types differ so that a later lookup shows which entry
    // won.
    struct Panel : SmartComponent
    {
        Panel() : SmartComponent("panel")
        {
            RegisterSignal("MouseDown", e_void_void, &mOwn);
            RegisterSlot<void(int)>("SetText", e_void_int, [](int) {});
        }
        SignalVoidVoid mOwn;
    };
    // Has to exist before the panel, since the duplicate registrations happen in its constructor.
    LogCapture log;
    Panel panel;
    EXPECT_EQ(1, CountOf(log.Text(), "signal is registered for the second time : MouseDown"));
    EXPECT_EQ(1, CountOf(log.Text(), "slot is registered for the second time : SetText"));
    int type = -1;
    ASSERT_TRUE(panel.GetType("MouseDown", type));
    // The string type is the base entry's; had Panel's own registration won, this would be
    // e_void_void.
    EXPECT_EQ(e_void_string, type);
    EXPECT_TRUE(panel.HasSlot("SetText"));
    // Called with the base signature rather than the int one Panel offered. The text arriving in
    // GetText shows that the base slot ran and not the empty lambda.
    EXPECT_TRUE(panel.CallSlot<void(const std::string&)>("SetText", std::string("Rate")));
    EXPECT_EQ("Rate", panel.GetText());

    // A resize of the source reaches the destination's base slot; once the destination is
    // gone, the source's next resize calls nothing of it (a fault under AddressSanitizer).
    SmartComponent source("source");
    // Held on the heap so that it can be destroyed while the source is still alive.
    auto destination = std::make_unique<SmartComponent>("destination");
    // Starts at a width of 5, so the 40 expected below can only have come through the connection.
    destination->setSize(5, 5);
    // The connector is a temporary that is gone at the end of this statement; the connection it
    // made stays in force, as the next resize shows.
    ASSERT_TRUE(SignalConnector(&source, destination.get()).Connect("HeightChanged", "SetWidth"));
    // The new height, 40, travels as the signal's int argument and becomes the destination's
    // width.
    source.setSize(10, 40);
    EXPECT_EQ(40, destination->getWidth());
    destination.reset();
    source.setSize(10, 60);
    EXPECT_EQ(60, source.getHeight());
}

TEST_F(SmartComponentTest, DefaultsAndTheHoverColourOfTheSkin)
{
    // Put into the shared colour table before the component is built, so the value is there
    // whether it is read at construction or on request.
    CSingleton<AColour>::GetInstance()->SetColour("sc-hover", juce::Colour(0x40FFFFFFu));
    SmartComponent component("c");
    EXPECT_EQ(juce::Colour(0x40FFFFFFu), component.GetHoverColour());
    EXPECT_EQ(juce::Colour(0xD4555555u), component.mDisableColour);
    EXPECT_EQ(kNoColour, component.GetForegroundColour());
    // 64 of 255 alpha steps is about 0.251.
    EXPECT_FLOAT_EQ(64.0f / 255.0f, component.mAlphaHitTestThreshold);
    EXPECT_TRUE(component.mVisible);
    EXPECT_TRUE(component.GetCheckBounds());
    EXPECT_TRUE(component.GetShouldSaveBounds());
    EXPECT_TRUE(component.GetIsResizing());
    EXPECT_FALSE(component.DrawsAsImage());
    // The largest 32-bit int, which in effect leaves the height unlimited.
    EXPECT_EQ(2147483647, component.GetMaxHeight());
}

TEST_F(SmartComponentTest, SlotsSetTextColoursSizeAndEnablement)
{
    SmartComponent component("c");
    component.setSize(40, 20);
    component.CallSlot<void(const std::string&)>("SetText", std::string("Rate"));
    EXPECT_EQ("Rate", component.GetText());
    // Colours are hexadecimal with alpha first: FF is the alpha here and 112233 the red, green and
    // blue. The border colour below shows that a 0x prefix is accepted too.
    component.CallSlot<void(const std::string&)>("SetTextColor", std::string("FF112233"));
    EXPECT_EQ(juce::Colour(0xFF112233u), component.GetTextColour());
    // Text that is not hexadecimal does not throw; the background simply reads as kNoColour
    // afterwards.
    component.CallSlot<void(const std::string&)>("SetBackgroundColor", std::string("zz"));
    EXPECT_EQ(kNoColour, component.GetBackgroundColour());
    component.CallSlot<void(const std::string&)>("SetBorderColor", std::string("0x80FF0000"));
    EXPECT_EQ(juce::Colour(0x80FF0000u), component.GetBorderColour());
    // Each slot changes one dimension and keeps the other: 40 by 20 becomes 40 by 33, then 55 by
    // 33.
    component.CallSlot<void(int)>("SetHeight", 33);
    component.CallSlot<void(int)>("SetWidth", 55);
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 55, 33), component.getBounds());

    // Both slots behave as a test for greater than zero, not for non-zero: -3 disables through
    // SetEnabled, and -1 enables through SetDisabled. The rows run in order on one component, so
    // each starts from the state the previous row left.
    const struct
    {
        const char* slot;
        int value;
        bool enabled;
    } cases[] = {{"SetEnabled", 0, false},  {"SetEnabled", 1, true},  {"SetEnabled", -3, false},
                 {"SetDisabled", 1, false}, {"SetDisabled", 0, true}, {"SetDisabled", 2, false},
                 {"SetDisabled", -1, true}};
    for (const auto& c : cases)
    {
        component.CallSlot<void(int)>(c.slot, c.value);
        EXPECT_EQ(c.enabled, component.isEnabled()) << c.slot << " " << c.value;
    }
}

TEST_F(SmartComponentTest, ChildrenFollowTheParentWithRounding)
{
    SmartComponent parent("parent");
    parent.setSize(200, 100);
    // Stored as fractions of the 200 by 100 parent: 50/200, 25/100, 100/200 and 50/100. Quarters
    // and halves are exact in binary, so the doubles below can be compared closely.
    SmartComponent* child = AddChild(parent, "child", {50, 25, 100, 50});
    SmartComponent* fixed = AddChild(parent, "fixed", {10, 10, 20, 20});
    // Opts this child out of following the parent; it keeps its pixels through the resize below.
    fixed->SetIsResizing(false);
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(parent.GetChildRelativeBounds(child, x, y, w, h));
    EXPECT_DOUBLE_EQ(0.25, x);
    EXPECT_DOUBLE_EQ(0.25, y);
    EXPECT_DOUBLE_EQ(0.5, w);
    EXPECT_DOUBLE_EQ(0.5, h);

    // Both signals write to one journal, so their order is checked as well as their values: height
    // is announced before width.
    Journal changes;
    TarnixTest::Listen<e_void_int>(parent, "HeightChanged",
                                   [&](int v) { changes.push_back("h" + std::to_string(v)); });
    TarnixTest::Listen<e_void_int>(parent, "WidthChanged",
                                   [&](int v) { changes.push_back("w" + std::to_string(v)); });
    // The parent grows by half. The child's x is 0.25 * 300 = 75, its width 0.5 * 300 = 150 and
    // its height 0.5 * 150 = 75; only y needs rounding.
    parent.setSize(300, 150);
    EXPECT_EQ(juce::Rectangle<int>(75, 38, 150, 75), Bounds(child));  // 37.5 + 0.5 truncates to 38
    EXPECT_EQ(juce::Rectangle<int>(10, 10, 20, 20), Bounds(fixed));
    EXPECT_EQ((Journal{"h150", "w300"}), changes);
    // The drawables follow too.
    EXPECT_EQ(300, parent.GetBoundsWidth());
    EXPECT_EQ(150, child->GetBoundsWidth());

    // Layouts re-register fractions from pixels of the drawable size.
    parent.SetChildRelativeBounds(child, 0, 0, 150, 75);
    // The pixels were registered against a parent of 300 by 150, giving the fractions 0, 0, 0.5
    // and 0.5. Doubling the parent therefore yields 300 by 150 at the origin; with the old
    // fractions x would have been 0.25 * 600 = 150.
    parent.setSize(600, 300);
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 300, 150), Bounds(child));
}

TEST_F(SmartComponentTest, AParentWithoutSizeKeepsPixelsUntilItHasOne)
{
    SmartComponent parent("parent");
    // The parent is still 0 by 0, so there is nothing to divide by and no fractions can be formed
    // yet.
    SmartComponent* child = AddChild(parent, "child", {10, 10, 20, 20});
    double x = 0, y = 0, w = 0, h = 0;
    EXPECT_FALSE(parent.GetChildRelativeBounds(child, x, y, w, h));
    // Registering explicitly changes nothing while the parent is empty: the lookup still reports
    // no fractions.
    parent.SetChildRelativeBounds(child, 10, 10, 20, 20);
    EXPECT_FALSE(parent.GetChildRelativeBounds(child, x, y, w, h));

    // The first real size turns the waiting pixels into fractions without moving the child: 10/100
    // = 0.1 across and 10/50 = 0.2 down.
    parent.setSize(100, 50);
    EXPECT_EQ(juce::Rectangle<int>(10, 10, 20, 20), Bounds(child));
    ASSERT_TRUE(parent.GetChildRelativeBounds(child, x, y, w, h));
    // 0.1 and 0.2 have no exact binary form, so they are compared in single precision.
    EXPECT_FLOAT_EQ(0.1f, static_cast<float>(x));
    EXPECT_FLOAT_EQ(0.2f, static_cast<float>(y));
    parent.setSize(200, 100);
    EXPECT_EQ(juce::Rectangle<int>(20, 20, 40, 40), Bounds(child));
    // Collapsing the parent shrinks the child to nothing but must leave its fractions alone. If
    // they were recomputed from the empty bounds, the child could not return to 10, 10, 20, 20 at
    // the next size.
    parent.setSize(0, 0);
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 0, 0), Bounds(child));
    parent.setSize(100, 50);
    EXPECT_EQ(juce::Rectangle<int>(10, 10, 20, 20), Bounds(child));
}

TEST_F(SmartComponentTest, RegistryAccessAndOwnership)
{
    // The journal and listener are declared before the parent so that they outlive it: locals are
    // destroyed in reverse order, and a component still calls its listeners while being deleted.
    Journal journal;
    RecordingListener listener("l", journal);
    SmartComponent parent("parent");
    parent.setSize(100, 100);
    SmartComponent* first = AddChild(parent, "first", {0, 0, 10, 10});
    SmartComponent* second = AddChild(parent, "second", {0, 0, 10, 10});
    EXPECT_EQ(first, parent.GetChild(0));
    EXPECT_EQ(second, parent.GetChild(1));
    // An index past the end or below zero gives null instead of failing.
    EXPECT_EQ(nullptr, parent.GetChild(2));
    EXPECT_EQ(nullptr, parent.GetChild(-1));
    EXPECT_EQ(second, parent.GetPreviousComponent());
    EXPECT_EQ("second", parent.GetLastChildName());

    // A second registration of the same child is refused (it would be deleted twice).
    {
        LogCapture log;
        parent.AddChildComponentEntry(first);
        EXPECT_TRUE(log.Contains("Child first already registered for component parent"));
    }
    EXPECT_EQ(2, parent.GetNbChildren());

    // Ownership passes to the caller: the parent no longer deletes this child, the unique_ptr
    // does.
    std::unique_ptr<SmartComponent> taken = parent.RemoveChildEntry("first");
    EXPECT_EQ(first, taken.get());
    // The name is no longer registered, so a second removal yields null. The later entries have
    // moved down, which puts second at index 0.
    EXPECT_EQ(nullptr, parent.RemoveChildEntry("first"));
    EXPECT_EQ(second, parent.GetChild(0));

    second->AddListener(&listener);
    // Unlike removal, clearing deletes the children, as the listener's entry shows. The pointer
    // second dangles from here on.
    parent.ClearChildrenEntries();
    EXPECT_EQ(0, parent.GetNbChildren());
    EXPECT_EQ(Journal{"deleted:second"}, journal);
}

TEST_F(SmartComponentTest, FindChildComponentLogsOnlyTopLevelMisses)
{
    SmartComponent root("root");
    root.setSize(100, 100);
    // The knob is a grandchild of root, out of reach of a search that looks at direct children
    // only.
    SmartComponent* panel = AddChild(root, "panel", {0, 0, 50, 50});
    SmartComponent* knob = AddChild(*panel, "knob", {0, 0, 10, 10});

    ScopedLogConfig config("gui info\n");
    LogCapture log;
    EXPECT_EQ(nullptr, root.FindChildComponent("knob", false, 0));
    EXPECT_EQ(1, CountOf(log.Text(),
                         "Child knob not found for component root - recursive search : 0"));
    EXPECT_EQ(knob, root.FindChildComponent("knob", true, 0));
    // The search goes down through panel and knob and misses at several levels, yet only one line
    // is logged, by the component first asked. The miss inside knob or panel stays silent.
    EXPECT_EQ(nullptr, root.FindChildComponent("none", true, 0));
    EXPECT_EQ(1, CountOf(log.Text(), "Child none not found"));
    // One line also means that the successful recursive search for the knob logged no miss.
    EXPECT_EQ(1, CountOf(log.Text(), "recursive search : 1"));
}

TEST_F(SmartComponentTest, ListenersAreKeptOnceAndLogged)
{
    Journal journal;
    RecordingListener listener("watcher", journal);
    SmartComponent component("knob");
    ScopedLogConfig config("gui debug\n");
    LogCapture log;
    component.AddListener(&listener);
    // The second call must not add a second entry, or each event would arrive twice.
    component.AddListener(&listener);
    component.setSize(10, 10);
    EXPECT_EQ(Journal{"resized:knob"}, journal);
    // Changing only the position reports a move and no further resize.
    component.setTopLeftPosition(5, 5);
    EXPECT_EQ((Journal{"resized:knob", "moved:knob"}), journal);

    component.RemoveListener(&listener);
    component.RemoveListener(&listener);
    EXPECT_FALSE(component.HasListener(&listener));
    // Each call to add is logged, even the repeated one that changes nothing, whereas removal is
    // logged only when the listener was there.
    EXPECT_EQ(2, CountOf(log.Text(), "Add Listeners for widget knob : watcher"));
    EXPECT_EQ(1, CountOf(log.Text(), "Remove Listeners for widget knob : watcher"));
}

TEST_F(SmartComponentTest, EveryListenerIsAskedAndOneVetoKeepsTheComponent)
{
    Journal journal;
    RecordingListener allows("allows", journal);
    RecordingListener vetoes("vetoes", journal);
    vetoes.mAllowVisibilityChange = false;
    SmartComponent component("dialog");
    // Done before the listeners are attached, so the journal starts empty.
    component.setVisible(true);
    component.AddListener(&allows);
    component.AddListener(&vetoes);

    component.setVisible(false);
    // Both listeners are asked, and the single refusal suppresses the "hidden" notification for
    // both.
    EXPECT_EQ((Journal{"hiding?:dialog", "hiding?:dialog"}), journal);
    EXPECT_TRUE(component.isVisible());
    // mVisible holds what was last requested, while isVisible tells what is in effect. After a
    // veto the two differ.
    EXPECT_FALSE(component.mVisible);

    journal.clear();
    vetoes.mAllowVisibilityChange = true;
    // The same request is carried out afresh although mVisible is already false. All questions
    // come before the first notification, so no listener hears "hidden" while another could still
    // refuse.
    component.setVisible(false);
    EXPECT_FALSE(component.isVisible());
    EXPECT_EQ((Journal{"hiding?:dialog", "hiding?:dialog", "hidden:dialog", "hidden:dialog"}),
              journal);
}

TEST_F(SmartComponentTest, VisibilityNotificationsReachVisibleDescendantsOnly)
{
    Journal journal;
    RecordingListener listener("l", journal);
    SmartComponent parent("parent");
    parent.setSize(100, 100);
    SmartComponent* shown = AddChild(parent, "shown", {0, 0, 10, 10});
    SmartComponent* grandchild = AddChild(*shown, "grandchild", {0, 0, 5, 5});
    SmartComponent* hidden = AddChild(parent, "hidden", {0, 0, 10, 10});
    // Hidden before the listener is attached, so this leaves no entry of its own.
    hidden->setVisible(false);
    for (SmartComponent* c : {&parent, shown, grandchild, hidden})
        c->AddListener(&listener);

    parent.setVisible(false);
    // Only the component being hidden asks for permission; its descendants are just told. The
    // order is parent first and then depth first, and the child that was already hidden is passed
    // over.
    EXPECT_EQ((Journal{"hiding?:parent", "hidden:parent", "hidden:shown", "hidden:grandchild"}),
              journal);
}

TEST_F(SmartComponentTest, OpenAndCloseEmitWhetherVetoedOrNot)
{
    Journal journal;
    RecordingListener vetoes("vetoes", journal);
    vetoes.mAllowVisibilityChange = false;
    SmartComponent component("panel");
    Journal signals;
    TarnixTest::Listen<e_void_void>(component, "IsVisible",
                                    [&] { signals.push_back("IsVisible"); });
    TarnixTest::Listen<e_void_void>(component, "IsNotVisible",
                                    [&] { signals.push_back("IsNotVisible"); });

    component.AddListener(&vetoes);
    // A juce component starts invisible, so the veto leaves it that way. The request is still
    // remembered in mVisible and IsVisible is still emitted: the signal reports the call, not the
    // outcome.
    component.OpenComponent("");
    EXPECT_FALSE(component.isVisible());
    EXPECT_TRUE(component.mVisible);
    EXPECT_EQ(Journal{"IsVisible"}, signals);
    // Without this the veto would keep the component from ever opening in the rows below.
    component.RemoveListener(&vetoes);

    // OpenOrClose opens for values above zero, so -1 closes; CloseOrOpen is its reverse, opening
    // on 0 and closing on 1. The last row leaves the component closed, which is why the first
    // toggle after the loop opens it.
    const struct
    {
        const char* slot;
        int value;
        bool visible;
    } cases[] = {{"OpenOrClose", 1, true},   {"OpenOrClose", 0, false}, {"OpenOrClose", 2, true},
                 {"OpenOrClose", -1, false}, {"CloseOrOpen", 0, true},  {"CloseOrOpen", 1, false}};
    for (const auto& c : cases)
    {
        component.CallSlot<void(int)>(c.slot, c.value);
        EXPECT_EQ(c.visible, component.isVisible()) << c.slot << " " << c.value;
    }
    component.CallSlot<void()>("OpenOrCloseVoid");
    EXPECT_TRUE(component.isVisible());
    component.CallSlot<void()>("OpenOrCloseVoid");
    EXPECT_FALSE(component.isVisible());
    component.CallSlot<void(const std::string&)>("OpenComponent", std::string("x"));
    component.CallSlot<void()>("CloseComponentVoid");
    // Eleven entries: one from the vetoed open, six from the table rows, two from the toggles, and
    // two from the final open and close.
    EXPECT_EQ((Journal{"IsVisible", "IsVisible", "IsNotVisible", "IsVisible", "IsNotVisible",
                       "IsVisible", "IsNotVisible", "IsVisible", "IsNotVisible", "IsVisible",
                       "IsNotVisible"}),
              signals);
}

TEST_F(SmartComponentTest, DestructionTellsListenersOnceThenDeletesChildrenInOrder)
{
    Journal journal;
    RecordingListener first("first", journal);
    RecordingListener second("second", journal);
    // On the heap so that its destruction happens at a chosen point, while the listeners and
    // journal still exist.
    auto parent = std::make_unique<SmartComponent>("parent");
    parent->setSize(100, 100);
    SmartComponent* a = AddChild(*parent, "a", {0, 0, 10, 10});
    SmartComponent* deep = AddChild(*a, "deep", {0, 0, 5, 5});
    SmartComponent* b = AddChild(*parent, "b", {0, 0, 10, 10});
    parent->AddListener(&first);
    parent->AddListener(&second);
    // The children get only the first listener, so each should appear once, against twice for the
    // parent with its two listeners.
    for (SmartComponent* c : {a, deep, b})
        c->AddListener(&first);

    // The parent's listeners hear of it before any child goes. Then a is deleted, which reports
    // itself and takes deep with it, and only after that comes b.
    parent.reset();
    EXPECT_EQ((Journal{"deleted:parent", "deleted:parent", "deleted:a", "deleted:deep",
                       "deleted:b"}),
              journal);
}

TEST_F(SmartComponentTest, StatePropertiesNameTheComponent)
{
    SmartComponent component("old");
    EXPECT_EQ((SmartComponent::StateProperties{{"name", "old"}}), component.GetStateProperties());
    // The unknown key is ignored and does not make the call fail.
    EXPECT_TRUE(component.SetStateProperties({{"name", "new"}, {"other", "x"}}));
    EXPECT_EQ("new", component.GetComponentName());

    LogCapture log;
    // Without a name the call returns false and logs the reason, and the component keeps the name
    // it had.
    EXPECT_FALSE(component.SetStateProperties({}));
    EXPECT_TRUE(log.Contains(
        "[ Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent::SetStateProperties ] "
        "could not find smart component's name in properties"));
    EXPECT_EQ("new", component.GetComponentName());
}
