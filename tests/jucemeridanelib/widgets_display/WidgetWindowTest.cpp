// The widgets in a real window under a virtual display: a host automation change of one knob of
// the product's skin repaints that knob's bounds only (every paint's clip is recorded), and the
// value editor of a text slider takes the keyboard focus, reads the keys the window gets and
// writes on Return.

#include "jucemeridanelib/widgets/support/ProductSkinSupport.h"
#include "jucemeridanelib/widgets/support/SliderTestSupport.h"

#include "jucemeridanelib/widgets/Slider.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

constexpr ParamId kCutOff = 26;

// A root that records the clip of every paint call it gets.
class RecordingRoot : public SmartComponent
{
public:
    RecordingRoot() : SmartComponent("Root") {}
    void paint(juce::Graphics& g) override
    {
        mClips.push_back(g.getClipBounds());
        SmartComponent::paint(g);
    }
    std::vector<juce::Rectangle<int>> mClips;
};

// Runs the message loop for a while: posted messages, X events, the window's paints.
void Pump(int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Pumps until the root has painted, for a second at most (the window defers a paint while the
// X server still shows the previous one).
void WaitForPaint(RecordingRoot& root)
{
    for (int i = 0; i < 100 && root.mClips.empty(); ++i)
    {
        Pump(10);
        if (juce::ComponentPeer* peer = root.getPeer())
            peer->performAnyPendingRepaintsNow();
    }
}

TEST(WidgetWindow, AnAutomatedKnobRepaintsItsOwnBoundsOnly)
{
    TarnixTest::DestroyUiSingletons();
    UseProductResources("1x");
    FakeParameterModel model;
    RecordingRoot root;
    auto builder = std::make_unique<ProductSkinBuilder>(&root, model, LoadProductParameters(model));
    ASSERT_TRUE(builder->BuildUI(ProductSkinPath(), "", false));
    root.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    root.setVisible(true);
    WaitForPaint(root);
    ASSERT_FALSE(root.mClips.empty());
    Pump(200);

    SmartComponent* knob = builder->GetComponent("FilterCutoff");
    ASSERT_NE(knob, nullptr);
    const juce::Rectangle<int> bounds = root.getLocalArea(knob, knob->getLocalBounds());
    root.mClips.clear();
    model.SetFromHost(kCutOff, 0.9f);
    WaitForPaint(root);
    Pump(200);
    ASSERT_FALSE(root.mClips.empty());
    for (const juce::Rectangle<int>& clip : root.mClips)
        EXPECT_TRUE(bounds.contains(clip)) << clip.toString() << " beyond " << bounds.toString();

    // A change that keeps the same frame repaints nothing.
    root.mClips.clear();
    model.SetFromHost(kCutOff, 0.9001f);
    Pump(200);
    EXPECT_TRUE(root.mClips.empty());

    builder.reset();
    root.removeFromDesktop();
    TarnixTest::DestroyUiSingletons();
}

class ValueEditorWindowTest : public SliderTest
{
};

TEST_F(ValueEditorWindowTest, TheEditorTakesTheFocusReadsKeysAndWritesOnReturn)
{
    Slider& slider = BuildSlider(R"(<knob title="S" param="3" style="kDraggableText"
        type-value="1" x="10" y="10" w="80" h="24" mapping-min="0" mapping-max="100"
        mapping-precision="1" bg-color="FF202020" text-color="FFFFFFFF"/>)");
    mRoot->setSize(200, 100);
    mRoot->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    mRoot->setVisible(true);
    Pump();
    juce::ComponentPeer* peer = mRoot->getPeer();
    ASSERT_NE(peer, nullptr);

    slider.mouseDoubleClick(MouseEventAt(slider, {20.0f, 12.0f}, kLeftButton, {20.0f, 12.0f}, 2));
    juce::TextEditor& editor = *slider.GetValueEditor();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.hasKeyboardFocus(false));
    EXPECT_EQ(editor.getText(), "41.0");
    // A person reads the editor before typing: what it posted is delivered first.
    Pump();
    // Everything typed goes to the editor through the window: the text is all selected first,
    // and only digits, "-" and "." get in.
    for (const char c : std::string("7x5.5"))
        peer->handleKeyPress(juce::KeyPress(0, juce::ModifierKeys(), c));
    EXPECT_EQ(editor.getText(), "75.5");
    mModel.TakeLog();
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    Pump();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_NEAR(Value(kPercent), 0.755f, 1e-5f);
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 3", "end 3"}));

    // Escape leaves the value as it was.
    slider.ShowValueEditor(true);
    Pump();
    peer->handleKeyPress(juce::KeyPress(0, juce::ModifierKeys(), '9'));
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    Pump();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_NEAR(Value(kPercent), 0.755f, 1e-5f);
    mRoot->removeFromDesktop();
}

}  // namespace
