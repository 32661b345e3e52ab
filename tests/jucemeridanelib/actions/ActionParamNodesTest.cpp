// The mouse dispatcher, the linked parameter dispatcher and the parameter copier built from
// small descriptions through the skin builder: the mouse calls the targets receive, the values
// written into the fake parameters and the signals emitted.

#include "jucemeridanelib/actions/ActionNodesFixture.h"
#include "jucemeridanelib/actions/PreferencesManager.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"
#include "jucemeridanelib/widgets/layout/Animation.h"
#include "jucemeridanelib/widgets/layout/LayoutElements.h"

#include <string>
#include <vector>

namespace {

using namespace TarnixTest;

// A mouse event on the component with the given buttons held.
juce::MouseEvent Press(juce::Component& component, bool right, bool left)
{
    const int flags = (right ? juce::ModifierKeys::rightButtonModifier : 0) |
                      (left ? juce::ModifierKeys::leftButtonModifier : 0);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 3.0f},
                            juce::ModifierKeys(flags), 0.0f,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component,
                            juce::Time::getCurrentTime(), {2.0f, 3.0f},
                            juce::Time::getCurrentTime(), 1, false);
}

class ActionParamNodesTest : public ActionNodesTest
{
protected:
    std::vector<std::string> TakeModelLog()
    {
        std::vector<std::string> log;
        log.swap(mModel.mLog);
        return log;
    }
};

TEST_F(ActionParamNodesTest, MouseDispatcherReplaysTheMasksButtonsOnTheirTargets)
{
    // Right-button targets only for exactly "right_click"; the rest follow the left button.
    ASSERT_TRUE(BuildActions(R"(
      <mouse_dispatcher title="M" mask-name="A">
        <smartcomponent title="B" event_type="left_click"/>
        <smartcomponent title="C" event_type="right_click"/>
        <smartcomponent title="B" event_type="Right_Click"/>
      </mouse_dispatcher>
      <mouse_dispatcher title="Empty" mask-name="B"/>)"))
        << LogText();
    SmartComponent& mask = *Component("A");
    // The targets' calls, without the mask's own.
    const auto targetCalls = [this] {
        Journal calls;
        for (const std::string& line : TakeJournal())
            if (line.rfind("A:", 0) != 0)
                calls.push_back(line);
        return calls;
    };

    const struct
    {
        bool right;
        bool left;
        Journal expected;
    } cases[] = {
        {true, false, {"C:drag R", "C:down R", "C:up R"}},
        {false, true, {"B:drag L", "B:drag L", "B:down L", "B:down L", "B:up L", "B:up L"}},
        {true,
         true,
         {"C:drag R L", "B:drag R L", "B:drag R L", "C:down R L", "B:down R L", "B:down R L",
          "C:up R L", "B:up R L", "B:up R L"}},
    };
    for (const auto& c : cases)
    {
        // Press, drag and release on the mask, which clicks on release: the drag goes first,
        // then the click's mouse-down and the mouse-up.
        const juce::MouseEvent event = Press(mask, c.right, c.left);
        mask.mouseDown(event);
        mask.mouseDrag(event);
        mask.mouseUp(event);
        EXPECT_EQ(c.expected, targetCalls()) << c.right << c.left;
    }

    // Moves, double clicks, enter and exit are not replayed.
    const juce::MouseEvent left = Press(mask, false, true);
    mask.mouseMove(left);
    mask.mouseDoubleClick(left);
    mask.mouseEnter(left);
    mask.mouseExit(left);
    EXPECT_TRUE(targetCalls().empty());
}

TEST_F(ActionParamNodesTest, MouseDispatcherOutlivingItsMaskForwardsNothing)
{
    ASSERT_TRUE(BuildActions(R"(
      <mouse_dispatcher title="M" mask-name="A">
        <smartcomponent title="B" event_type="left_click"/> </mouse_dispatcher>)"));
    // The mask goes first; the dispatcher, destroyed with the interface later, leaves it alone.
    mRoot->RemoveChildEntry("A").reset();
    const juce::MouseEvent left = Press(*Component("B"), false, true);
    Component("B")->mouseUp(left);
    TakeJournal();
    TearDown();
    SetUp();
}

TEST_F(ActionParamNodesTest, LinkedDispatcherMovesTheLinkedMembersWithTheMaster)
{
    // The family "1" with 4 members is the parameters 11 to 14.
    const std::string relative =
        R"(<linkedcompparamdispatcher title="L" param_prefix="1" params_count="4"/>)";
    const std::string absolute = R"(<linkedcompparamdispatcher title="L" param_prefix="1"
                                     params_count="4" absolute_link="1"/>)";
    const std::string signal = R"(<linkedcompparamdispatcher title="L" param_prefix="1"
                                   params_count="4" update-mode="signal"/>)";
    using Steps = std::vector<std::pair<int, int>>;
    const struct
    {
        std::string node;
        Steps statuses;
        float masterMove;
        std::vector<float> expected;  // 11 (the master, as moved) to 14 afterwards
        std::vector<std::string> log;
    } cases[] = {
        // Master 11 at 0.5, 12 and 13 linked; 0.5 -> 0.6 moves them by 0.1, clamped.
        {relative,
         {{1, 1}, {2, 1}, {0, 3}},
         0.6f,
         {0.5f, 0.3f, 1.0f, 0.0f},
         {"set 12 0.3 notify", "set 13 1 notify"}},
        // Moving down: 14, already at 0, stays unwritten.
        {relative,
         {{1, 1}, {3, 1}, {0, 3}},
         0.45f,
         {0.5f, 0.15f, 0.95f, 0.0f},
         {"set 12 0.15 notify"}},
        {absolute,
         {{1, 1}, {2, 1}, {0, 3}},
         0.7f,
         {0.5f, 0.7f, 0.7f, 0.0f},
         {"set 12 0.7 notify", "set 13 0.7 notify"}},
        // Status 3 on a linked member unlinks it; 0 unlinks; 2 and outside indexes do nothing;
        // the old master 12 is not linked again when 11 takes over.
        {relative,
         {{1, 1}, {2, 1}, {2, 0}, {3, 2}, {9, 1}, {-1, 3}, {1, 3}, {0, 3}},
         0.3f,
         {0.3f, 0.2f, 0.95f, 0.0f},
         {}},
        // Before any master nothing moves.
        {relative, {{1, 1}}, 0.6f, {0.5f, 0.2f, 0.95f, 0.0f}, {}},
        // Signal mode writes nothing.
        {signal, {{1, 1}, {2, 1}, {0, 3}}, 0.6f, {0.5f, 0.2f, 0.95f, 0.0f}, {}},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        mModel.AddContinuous(11, "L1", 0.5f);
        mModel.AddContinuous(12, "L2", 0.2f);
        mModel.AddContinuous(13, "L3", 0.95f);
        mModel.AddContinuous(14, "L4", 0.0f);
        ASSERT_TRUE(BuildActions(c.node + R"(
            <connect title="u" src="L" signal="lcpd_updateparam" dest="C" slot="IntFloat"/>)"))
            << LogText();
        auto& slots = ActionSlots("L");
        for (const auto& [index, status] : c.statuses)
            slots.CallSlot<void(int, int)>("LinkedComponentParamDispatcherStatus", index, status);
        TakeModelLog();
        // A change of another member is no master's move.
        slots.CallSlot<void(int, float)>("lcpdParamChanged", 12, 0.9f);
        mModel.mParams.at(11).mValue = c.masterMove;
        slots.CallSlot<void(int, float)>("lcpdParamChanged", 11, c.masterMove);
        for (int i = 1; i < 4; ++i)
            EXPECT_NEAR(c.expected[static_cast<size_t>(i)],
                        mModel.mParams.at(static_cast<ParamId>(11 + i)).mValue, 1e-5f)
                << c.node << " member " << i;
        EXPECT_EQ(c.log, TakeModelLog()) << c.node;
        if (&c == &cases[5])
        {
            EXPECT_EQ((Journal{"C:intfloat 12 0.3", "C:intfloat 13 1"}), TakeJournal());
        }
    }
}

class ParamCopierTest : public ActionParamNodesTest
{
protected:
    // Selectors 1 and 2, blocks of 3 from 10 (block 0: 10-12, block 1: 13-15), destination 3.
    void BuildCopier(const std::string& extra = "")
    {
        ASSERT_TRUE(BuildActions(R"(<param_copier title="P" selectors_count="2" )" + extra + R"(>
            <multiple_params param="1"/> <multiple_params param="2"/>
            <multiple_params param="10"/> <multiple_params param="12"/>
            <multiple_params param="3"/> </param_copier>
            <connect title="c" src="P" signal="CopySignal" dest="A" slot="Int"/>
            <connect title="p" src="P" signal="PasteSignal" dest="B" slot="Int"/>)"))
            << LogText();
    }
    void Call(const std::string& slot) { ActionSlots("P").CallSlot<void()>(slot); }
    std::vector<float> Values()
    {
        std::vector<float> values;
        for (ParamId id = 10; id <= 15; ++id)
            values.push_back(mModel.mParams.at(id).mValue);
        return values;
    }
    void AddParams(bool data)
    {
        mModel.AddContinuous(1, "SelA");
        mModel.AddContinuous(2, "SelB");
        mModel.AddDiscrete(3, "PasteTo", 3);
        for (ParamId id = 10; id <= 15; ++id)
        {
            if (data)
                mModel.AddData(id, "D" + std::to_string(id),
                               std::vector<char>(id, static_cast<char>(id)));
            else
                mModel
                    .AddContinuous(id, "V" + std::to_string(id), 0.1f * static_cast<float>(id - 9))
                    .mDefault = 0.5f;
        }
    }
};

TEST_F(ParamCopierTest, CopiesSelectedBlocksAndPastesFromTheDestinationsBlock)
{
    using Values = std::vector<float>;
    const struct
    {
        float selA, selB;
        int pasteItem;
        const char* extra;
        Values expected;
        Journal signals;
    } cases[] = {
        // Block 0 copied, pasted at block 1.
        {1.0f,
         0.0f,
         2,
         "",
         {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f},
         {"A:int 0", "A:int 0", "A:int 0", "B:int 1"}},
        // Both copied; pasting from block 1 writes block 1 only (no block 2).
        {1.0f,
         1.0f,
         2,
         "",
         {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f},
         {"A:int 0", "A:int 0", "A:int 0", "A:int 1", "A:int 1", "A:int 1", "B:int 1"}},
        // Both copied, pasted back from block 0.
        {1.0f,
         1.0f,
         1,
         "",
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f},
         {"A:int 0", "A:int 0", "A:int 0", "A:int 1", "A:int 1", "A:int 1", "B:int 0", "B:int 1"}},
        // 0.99 selects nothing: nothing to paste.
        {0.99f, 0.0f, 2, "", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, {}},
        // Reset copies the defaults.
        {1.0f,
         0.0f,
         2,
         R"(reset="1")",
         {0.1f, 0.2f, 0.3f, 0.5f, 0.5f, 0.5f},
         {"A:int 0", "A:int 0", "A:int 0", "B:int 1"}},
        // Destination item 0 names no block: nothing is written before block 0.
        {1.0f,
         1.0f,
         0,
         "",
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f},
         {"A:int 0", "A:int 0", "A:int 0", "A:int 1", "A:int 1", "A:int 1"}},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        AddParams(false);
        BuildCopier(c.extra);
        Call("Paste");  // before any copy: nothing
        mModel.mParams.at(1).mValue = c.selA;
        mModel.mParams.at(2).mValue = c.selB;
        mModel.mParams.at(3).mValue = mModel.ItemValue(c.pasteItem, 3);
        Call("Copy");
        TakeModelLog();
        Call("Paste");
        const Values values = Values();
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(c.expected[i], values[i], 1e-6f) << c.extra << " item " << c.pasteItem;
        EXPECT_EQ(c.signals, TakeJournal());
        // Writes carry notify and no edit gesture; the selectors and destination are untouched.
        for (const std::string& line : TakeModelLog())
            EXPECT_TRUE(line.rfind("set 1", 0) == 0 && line.find("notify") != std::string::npos &&
                        line != "set 1 1 notify")
                << line;
    }
}

TEST_F(ParamCopierTest, CopiesDataValuesUpToTheLimit)
{
    AddParams(true);
    mModel.mParams.at(10).mData.assign(1024, 'x');
    BuildCopier(R"(is_data="1")");
    mModel.mParams.at(1).mValue = 1.0f;
    mModel.mParams.at(3).mValue = mModel.ItemValue(2, 3);
    Call("Copy");
    Call("Paste");
    EXPECT_EQ(std::vector<char>(1024, 'x'), mModel.mParams.at(13).mData);
    EXPECT_EQ(std::vector<char>(12, static_cast<char>(12)), mModel.mParams.at(15).mData);

    // 1025 bytes stop the copy with an error after the items before it; one item is no block.
    mModel.mParams.at(11).mData.assign(1025, 'y');
    mModel.mParams.at(13).mData.clear();
    TakeJournal();
    Call("Copy");
    EXPECT_TRUE(Logged("[Param Copier] : param data is bigger than max allowed : 1025"));
    Call("Paste");
    EXPECT_TRUE(mModel.mParams.at(13).mData.empty());
    EXPECT_EQ((Journal{"A:int 0"}), TakeJournal());
}

TEST_F(ParamCopierTest, AValueParameterInADataCopyStopsIt)
{
    AddParams(false);
    BuildCopier(R"(is_data="1")");
    mModel.mParams.at(1).mValue = 1.0f;
    Call("Copy");
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(ActionParamNodesTest, PreferencesFollowTheirParameters)
{
    const struct
    {
        std::string children;
        std::vector<float> values;  // the show-animation parameter's changes
        bool showAnimation;
        int logLines;
    } cases[] = {
        {R"(<show-animation param="5"/><show-tooltip param="6"/>)", {0.0f}, false, 1},
        {R"(<show-animation param="5"/>)", {0.0f, 0.001f}, true, 2},
        {R"(<show-animation param="5"/>)", {0.5f, 0.7f}, true, 2},
        // Only show-tooltip: nothing is applied.
        {R"(<show-tooltip param="5"/>)", {0.0f}, true, 0},
        // Both on one parameter: every change acts as show-animation (once per binding).
        {R"(<show-animation param="5"/><show-tooltip param="5"/>)", {0.0f}, false, 2},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        mModel.AddContinuous(5, "ShowAnim", 1.0f);
        mModel.AddContinuous(6, "ShowTips", 1.0f);
        ASSERT_TRUE(Build(Skin("", "<sharedcomponents><preferences>" + c.children +
                                       "</preferences></sharedcomponents>")))
            << LogText();
        auto* preferences = dynamic_cast<Meridane::JuceMeridaneLib::PreferencesManager*>(
            mBuilder->GetPreferencesManager());
        ASSERT_NE(nullptr, preferences);
        for (const float value : c.values)
            mModel.SetFromHost(5, value);
        EXPECT_EQ(c.showAnimation, preferences->IsShowAnimation()) << c.children;
        const std::string log = LogText();
        int lines = 0;
        for (size_t at = log.find("Update preferences show-animation "); at != std::string::npos;
             at = log.find("Update preferences show-animation ", at + 1))
            ++lines;
        EXPECT_EQ(c.logLines, lines) << c.children;
    }
    const struct
    {
        const char* children;
        const char* text;
    } bad[] = {
        {R"(<show-animations param="5"/>)", "preferences - Node not existing show-animations"},
        {R"(<show-animation/>)", "No parameter passed to component: PreferencesManager"},
        {"", "Init failed, no param id defined for component"},
    };
    for (const auto& b : bad)
    {
        TearDown();
        SetUp();
        mModel.AddContinuous(5, "ShowAnim", 1.0f);
        EXPECT_FALSE(Build(Skin("", std::string("<sharedcomponents><preferences>") + b.children +
                                        "</preferences></sharedcomponents>")));
        EXPECT_TRUE(Logged(b.text)) << b.text;
    }
}

// A shared-components section read again keeps the preferences unless it brings new ones.
TEST_F(ActionParamNodesTest, ASharedSectionWithoutPreferencesKeepsTheOnesItHas)
{
    mModel.AddContinuous(5, "ShowAnim", 1.0f);
    ASSERT_TRUE(Build(Skin("", R"(<sharedcomponents><preferences><show-animation param="5"/>
                                  </preferences></sharedcomponents>)")))
        << LogText();
    auto* preferences = dynamic_cast<Meridane::JuceMeridaneLib::PreferencesManager*>(
        mBuilder->GetPreferencesManager());
    ASSERT_NE(nullptr, preferences);
    XmlFragment without("<sharedcomponents><debugtoolbar/></sharedcomponents>");
    ASSERT_TRUE(mBuilder->BuildSharedComponentsNode(without.Root()));
    ASSERT_EQ(preferences, mBuilder->GetPreferencesManager());
    mModel.SetFromHost(5, 0.0f);
    EXPECT_FALSE(preferences->IsShowAnimation());
    // New ones replace them: these follow another parameter.
    mModel.AddContinuous(6, "ShowAnimToo", 1.0f);
    XmlFragment with(R"(<sharedcomponents><preferences><show-animation param="6"/>
                        </preferences></sharedcomponents>)");
    ASSERT_TRUE(mBuilder->BuildSharedComponentsNode(with.Root()));
    preferences = dynamic_cast<Meridane::JuceMeridaneLib::PreferencesManager*>(
        mBuilder->GetPreferencesManager());
    ASSERT_NE(nullptr, preferences);
    EXPECT_TRUE(preferences->IsShowAnimation());
    mModel.SetFromHost(6, 0.0f);
    EXPECT_FALSE(preferences->IsShowAnimation());
}

TEST_F(ActionParamNodesTest, ShowAnimationSwitchesEveryAnimationOfTheSkin)
{
    Meridane::JuceMeridaneLib::AddLayoutElements(*mBuilder);
    mModel.AddContinuous(5, "ShowAnim", 1.0f);
    const std::string fade = R"( time-ms="400" nb-step="5" alpha-fading="1"/>)";
    ASSERT_TRUE(Build(Skin(
        R"(<probe title="A" x="0" y="0" w="10" h="10"/>)",
        R"(<sharedcomponents><preferences><show-animation param="5"/>
                              </preferences></sharedcomponents>)",
        R"(<animation title="In" component="A" type="show")" + fade +
            R"(<animation title="Out" component="A" type="hide")" + fade +
            R"(<signal_dispatcher title="S" slot_transfered="TransfertVoidToChildren"><target title="A" slot="Void"/></signal_dispatcher>)")))
        << LogText();
    SmartComponent& panel = *Component("A");
    auto* in =
        dynamic_cast<Meridane::JuceMeridaneLib::Animation*>(mBuilder->GetComponentListener("In"));
    auto* out =
        dynamic_cast<Meridane::JuceMeridaneLib::Animation*>(mBuilder->GetComponentListener("Out"));
    ASSERT_TRUE(in != nullptr && out != nullptr);
    panel.setVisible(true);  // the first change is never animated

    // Off: a hide and a show take effect at once, the panel opaque, no frame running.
    mModel.SetFromHost(5, 0.0f);
    EXPECT_FALSE(in->IsEnabled());
    EXPECT_FALSE(out->IsEnabled());
    panel.setVisible(false);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(-1, out->GetFrame());
    panel.setVisible(true);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(-1, in->GetFrame());
    EXPECT_FLOAT_EQ(1.0f, panel.getAlpha());

    // On again (any value above 0): the hide plays, the panel stays until its last frame.
    mModel.SetFromHost(5, 0.01f);
    EXPECT_TRUE(in->IsEnabled() && out->IsEnabled());
    panel.setVisible(false);
    EXPECT_TRUE(panel.isVisible());
    out->timerCallback();
    EXPECT_EQ(2, out->GetFrame());
    EXPECT_LT(panel.getAlpha(), 1.0f);

    // Switched off in the middle of the run: it ends at once, the panel hidden.
    mModel.SetFromHost(5, 0.0f);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(-1, out->GetFrame());
    EXPECT_FALSE(out->isTimerRunning());
    panel.setVisible(true);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FLOAT_EQ(1.0f, panel.getAlpha());
}

TEST_F(ActionParamNodesTest, ShowAnimationOffBeforeTheBuildHoldsForTheBuiltSkin)
{
    Meridane::JuceMeridaneLib::AddLayoutElements(*mBuilder);
    mModel.AddContinuous(5, "ShowAnim", 0.0f);
    ASSERT_TRUE(
        Build(Skin(R"(<probe title="A" x="0" y="0" w="10" h="10"/>)",
                   R"(<sharedcomponents><preferences><show-animation param="5"/>
                              </preferences></sharedcomponents>)",
                   R"(<animation title="Out" component="A" type="hide" time-ms="400" nb-step="5"
                      alpha-fading="1"/>)")))
        << LogText();
    SmartComponent& panel = *Component("A");
    auto* out =
        dynamic_cast<Meridane::JuceMeridaneLib::Animation*>(mBuilder->GetComponentListener("Out"));
    ASSERT_NE(nullptr, out);
    auto* preferences = dynamic_cast<Meridane::JuceMeridaneLib::PreferencesManager*>(
        mBuilder->GetPreferencesManager());
    ASSERT_NE(nullptr, preferences);
    EXPECT_FALSE(preferences->IsShowAnimation());
    EXPECT_FALSE(out->IsEnabled());
    // The hide does not play: the panel goes at once.
    panel.setVisible(true);
    panel.setVisible(false);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(-1, out->GetFrame());
    EXPECT_FALSE(out->isTimerRunning());
}

}  // namespace
