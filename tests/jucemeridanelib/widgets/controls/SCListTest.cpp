// The selection list built from its element over named child items: clicks with and without
// Ctrl and Shift, the keys that move the active item, the Clean buttons, the two signals, and
// the items kept stacked when one is hidden, and the items handed over in code (owned or not).

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/SCList.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::SCList;

const juce::Colour kActive(0xFF3080F0);
const juce::Colour kIdle(0xFF202020);

class SCListTest : public WidgetBuilderTest
{
protected:
    // A list "L" of `count` items 20 pixels high (10 for long lists); item 2 has a Clean button.
    SCList& BuildList(int count, const std::string& attributes = "")
    {
        const int h = count > 10 ? 10 : 20;
        std::string items;
        for (int n = 1; n <= count; ++n)
        {
            items += R"(<smartcomponent title="L_Item_)" + std::to_string(n) + R"(" x="0" y=")" +
                     std::to_string((n - 1) * h) + R"(" w="100" h=")" + std::to_string(h) +
                     R"(" bg-color="FF202020">)";
            if (n == 2)
                items += R"(<smartcomponent title="L_Item_2_Clean" x="80" y="0" w="20" h=")" +
                         std::to_string(h) + R"("/>)";
            items += "</smartcomponent>";
        }
        BuildOrFail(R"(<sclist title="L" active-color="FF3080F0" x="0" y="0" w="100" h=")" +
                    std::to_string(count * h) + "\" " + attributes + ">" + items + "</sclist>");
        SCList* list = Get<SCList>("L");
        EXPECT_NE(list, nullptr);
        mSignals.clear();
        Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_string_int>(
            *list, SCList::kLastActiveSignal, [this](const std::string& name, int index) {
                mSignals.push_back("active " + name + " " + std::to_string(index));
            });
        Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_string_int>(
            *list, SCList::kCleanItemSignal, [this](const std::string& name, int index) {
                mSignals.push_back("clean " + name + " " + std::to_string(index));
            });
        return *list;
    }

    void ClickItem(SCList& list, int index, juce::ModifierKeys mods = {})
    {
        SmartComponent* item = list.GetComponentAt(index);
        list.onSmartComponentClicked(
            item, MouseEventAt(*item, {5.0f, 5.0f},
                               juce::ModifierKeys(mods.getRawFlags() |
                                                  juce::ModifierKeys::leftButtonModifier)));
    }

    std::vector<std::string> TakeSignals()
    {
        std::vector<std::string> taken;
        taken.swap(mSignals);
        return taken;
    }

    std::vector<std::string> mSignals;
};

TEST_F(SCListTest, ItemsAreTheNamedChildrenUpToTheFirstMissingOne)
{
    BuildOrFail(R"(<sclist title="P" x="0" y="0" w="100" h="100">
        <smartcomponent title="P_Item_1" x="0" y="0" w="100" h="20"/>
        <smartcomponent title="P_Item_2" x="0" y="20" w="100" h="20"/>
        <smartcomponent title="P_Item_4" x="0" y="40" w="100" h="20"/></sclist>)");
    EXPECT_EQ(Get<SCList>("P")->GetItems().size(), 2u);
    EXPECT_THROW(Get<SCList>("P")->GetComponentAt(2), std::out_of_range);
}

TEST_F(SCListTest, ClicksSelectWithCtrlAndShift)
{
    SCList& list = BuildList(6);
    struct Step
    {
        int mIndex;
        juce::ModifierKeys mMods;
        std::vector<int> mSelection;
        int mActive;
        std::vector<std::string> mSignals;
    };
    const juce::ModifierKeys ctrl(juce::ModifierKeys::commandModifier);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const Step steps[] = {
        {1, {}, {1}, 1, {"active L 1"}},
        {4, shift, {2, 3, 4, 1}, 1, {"active L 1"}},
        {5, ctrl, {2, 3, 4, 1, 5}, 5, {"active L 5"}},
        {5, ctrl, {2, 3, 4, 1}, 1, {"active L 1"}},
        {0, {}, {0}, 0, {"active L 0"}},
        // The only active item toggled off: allowed by default, and nothing is announced.
        {0, ctrl, {}, -1, {}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mIndex);
        ClickItem(list, step.mIndex, step.mMods);
        EXPECT_EQ(list.GetSelection(), step.mSelection);
        EXPECT_EQ(list.GetActiveIndex(), step.mActive);
        EXPECT_EQ(TakeSignals(), step.mSignals);
    }
    // Selected items are painted in the active colour, the others keep their own.
    ClickItem(list, 3);
    EXPECT_EQ(list.GetComponentAt(3)->GetBackgroundColour(), kActive);
    EXPECT_EQ(list.GetComponentAt(1)->GetBackgroundColour(), kIdle);

    // Without empty selections the last item stays; in the other order a Ctrl-click adds
    // without moving the active item.
    list.AllowEmptySelection(false);
    ClickItem(list, 3, ctrl);
    EXPECT_EQ(list.GetSelection(), std::vector<int>{3});
    list.SetMultiSelect(false);
    TakeSignals();
    ClickItem(list, 5, ctrl);
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{3, 5}));
    EXPECT_EQ(TakeSignals(), std::vector<std::string>{"active L 3"});
    EXPECT_EQ(list.GetComponentAt(5)->GetBackgroundColour(), kIdle);
}

TEST_F(SCListTest, KeysMoveTheActiveItemWithinTheList)
{
    SCList& list = BuildList(25);
    ClickItem(list, 0);
    struct Key
    {
        int mCode;
        int mActive;
    };
    const Key keys[] = {{juce::KeyPress::upKey, 0},       {juce::KeyPress::downKey, 1},
                        {juce::KeyPress::pageDownKey, 4}, {juce::KeyPress::pageDownKey, 7},
                        {juce::KeyPress::pageUpKey, 4},   {juce::KeyPress::pageUpKey, 1},
                        {juce::KeyPress::pageUpKey, 0}};
    TakeSignals();
    for (const Key& key : keys)
    {
        EXPECT_TRUE(list.keyPressed(juce::KeyPress(key.mCode)));
        EXPECT_EQ(list.GetActiveIndex(), key.mActive) << key.mCode;
        EXPECT_EQ(TakeSignals(),
                  std::vector<std::string>{"active L " + std::to_string(key.mActive)});
    }
    for (int i = 0; i < 30; ++i)
        list.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(list.GetActiveIndex(), 24);
    EXPECT_FALSE(list.keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(Logged("Downkey pressed on SCList L, current idx = 24"));
    EXPECT_TRUE(list.getWantsKeyboardFocus());
}

TEST_F(SCListTest, ACleanButtonAnnouncesItsItemAndLeavesTheSelection)
{
    SCList& list = BuildList(3);
    ClickItem(list, 0);
    TakeSignals();
    SmartComponent* clean = list.GetCleanButton(list.GetItems()[1]);
    ASSERT_NE(clean, nullptr);
    Click(*clean, {5.0f, 5.0f});
    EXPECT_EQ(TakeSignals(), std::vector<std::string>{"clean L 1"});
    EXPECT_EQ(list.GetSelection(), std::vector<int>{0});
}

TEST_F(SCListTest, FittedItemsCloseUpWhenOneIsHidden)
{
    SCList& list = BuildList(4, R"(fit-on-child-resize="1")");
    list.SetItemVisible(list.GetComponentAt(1), false);
    EXPECT_EQ(list.GetComponentAt(2)->getY(), 20);
    EXPECT_EQ(list.GetComponentAt(3)->getY(), 40);
    EXPECT_EQ(list.getHeight(), 60);
    // The keys reach every visible item.
    EXPECT_EQ(list.GetVisibleItemCount(), 3);
    // A resized item pushes the ones below it, from the last visible item above it.
    list.GetComponentAt(2)->setSize(100, 50);
    EXPECT_EQ(list.GetComponentAt(3)->getY(), 70);
    EXPECT_EQ(list.getHeight(), 90);
    // The list's width reaches the items; their heights stay.
    list.setSize(140, list.getHeight());
    EXPECT_EQ(list.GetComponentAt(0)->getWidth(), 140);
    EXPECT_EQ(list.GetComponentAt(2)->getHeight(), 50);

    list.ReorganizeToFit(7);
    EXPECT_TRUE(Logged("SCList: ReorganizeToFit called with invalid index 7 (size = 4)"));
}

// A component that tells when it goes.
class CountedItem : public Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent
{
public:
    CountedItem(const std::string& name, int height, int& deleted)
        : SmartComponent(name), mDeleted(deleted)
    {
        setSize(30, height);
    }
    ~CountedItem() override { ++mDeleted; }

private:
    int& mDeleted;
};

TEST_F(SCListTest, ItemsHandedOverInCodeAreOwnedOnlyThroughAddItems)
{
    int deleted = 0;
    // AddItem keeps the caller's ownership: the component outlives the list.
    CountedItem lent("Lent", 10, deleted);
    {
        SCList list("L");
        list.setSize(100, 200);
        list.AddItem(&lent, true);
        std::vector<std::unique_ptr<SmartComponent>> handed;
        handed.push_back(std::make_unique<CountedItem>("A", 20, deleted));
        handed.push_back(nullptr);
        handed.push_back(std::make_unique<CountedItem>("B", 30, deleted));
        list.AddItems(handed);
        EXPECT_TRUE(handed.empty());
        ASSERT_EQ(list.GetItems().size(), 3u);
        EXPECT_FALSE(list.GetItems()[0].mOwned);
        EXPECT_TRUE(list.GetItems()[1].mOwned);
        EXPECT_TRUE(list.GetItems()[2].mOwned);
        // Stacked below the last item at the list's width, shown, children of the list.
        EXPECT_EQ(list.GetComponentAt(1)->getBounds(), juce::Rectangle<int>(0, 10, 100, 20));
        EXPECT_EQ(list.GetComponentAt(2)->getBounds(), juce::Rectangle<int>(0, 30, 100, 30));
        EXPECT_TRUE(list.GetComponentAt(2)->isVisible());
        EXPECT_EQ(list.GetComponentAt(2)->getParentComponent(), &list);
        EXPECT_EQ(list.getHeight(), 200);
        // They take part in the selection as any item.
        ClickItem(list, 2);
        EXPECT_EQ(list.GetActiveIndex(), 2);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(lent.getParentComponent(), nullptr);
}

TEST_F(SCListTest, AttributeErrors)
{
    ExpectBuildErrors({{R"(<sclist title="L" fit-on-child-resize="yes"/>)",
                        "attribute fit-on-child-resize in node sclist"},
                       {R"(<sclist title="L" active-color="zz"/>)", ""}});
}

}  // namespace
