// The patch panel of the gallery skin over test parameters: inputs 501..503 with the items
// "Patch0".."Patch3" (none index 0), outputs 1..3 standing for the items 1..3.

#include "jucemeridanelib/widgets/patching/CableManager.h"

#include "jucemeridanelib/widgets/support/LearnModeSupport.h"
#include "jucemeridanelib/widgets/support/PatchTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;
using Meridane::JuceMeridaneLib::DeclarativeUI::MenuEntry;

// Gives the tests the patch panel with its sockets already looked up. Cables are counted from 0
// and sockets from 1, so cable slot 0 belongs to input 1 and parameter 501.
class CableManagerTest : public PatchGalleryTest
{
protected:
    // The items are the starting connections of inputs 1 to 3, with 0 for none. The parameters,
    // including the learnable flag, go into the model before the gallery is built on them.
    void BuildPatch(int item1 = 0, int item2 = 0, int item3 = 0)
    {
        AddPatchParameters(item1, item2, item3);
        mModel.mParams[502].mMidiAssignable = true;  // learnable, not learning
        BuildGallery();
        mRoot->setVisible(true);
        mManager = Get<CableManager>("GalleryPatch");
        ASSERT_NE(mManager, nullptr);
        // Index 0 of both arrays stays null, so that an index matches the number in the socket's
        // title.
        for (int i = 1; i <= 3; ++i)
        {
            mIn[i] = Get<CableInput>("GalleryPatch In " + std::to_string(i));
            mOut[i] = Get<CableOutput>("GalleryPatch Out " + std::to_string(i));
            ASSERT_TRUE(mIn[i] && mOut[i]);
        }
        // Empties the log, so that a test sees just the writes it causes itself.
        mModel.TakeLog();
    }
    bool Shown(int slot) { return mManager->GetCable(slot)->GetStyle().isVisible(); }
    // Entry 0 of the style's colour table is the cable colour at half brightness. Comparing it
    // with ShadeOf tells which socket's colour a cable has taken.
    juce::Colour Shade(CablePhysics& cable) { return cable.GetStyle().GetTableColour(0); }
    static juce::Colour ShadeOf(juce::Colour colour)
    {
        return colour.withMultipliedBrightness(0.5f);
    }
    // The parameter value of an item, spread evenly from 0 to 1. With the items 0 to 3, item 2 is
    // 2 / 3, the 0.666667 seen in the logs below.
    static float Item(int k) { return static_cast<float>(k) / (kPatchItems - 1); }

    CableManager* mManager = nullptr;
    CableInput* mIn[4] = {};
    CableOutput* mOut[4] = {};
};

TEST_F(CableManagerTest, EachInputsItemShowsItsCable)
{
    BuildPatch(2, 0, 3);
    ASSERT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1)) << "the none index";
    EXPECT_TRUE(Shown(2)) << "the last output";
    // A resting cable runs from its input to its output: the first point is the centre of input 1
    // and the last that of output 2. The colour comes from the output end.
    const std::vector<CablePoint>& points = mManager->GetCable(0)->GetPoints();
    EXPECT_EQ(juce::Point<double>(points.front().x, points.front().y),
              juce::Point<double>(50.0, 250.0));
    EXPECT_EQ(juce::Point<double>(points.back().x, points.back().y),
              juce::Point<double>(232.0, 52.0));
    EXPECT_EQ(Shade(*mManager->GetCable(0)), ShadeOf(mOut[2]->GetCableColour()));
    EXPECT_EQ(Shade(*mManager->GetCable(2)), ShadeOf(mOut[3]->GetCableColour()));

    // Host changes must be enough to show and hide a cable, without any gesture on the panel.
    mModel.SetFromHost(502, Item(1));
    EXPECT_TRUE(Shown(1));
    mModel.SetFromHost(501, Item(0));
    EXPECT_FALSE(Shown(0));

    // Every cable is as thick as input 1 is wide (the style's own default is 5).
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(mManager->GetCable(slot)->GetStyle().GetThickness(), 20);
    EXPECT_EQ(mManager->GetDragCable().GetStyle().GetThickness(), 20);
}

TEST_F(CableManagerTest, AnItemWithoutAnOutputShowsNoCable)
{
    // Input 3's parameter lists more items than the shared list: items 4 and 5 have no output.
    AddPatchParameters(1, 0, 0);
    // Replaces the parameter that was just added, which is why the steps of BuildPatch are spelled
    // out here: the change has to fall between adding the parameters and building the gallery.
    // Item 5 of 6 has the value 1.0.
    mModel.AddDiscrete(503, "Patch", 6, 5);
    BuildGallery();
    CableManager* manager = Get<CableManager>("GalleryPatch");
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->GetCable(0)->GetStyle().isVisible());
    EXPECT_FALSE(manager->GetCable(2)->GetStyle().isVisible());
    EXPECT_EQ(manager->GetConnectedOutput(2), -1);

    // A drag from it takes the default colour and connects nothing when dropped aside.
    auto* input = Get<CableInput>("GalleryPatch In 3");
    // The drag is played in separate events so that the state between press and release can be
    // checked. The last argument of the later events is the point of the press.
    input->mouseDown(MouseEventAt(*input, {10.0f, 10.0f}, kLeftButton));
    input->mouseDrag(MouseEventAt(*input, {60.0f, -40.0f}, kLeftButton, {10.0f, 10.0f}));
    // The input counts as free although its parameter is not at the none index, because no output
    // stands for its item.
    EXPECT_EQ(manager->GetDragState(), CableManager::DragState::kFromFreeInput);
    EXPECT_EQ(Shade(manager->GetDragCable()),
              ShadeOf(juce::Colour(CableManager::kDefaultCableColour)));
    // The pointer leaves the sockets before the release, so the drop finds nothing to connect to.
    mMouse.MoveAway();
    input->mouseUp(MouseEventAt(*input, {60.0f, -40.0f}, {}, {10.0f, 10.0f}));
    EXPECT_EQ(manager->GetDragState(), CableManager::DragState::kIdle);
    // The parameter keeps item 5. Starting and dropping the drag does not reset it to none.
    EXPECT_FLOAT_EQ(mModel.mParams[503].mValue, 1.0f);
}

TEST_F(CableManagerTest, DragsConnectInOneGesture)
{
    struct Case
    {
        const char* mName;
        int mItem1;  // input 1's item before the drag
        bool mFromOutput;
        int mFrom;  // the socket the drag starts on
        bool mOverOutput;
        int mOver;  // the socket dropped on; 0: the mark inside output 3
        std::vector<std::pair<int, float>> mValues;  // after the drop
        std::vector<std::string> mLog;
    };
    // Whichever end a drag starts from, the input's parameter is the one written. Pulling a
    // plugged input first writes none to it and the drop then writes the new connection, so those
    // rows log two complete gestures, even when the cable returns to the same input. The rows with
    // an empty log are drops that connect nothing: a free input on itself, the mark inside a
    // socket, and an output on another output.
    const Case cases[] = {
        {"output 2 to input 1",
         0,
         true,
         2,
         false,
         1,
         {{501, Item(2)}},
         {"begin 501", "set 501 0.666667 notify", "end 501"}},
        {"free input 1 to output 1",
         0,
         false,
         1,
         true,
         1,
         {{501, Item(1)}},
         {"begin 501", "set 501 0.333333 notify", "end 501"}},
        {"pulled from input 1 to input 2",
         2,
         false,
         1,
         false,
         2,
         {{501, 0.0f}, {502, Item(2)}},
         {"begin 501", "set 501 0 notify", "end 501", "begin 502", "set 502 0.666667 notify",
          "end 502"}},
        {"pulled off and back",
         2,
         false,
         1,
         false,
         1,
         {{501, Item(2)}},
         {"begin 501", "set 501 0 notify", "end 501", "begin 501", "set 501 0.666667 notify",
          "end 501"}},
        {"free input dropped on itself", 0, false, 1, false, 1, {{501, 0.0f}}, {}},
        {"dropped on a socket's child", 0, false, 1, true, 0, {{501, 0.0f}}, {}},
        {"output to output", 0, true, 1, true, 2, {{501, 0.0f}, {502, 0.0f}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // A new panel per row is needed because a row leaves its connections in the model.
        TearDown();
        SetUp();
        BuildPatch(c.mItem1);
        // The cast gives both branches a common type, since input and output sockets are unrelated
        // classes to the conditional operator. The same is needed for the drop target.
        juce::Component& from =
            c.mFromOutput ? static_cast<juce::Component&>(*mOut[c.mFrom]) : *mIn[c.mFrom];
        juce::Component* over = c.mOver == 0    ? Component("GalleryPatch Out 3 Mark")
                                : c.mOverOutput ? static_cast<juce::Component*>(mOut[c.mOver])
                                                : mIn[c.mOver];
        ASSERT_NE(over, nullptr);
        DragBetween(from, *over);
        // The log is taken before the values are read, and compared as a whole, so an extra write
        // or a wrong order fails the row.
        const std::vector<std::string> log = mModel.TakeLog();
        EXPECT_EQ(log, c.mLog);
        for (const auto& [id, value] : c.mValues)
            EXPECT_NEAR(Value(static_cast<ParamId>(id)), value, 1e-6f) << id;
        // A finished drag must return to idle and hide its own cable, whether or not it connected
        // something.
        EXPECT_EQ(mManager->GetDragState(), CableManager::DragState::kIdle);
        EXPECT_FALSE(mManager->GetDragCable().GetStyle().isVisible());
    }
}

TEST_F(CableManagerTest, ADragShowsItsCableAndPullingOffDisconnectsAtOnce)
{
    BuildPatch(2, 0, 0);
    mIn[1]->mouseDown(MouseEventAt(*mIn[1], {10.0f, 10.0f}, kLeftButton));
    mIn[1]->mouseDrag(MouseEventAt(*mIn[1], {70.0f, -60.0f}, kLeftButton, {10.0f, 10.0f}));
    // Pulling off takes effect during the move: the parameter is already at none and the fixed
    // cable hidden while the button is still down. The drag cable takes over, with the colour of
    // the output it hangs from.
    EXPECT_EQ(mManager->GetDragState(), CableManager::DragState::kPulledOff);
    EXPECT_FLOAT_EQ(Value(501), 0.0f);
    EXPECT_FALSE(Shown(0));
    CablePhysics& drag = mManager->GetDragCable();
    EXPECT_TRUE(drag.GetStyle().isVisible());
    EXPECT_EQ(Shade(drag), ShadeOf(mOut[2]->GetCableColour()));
    // The free end is now the last point and the output the first. Input 1 starts at x = 40 in the
    // panel, so the local 70 is 110, and the next move to 80 gives 120.
    EXPECT_EQ(drag.GetPoints().front().x, 232.0) << "hanging from output 2";
    EXPECT_EQ(drag.GetPoints().back().x, 110.0) << "to the pointer";
    mIn[1]->mouseDrag(MouseEventAt(*mIn[1], {80.0f, -60.0f}, kLeftButton, {10.0f, 10.0f}));
    EXPECT_EQ(drag.GetPoints().back().x, 120.0);
    mMouse.MoveAway();
    mIn[1]->mouseUp(MouseEventAt(*mIn[1], {80.0f, -60.0f}, {}, {10.0f, 10.0f}));
    EXPECT_FLOAT_EQ(Value(501), 0.0f) << "dropped on empty space";

    // No drag while MIDI learn holds a parameter.
    mManager->FindMidiAssignable(502)->SetLearning(true);
    DragBetween(*mOut[1], *mIn[1]);
    EXPECT_FLOAT_EQ(Value(501), 0.0f);
}

TEST_F(CableManagerTest, OutputMenuConnectsAndRemovesAndHidingDisconnects)
{
    BuildPatch(2, 2, 1);
    // Choosing id 0 closes the menu without a choice, so its entries can be inspected while the
    // connections stay as they were.
    mMenus.ChooseId(0);
    RightClick(*mOut[2]);
    ASSERT_EQ(mMenus.mShown.size(), 1u);
    const std::vector<MenuEntry>& entries = mMenus.mShown[0].mEntries;
    // The menu starts with the output's own item and then the inputs in a sub-menu. The removal
    // entry at the end is present because inputs 1 and 2 are plugged into this output.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].mText, "Patch2");
    ASSERT_EQ(entries[1].mEntries.size(), 3u);
    EXPECT_EQ(entries[1].mText, "Inputs");
    // In the order 0_2_1 the second row is the input with index 2, which is input 3. Its id is
    // built from that index and not from the row, as the choice of kInputResult + 2 below relies
    // on.
    EXPECT_EQ(entries[1].mEntries[1].mId, 12) << "listed in the display order 0_2_1";
    EXPECT_EQ(entries[3].mText, "Remove Connections");

    mMenus.ChooseText("Remove Connections");
    // Removing clears the inputs plugged into output 2 and leaves input 3 on output 1.
    RightClick(*mOut[2]);
    EXPECT_FLOAT_EQ(Value(501), 0.0f);
    EXPECT_FLOAT_EQ(Value(502), 0.0f);
    EXPECT_FLOAT_EQ(Value(503), Item(1));
    // Input 3 moves from output 1 to output 3 without being unplugged first, since an input's
    // parameter holds a single item.
    mMenus.ChooseId(CableManager::kInputResult + 2);
    RightClick(*mOut[3]);
    EXPECT_FLOAT_EQ(Value(503), Item(3));
    EXPECT_TRUE(Shown(2));
    // No "Remove Connections" where nothing is plugged; a left click opens nothing.
    mMenus.mShown.clear();
    mMenus.ChooseId(0);
    RightClick(*mOut[1]);
    Click(*mOut[1], {5.0f, 5.0f});
    // One menu in total means that the right click opened it and the left click added none. A
    // search that finds nothing gives id 0.
    ASSERT_EQ(mMenus.mShown.size(), 1u);
    EXPECT_EQ(mMenus.FindId(mMenus.mShown[0].mEntries, "Remove Connections"), 0);

    // Hiding the manager disconnects nothing; hiding an output disconnects its inputs.
    mModel.SetFromHost(501, Item(3));
    // Inputs 1 and 3 are both on output 3 at this point, so hiding the whole panel and then that
    // output alone shows the difference on the same connections.
    mManager->setVisible(false);
    mManager->setVisible(true);
    EXPECT_FLOAT_EQ(Value(501), Item(3));
    mOut[3]->setVisible(false);
    EXPECT_FLOAT_EQ(Value(501), 0.0f);
    EXPECT_FLOAT_EQ(Value(503), 0.0f);
    mIn[2]->setVisible(false);
    EXPECT_FALSE(Shown(1));
    // Hiding an input sets its parameter to the none index whether it was plugged or not:
    // 0.1 reads as the none item, and becomes the none item's own value.
    mModel.SetFromHost(503, 0.1f);
    ASSERT_FALSE(Shown(2));
    mModel.TakeLog();
    mIn[3]->setVisible(false);
    EXPECT_FLOAT_EQ(Value(503), 0.0f);
    EXPECT_FALSE(mModel.TakeLog().empty());
}

TEST_F(CableManagerTest, RefusesABadDescription)
{
    AddPatchParameters();
    mModel.AddContinuous(600, "Level");
    // The rows follow the description from its attributes to its children. Missing attributes come
    // first, then counts and the none index, display orders, cable physics, and last the sockets.
    // An order may list the inputs 0 to 2, so 0_3 and 1_-2 are out of range, and five entries for
    // three inputs are too many. A label titled like an input does not stand in for one, and an
    // input whose parameter 502 is not in the manager's list is refused.
    const ErrorCase cases[] = {
        {R"(<cablemanager title="P" nb-outputs="1" none-index="0"><multiple_params param="501"/></cablemanager>)",
         "Attribute (nb-inputs) required not defined"},
        {R"(<cablemanager title="P" nb-inputs="1" none-index="0"><multiple_params param="501"/></cablemanager>)",
         "Attribute (nb-outputs) required not defined"},
        {R"(<cablemanager title="P" nb-inputs="1" nb-outputs="1"><multiple_params param="501"/></cablemanager>)",
         "Attribute (none-index) required not defined"},
        {R"(<cablemanager title="P" nb-inputs="2" nb-outputs="1" none-index="0"><multiple_params param="501"/></cablemanager>)",
         "Cable Manager - The number of cable inputs does not match the number of parameters"},
        {R"(<cablemanager title="P" nb-inputs="1" nb-outputs="1" none-index="-1"><multiple_params param="501"/></cablemanager>)",
         "Cable Manager - The none index must be 0 or above, not -1"},
        {R"(<cablemanager title="P" nb-inputs="3" nb-outputs="1" none-index="0"><multiple_params param="501"/>
            <multiple_params param="502"/><multiple_params param="503"/>
            <input-submenu title="T" display-order="0_1_2_0_1"/></cablemanager>)",
         "display-order 0_1_2_0_1 attribute on component P not well formed (idxVstX_idxVstY_...)"},
        {R"(<cablemanager title="P" nb-inputs="3" nb-outputs="1" none-index="0"><multiple_params param="501"/>
            <multiple_params param="502"/><multiple_params param="503"/>
            <input-submenu title="T" display-order="0_3"/></cablemanager>)",
         "display-order 0_3 attribute on component P out of order for indexParam 3"},
        {R"(<cablemanager title="P" nb-inputs="3" nb-outputs="1" none-index="0"><multiple_params param="501"/>
            <multiple_params param="502"/><multiple_params param="503"/>
            <input-submenu title="T" display-order="1_-2"/></cablemanager>)",
         "display-order 1_-2 attribute on component P out of order for indexParam -2"},
        {R"(<cablemanager title="P" nb-inputs="1" nb-outputs="1" none-index="0" delta_time="0"><multiple_params param="501"/></cablemanager>)",
         "Cable Manager - Invalid cable physics: the delta time must be above 0"},
        {R"(<cablemanager title="P" nb-inputs="1" nb-outputs="1" none-index="0" mass="-0.5"><multiple_params param="501"/></cablemanager>)",
         "Cable Manager - Invalid cable physics: the mass must not be negative"},
        {R"(<cablemanager title="P" nb-inputs="1" nb-outputs="1" none-index="0" gravity="inf"><multiple_params param="501"/></cablemanager>)",
         "Cable Manager - Invalid cable physics: the gravity is not a finite number"},
        {R"(<cablemanager title="P" nb-inputs="1" nb-outputs="1" none-index="0" finger_active="yes"><multiple_params param="501"/></cablemanager>)",
         "Invalid argument for attribute finger_active in node cablemanager: required 0 or 1"},
        {R"(<cablemanager title="P" x="0" y="0" w="50" h="50" nb-inputs="1" nb-outputs="0" none-index="0"><multiple_params param="501"/></cablemanager>)",
         "Cable Manager - Cable input not found: P In 1"},
        {R"(<cablemanager title="P" x="0" y="0" w="50" h="50" nb-inputs="1" nb-outputs="0" none-index="0"><multiple_params param="501"/>
            <label title="P In 1" x="0" y="0" w="5" h="5"/></cablemanager>)",
         "Cable Manager - Cable input not found: P In 1"},
        {R"(<cablemanager title="P" x="0" y="0" w="50" h="50" nb-inputs="1" nb-outputs="0" none-index="0"><multiple_params param="501"/>
            <cableinput title="P In 1" x="0" y="0" w="5" h="5" param="502"/></cablemanager>)",
         "Cable Manager - Param id for cable input: P In 1 not found in the cable manager param "
         "list"},
        {R"(<cablemanager title="P" x="0" y="0" w="50" h="50" nb-inputs="1" nb-outputs="1" none-index="0"><multiple_params param="501"/>
            <cableinput title="P In 1" x="0" y="0" w="5" h="5" param="501"/>
            <cableoutput title="P Out 1" x="9" y="0" w="5" h="5" out-target="Nope"/></cablemanager>)",
         "Cable Manager - Target : Nope, for cable ouput: P Out 1 not found in the cable manager "
         "out target list"},
        {R"(<cableoutput title="O" x="9" y="0" w="5" h="5"/>)",
         "Attribute (out-target) required not defined"},
        {R"(<cableinput title="I" x="0" y="0" w="5" h="5" param="501"><submenu title="S" display-order="4"/></cableinput>)",
         "display-order 4 attribute on component I out of order for indexParam 4"},
    };
    ExpectBuildErrors(cases);
}

TEST_F(CableManagerTest, TheTimerStepsTheShownCablesAndTheFingerFollowsTheMouse)
{
    BuildPatch(2, 0, 0);
    juce::uint32 now = 5000;
    // The clock reads the local variable by reference, so the test sets the time and nothing
    // depends on how fast it runs. The variable has to outlive the ticks.
    mManager->SetClock([&now] { return now; });
    // These points are copied, not referenced, because the later comparison needs the state from
    // before the ticks.
    const std::vector<CablePoint> hidden = mManager->GetCable(1)->GetPoints();
    const double middle = mManager->GetCable(0)->GetPoints()[20].y;
    mMouse.MoveOver(*mManager, 300.0f, 200.0f);
    // The first tick gives the manager its starting time of 5000, and the second finds 25 ms gone
    // by.
    mManager->Tick();
    now += 25;
    mManager->Tick();
    // Screen y grows downwards, so a larger y at the middle point means that the cable hangs
    // lower.
    EXPECT_GT(mManager->GetCable(0)->GetPoints()[20].y, middle) << "the cable sags";
    EXPECT_EQ(mManager->GetCable(1)->GetPoints()[20].y, hidden[20].y) << "a hidden cable rests";
    EXPECT_EQ(mManager->GetSettings().mFingerX, 300.0);
    EXPECT_EQ(mManager->GetSettings().mFingerY, 200.0);
    // While a button is held outside a drag the finger stays where it was.
    mMouse.mState.mLeft = true;
    mMouse.MoveOver(*mManager, 10.0f, 10.0f);
    mManager->Tick();
    // The pointer is now at (10, 10) with the button down, but the finger still has the position
    // of the last free move.
    EXPECT_EQ(mManager->GetSettings().mFingerX, 300.0);
    EXPECT_TRUE(mManager->GetDragCable().IsHeld());
}

TEST_F(CableManagerTest, TheGalleryPaints)
{
    BuildPatch(2, 1, 3);
    juce::uint32 now = 1000;
    mManager->SetClock([&now] { return now; });
    mMouse.MoveAway();
    // Forty ticks of 25 ms let the cables hang for a second before they are painted. The pointer
    // was moved away first, so that the finger does not push them.
    for (int tick = 0; tick < 40; ++tick, now += 25)
        mManager->Tick();
    for (float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(*mRoot, scale);
        const std::string path = std::string(TARNIX_BINARY_DIR) + "/screenshots/patch_gallery_" +
                                 std::to_string(static_cast<int>(scale)) + "x.png";
        EXPECT_TRUE(WritePng(path, image)) << path;
        // Each cable's lightest shade shows along its middle.
        for (int slot = 0; slot < 3; ++slot)
        {
            CablePhysics& cable = *mManager->GetCable(slot);
            const CablePoint& p = cable.GetPoints()[20];
            // A square of 7 x 7 px around the middle point, moved from the manager's coordinates
            // to the root's and then enlarged by the scale. The order matters, because the
            // manager's offset has to be scaled too.
            const juce::Rectangle<int> around =
                juce::Rectangle<int>(static_cast<int>(p.x) - 3, static_cast<int>(p.y) - 3, 7, 7)
                    .translated(mManager->getX(), mManager->getY()) *
                static_cast<int>(scale);
            EXPECT_GT(CountPixels(image, around,
                                  [&cable](juce::Colour c) {
                                      // The hue is compared because shading changes a cable's
                                      // brightness along its width. The saturation test keeps out
                                      // greys, whose hue says nothing. One matching pixel is
                                      // enough.
                                      return c.getAlpha() > 0 &&
                                             std::abs(
                                                 c.getHue() -
                                                 cable.GetStyle().GetTableColour(255).getHue()) <
                                                 0.1f &&
                                             c.getSaturation() > 0.2f;
                                  }),
                      0)
                << "cable " << slot << " at scale " << scale;
        }
    }
}

// Adds nothing to the panel fixture; it gives the tests of the input's menu a suite name of their
// own.
class CableInputTest : public CableManagerTest
{
};

TEST_F(CableInputTest, TheConnectionMenuFollowsTheState)
{
    struct Case
    {
        const char* mName;
        int mInput;
        int mItem;
        bool mRemove;
        bool mBypass;
    };
    // The removal entry depends on the connection alone. The bypass entry needs both an input that
    // offers it, here input 2, and no connection.
    const Case cases[] = {{"with a bypass, not connected", 2, 0, false, true},
                          {"with a bypass, connected", 2, 2, true, false},
                          {"no bypass, not connected", 1, 0, false, false},
                          {"no bypass, connected", 1, 3, true, false}};
    BuildPatch();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mModel.SetFromHost(static_cast<ParamId>(500 + c.mInput), Item(c.mItem));
        // The menu is built directly without being shown, so the rows need no scripted choice and
        // leave the list of shown menus empty.
        const DeclarativeUI::MenuDescription menu = mIn[c.mInput]->BuildConnectionMenu();
        EXPECT_EQ(mMenus.FindId(menu.mEntries, "Remove Connection") != 0, c.mRemove);
        EXPECT_EQ(mMenus.FindId(menu.mEntries, "Bypass Default Connection") != 0, c.mBypass);
    }

    // Input 1's sub-menu keeps its order 1_2_3 and ticks the current item.
    mModel.SetFromHost(501, Item(2));
    // The menu describes the state at the moment it is built, so it has to be built again after
    // the host change.
    const DeclarativeUI::MenuDescription menu = mIn[1]->BuildConnectionMenu();
    const MenuEntry& outputs = menu.mEntries[1];
    ASSERT_EQ(outputs.mEntries.size(), 3u);
    EXPECT_EQ(outputs.mText, "Outputs");
    // The sub-menu itself carries a tick because the current item is inside it. Item 2 is the
    // second entry in the order 1_2_3.
    EXPECT_TRUE(outputs.mTicked);
    EXPECT_EQ(outputs.mEntries[0].mText, "Patch1");
    EXPECT_EQ(outputs.mEntries[2].mText, "Patch3");
    EXPECT_TRUE(outputs.mEntries[1].mTicked);

    // Scripted choices, each one gesture.
    mModel.TakeLog();
    mMenus.ChooseText("Patch3");
    RightClick(*mIn[1]);
    EXPECT_FLOAT_EQ(Value(501), 1.0f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    EXPECT_TRUE(Shown(0));
    mMenus.ChooseText("Remove Connection");
    RightClick(*mIn[1]);
    EXPECT_FLOAT_EQ(Value(501), 0.0f);
    // Parameter 502 was left on item 2 by the rows above. The bypass entry appears on an
    // unconnected input, so it is cleared first.
    mModel.SetFromHost(502, 0.0f);
    mMenus.ChooseText("Bypass Default Connection");
    RightClick(*mIn[2]);
    // The bypass connects the input to item 1 through its parameter, so the cable in slot 1
    // appears as after a normal connection.
    EXPECT_FLOAT_EQ(Value(502), Item(1));
    EXPECT_TRUE(Shown(1));
    EXPECT_EQ(mIn[2]->GetText(), "") << "the socket shows no item";

    // A left click opens nothing.
    mMenus.mShown.clear();
    Click(*mIn[3], {5.0f, 5.0f});
    EXPECT_TRUE(mMenus.mShown.empty());
}

// MIDI learn over the patch panel and slot containers (LearnModeSupport.h): gestures change no
// parameter and open no menu while learning. The table lists every element whose widget takes
// part in MIDI learn.
TEST_F(CableManagerTest, EveryLearnableWidgetIgnoresValueGesturesWhileLearning)
{
    AddPatchParameters(1, 2, 0);
    // The loop takes the parameters by reference, so the flags are set in the model itself. This
    // happens before the gallery is built, in the same order as in BuildPatch.
    for (auto& [id, parameter] : mModel.mParams)
        parameter.mMidiAssignable = true;
    BuildGallery();
    // Items 1 and 2 on the first two inputs give the panel cables that a gesture could pull off,
    // while input 3 stays free to be connected.
    TryWidgetsWhileLearning(mBuilder->GetComponents(), mModel, GallerySkin(),
                            {"cablemanager", "cableinput", "effect-pedals", "stomps",
                             "modulemanager"});
}

}  // namespace
}  // namespace TarnixTest
