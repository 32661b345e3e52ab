// The preset tile (a draggable button carrying a preset identity) and the mouse-enter group
// that counts several components as one for the mouse.

#include "jucemeridanelib/PresetBrowserWidgets/support/BrowserWidgetTestSupport.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Widgets/MouseEnterGroup.h"
#include "jucemeridanelib/PresetBrowser/Widgets/PresetDataIdComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace TarnixTest;
namespace Lib = Meridane::JuceMeridaneLib;

struct DragHolder : juce::Component, juce::DragAndDropContainer
{
};

// A drag of the tile under a drag container is logged with the identity and its release is
// not the button's; without a container nothing starts. The tile keeps its value and path.
TEST_F(BrowserWidgetTest, APresetTileStartsItsDragUnderAContainerAndIgnoresItsRelease)
{
    Lib::PresetDataIdComponent tile("Tile");
    EXPECT_EQ("PresetBrowser_drag_type", Lib::kPresetDragType);
    Lib::PresetDataId id = MakeId("Warm Pad", "Pack 1", false, "Pad", "Ada", {}, kTarnixRow);
    tile.SetPresetDataId(id);
    tile.SetValue(1LL << 40);
    tile.SetPath("/presets/Warm Pad");
    EXPECT_EQ(1LL << 40, tile.GetValue());
    EXPECT_EQ("/presets/Warm Pad", tile.GetPath());
    tile.setBounds(0, 0, 80, 20);

    tile.mouseDrag(MouseEventAt(tile, {30.0f, 10.0f}, kLeftButton, {10.0f, 10.0f}));
    EXPECT_FALSE(tile.IsDragging());

    DragHolder holder;
    holder.setBounds(0, 0, 200, 100);
    holder.addAndMakeVisible(tile);
    tile.mouseDrag(MouseEventAt(tile, {30.0f, 10.0f}, kLeftButton, {10.0f, 10.0f}));
    EXPECT_TRUE(tile.IsDragging());
    tile.mouseUp(MouseEventAt(tile, {30.0f, 10.0f}, {}, {10.0f, 10.0f}));
    EXPECT_FALSE(tile.IsDragging());
    const std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("start dragging preset " + id.ToString())) << log;
    EXPECT_NE(std::string::npos, log.find("ignore mouse up " + id.ToString())) << log;
}

class CountingGroup : public Lib::MouseEnterGroup
{
public:
    std::vector<std::string> mTold;

protected:
    void OnGroupEnter(const juce::MouseEvent&) override { mTold.push_back("enter"); }
    void OnGroupExit(const juce::MouseEvent&) override { mTold.push_back("exit"); }
};

// Moving from one member to another tells nothing; entering and leaving the group are told
// once each, after the asynchronous update.
TEST_F(BrowserWidgetTest, AMouseEnterGroupTellsOneEnterAndOneExitForItsMembers)
{
    juce::Component item;
    juce::Component button;
    item.setBounds(0, 0, 100, 20);
    button.setBounds(80, 0, 20, 20);
    CountingGroup group;
    group.AddMember(item);
    group.AddMember(button);
    const juce::MouseEvent event = MouseEventAt(item, {10.0f, 10.0f});

    group.RecordMemberMouse(true, event);
    EXPECT_TRUE(group.mTold.empty());  // asynchronous
    group.FlushGroupUpdate();
    EXPECT_EQ(std::vector<std::string>{"enter"}, group.mTold);
    EXPECT_TRUE(group.IsGroupEntered());

    // From the item to its button: an exit then an enter, recorded before the update.
    group.RecordMemberMouse(false, event);
    group.RecordMemberMouse(true, event);
    group.FlushGroupUpdate();
    EXPECT_EQ(std::vector<std::string>{"enter"}, group.mTold);

    group.RecordMemberMouse(false, event);
    group.FlushGroupUpdate();
    EXPECT_EQ((std::vector<std::string>{"enter", "exit"}), group.mTold);
    EXPECT_FALSE(group.IsGroupEntered());
    group.RemoveMember(button);
    group.RemoveMember(item);
}

}  // namespace
