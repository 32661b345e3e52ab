// The widgets in a real window under a virtual display: a host automation change of one knob of
// the product's skin repaints that knob's bounds only (every paint's clip is recorded), a person
// plays the skin with the mouse through the window (a knob dragged and reset, switches pressed,
// the lower pages chosen by their tabs, each page written to build/screenshots/), the value
// editor of a text slider takes the keyboard focus, reads the keys the window gets and writes on
// Return, and a zoomable view's zoom drag leaves the pointer where it was pressed.

#include "jucemeridanelib/widgets/support/ProductSkinSupport.h"
#include "jucemeridanelib/widgets/support/SliderTestSupport.h"
#include "jucemeridanelib/widgets/support/XdotoolSupport.h"

#include "jucemeridanelib/widgets/controls/Slider.h"
#include "jucemeridanelib/widgets/layout/ZoomableComponent.h"

#include <algorithm>
#include <string>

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
    // As the editor's root does: it keeps the focus, so no text box blinks a caret.
    root.setWantsKeyboardFocus(true);
    root.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    root.setVisible(true);
    WaitForPaint(root);
    ASSERT_FALSE(root.mClips.empty());
    Pump(200);

    SmartComponent* knob = builder->GetComponent("FilterCutoff");
    ASSERT_NE(knob, nullptr);
    const juce::Rectangle<int> bounds = root.getLocalArea(knob, knob->getLocalBounds());
    // The window server may expose the whole window now and then whatever the skin does, so
    // each check is judged over up to three automations: one that holds is enough, a skin that
    // repaints beyond the knob fails all three.
    std::string seen;
    bool ownBoundsOnly = false;
    float value = 0.9f;
    for (int attempt = 0; attempt < 3 && !ownBoundsOnly; ++attempt)
    {
        value = attempt % 2 == 0 ? 0.9f : 0.2f;
        root.mClips.clear();
        model.SetFromHost(kCutOff, value);
        WaitForPaint(root);
        Pump(200);
        ownBoundsOnly = !root.mClips.empty() && std::all_of(root.mClips.begin(), root.mClips.end(),
                                                            [&](const juce::Rectangle<int>& clip) {
                                                                return bounds.contains(clip);
                                                            });
        for (const juce::Rectangle<int>& clip : root.mClips)
            seen += " " + clip.toString().toStdString();
        seen += root.mClips.empty() ? " (nothing);" : ";";
    }
    EXPECT_TRUE(ownBoundsOnly) << "repainted:" << seen << " knob " << bounds.toString();

    // A change that keeps the same frame repaints nothing.
    bool nothing = false;
    for (int attempt = 0; attempt < 3 && !nothing; ++attempt)
    {
        root.mClips.clear();
        value += 0.0001f;
        model.SetFromHost(kCutOff, value);
        Pump(200);
        nothing = root.mClips.empty();
    }
    EXPECT_TRUE(nothing);

    builder.reset();
    root.removeFromDesktop();
    TarnixTest::DestroyUiSingletons();
}

// A mouse that goes through the window, as the windowing system delivers it: every event at a
// point of the window, 100 ms after the previous one unless told.
class WindowMouse
{
public:
    explicit WindowMouse(juce::ComponentPeer& peer) : mPeer(peer) {}

    void Move(juce::Point<float> at, bool pressed = false)
    {
        Send(at, pressed ? kPressed : juce::ModifierKeys());
    }
    void Press(juce::Point<float> at) { Send(at, kPressed); }
    void Release(juce::Point<float> at) { Send(at, juce::ModifierKeys()); }
    void Click(juce::Point<float> at)
    {
        Move(at);
        Press(at);
        Release(at);
    }
    // Two clicks inside the double-click time.
    void DoubleClick(juce::Point<float> at)
    {
        Click(at);
        mTime -= 70;
        Press(at);
        mTime -= 70;
        Release(at);
    }

private:
    static inline const juce::ModifierKeys kPressed{juce::ModifierKeys::leftButtonModifier};

    void Send(juce::Point<float> at, juce::ModifierKeys mods)
    {
        mTime += 100;
        mPeer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, mTime);
        Pump(5);
    }

    juce::ComponentPeer& mPeer;
    juce::int64 mTime = juce::Time::currentTimeMillis();
};

// The begin and end lines of the model's log.
std::vector<std::string> GesturesOf(FakeParameterModel& model)
{
    std::vector<std::string> gestures;
    for (const std::string& line : model.TakeLog())
        if (line.rfind("begin", 0) == 0 || line.rfind("end", 0) == 0)
            gestures.push_back(line);
    return gestures;
}

TEST(WidgetWindow, APersonPlaysTheSkinWithTheMouse)
{
    TarnixTest::DestroyUiSingletons();
    UseProductResources("1x");
    FakeParameterModel model;
    const std::map<std::string, ParamId> names = LoadProductParameters(model);
    SmartComponent root("Root");
    auto builder = std::make_unique<ProductSkinBuilder>(&root, model, names);
    ASSERT_TRUE(builder->BuildUI(ProductSkinPath(), "", false));
    root.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    root.setVisible(true);
    Pump(200);
    juce::ComponentPeer* peer = root.getPeer();
    ASSERT_NE(peer, nullptr);
    WindowMouse mouse(*peer);
    const auto centreOf = [&](const std::string& title) {
        SmartComponent* component = builder->GetComponent(title);
        EXPECT_NE(component, nullptr) << title;
        return component == nullptr ? juce::Point<float>()
                                    : root.getLocalArea(component, component->getLocalBounds())
                                          .getCentre()
                                          .toFloat();
    };

    // The cutoff knob dragged 125 pixels down loses half its range, in one gesture; a double
    // click puts it back to its default.
    model.SetFromHost(kCutOff, 0.8f);
    model.TakeLog();
    const juce::Point<float> cutoff = centreOf("FilterCutoff");
    mouse.Move(cutoff);
    mouse.Press(cutoff);
    for (int dy = 25; dy <= 125; dy += 25)
        mouse.Move(cutoff.translated(0.0f, static_cast<float>(dy)), true);
    mouse.Release(cutoff.translated(0.0f, 125.0f));
    EXPECT_NEAR(model.mParams.at(kCutOff).mValue, 0.3f, 0.01f);
    EXPECT_EQ(GesturesOf(model), (std::vector<std::string>{"begin 26", "end 26"}));
    mouse.DoubleClick(cutoff);
    EXPECT_NEAR(model.mParams.at(kCutOff).mValue, model.mParams.at(kCutOff).mDefault, 1e-4f);

    // A switch pressed flips its parameter inside one gesture; a press taken off the switch
    // before the release changes nothing (the on/off switches, which sweep, flip at the press).
    const ParamId osc2On = names.at("SYNCHRO_OSC1");
    const float before = model.mParams.at(osc2On).mValue;
    model.TakeLog();
    mouse.Click(centreOf("Osc2Sync"));
    EXPECT_FLOAT_EQ(model.mParams.at(osc2On).mValue, before > 0.0f ? 0.0f : 1.0f);
    const std::string id = std::to_string(osc2On);
    EXPECT_EQ(GesturesOf(model), (std::vector<std::string>{"begin " + id, "end " + id}));
    const float after = model.mParams.at(osc2On).mValue;
    mouse.Move(centreOf("Osc2Sync"));
    mouse.Press(centreOf("Osc2Sync"));
    mouse.Move(centreOf("FilterCutoff"), true);
    mouse.Release(centreOf("FilterCutoff"));
    EXPECT_FLOAT_EQ(model.mParams.at(osc2On).mValue, after);

    // Each tab of the lower area shows its own page only; each page is written for review.
    for (int page = 1; page <= 5; ++page)
    {
        mouse.Click(centreOf("PageTab" + std::to_string(page)));
        for (int other = 1; other <= 5; ++other)
            EXPECT_EQ(builder->GetComponent("PageBody" + std::to_string(other))->isVisible(),
                      other == page)
                << "tab " << page << ", page " << other;
        EXPECT_TRUE(WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/skin_page" +
                                 std::to_string(page) + "_1x.png",
                             root.createComponentSnapshot(root.getLocalBounds())));
    }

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

class ZoomWindowTest : public WidgetBuilderTest
{
};

// A Ctrl-drag on a zoomable view zooms it with the pointer hidden; at the release the pointer
// shows again where the press was, as a person expects, not at a corner of the view.
TEST_F(ZoomWindowTest, AZoomDragGivesThePointerBackWhereItWasPressed)
{
    BuildOrFail(R"(<zoomablecomponent title="Zoom" x="20" y="20" w="200" h="100"
                        attached_comp="Wave" show-scrollbar="0">
          <smartcomponent title="Wave" x="0" y="0" w="200" h="100" bg-color="FF203040"/>
        </zoomablecomponent>)");
    auto* zoom = Get<Meridane::JuceMeridaneLib::ZoomableComponent>("Zoom");
    ASSERT_NE(zoom, nullptr);
    juce::Component* wave = zoom->GetAttachedComponent();
    ASSERT_NE(wave, nullptr);
    mRoot->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    mRoot->setVisible(true);
    Pump(200);
    ASSERT_NE(mRoot->getPeer(), nullptr);
    const juce::Point<int> press = wave->getScreenBounds().getTopLeft() + juce::Point<int>(120, 30);
    const juce::String x(press.x);
    RunXdotool("mousemove " + x + " " + juce::String(press.y) + " keydown ctrl mousedown 1" +
               " mousemove " + x + " " + juce::String(press.y + 20) + " mousemove " + x + " " +
               juce::String(press.y + 40) + " mouseup 1 keyup ctrl");
    EXPECT_GT(wave->getWidth(), 200);
    EXPECT_FALSE(zoom->IsDragging());
    const juce::Point<int> pointer = juce::Desktop::getMousePosition();
    EXPECT_LE(pointer.getDistanceFrom(press), 1)
        << pointer.toString() << " pressed at " << press.toString();
    mRoot->removeFromDesktop();
}

}  // namespace
