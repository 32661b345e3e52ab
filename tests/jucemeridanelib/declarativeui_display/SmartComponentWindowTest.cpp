// SmartComponents in a real window: mouse events delivered by the window (hover painting, the
// click between press and release) and the OpenGL viewports of the rendering pass.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/declarativeui/support/ComponentTestSupport.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::AddChild;
using TarnixTest::PaintComponent;
using Journal = std::vector<std::string>;

namespace {

const juce::Colour kPlain{0xFF202020u};
const juce::Colour kHover{0xFF4080C0u};

class RecordingCalls : public IOpenGLCalls
{
public:
    void ClearColour(float r, float g, float b, float a) override
    {
        std::ostringstream text;
        text << "clear " << r << " " << g << " " << b << " " << a;
        mCalls.push_back(text.str());
    }
    void SetViewport(int x, int y, int w, int h) override
    {
        mCalls.push_back("viewport " + std::to_string(x) + " " + std::to_string(y) + " " +
                         std::to_string(w) + " " + std::to_string(h));
    }
    Journal mCalls;
};

// A 400 x 300 root window on the desktop.
class SmartComponentWindowTest : public TarnixTest::UiSingletonsTest
{
protected:
    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mFolder.Path() + "/");
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(100, 100, 400, 300);
    }
    void Show()
    {
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        ASSERT_NE(nullptr, mRoot->getPeer());
    }
    void TearDown() override
    {
        mRoot.reset();
        UiSingletonsTest::TearDown();
    }

    // A mouse event as the window delivers it, at a position of the root; a second apart, so
    // that no two presses make a double click.
    void Mouse(float x, float y, bool buttonDown)
    {
        static juce::int64 time = juce::Time::currentTimeMillis();
        time += 1000;
        // Hover tests read the pointer's real position: move it there too.
        juce::Desktop::setMousePosition(
            mRoot->localPointToGlobal(juce::Point<int>(static_cast<int>(x), static_cast<int>(y))));
        mRoot->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {x, y},
                                           buttonDown ? juce::ModifierKeys(
                                                            juce::ModifierKeys::leftButtonModifier)
                                                      : juce::ModifierKeys(),
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, time);
    }

    TarnixTest::TempFolder mFolder;
    Journal mJournal;
    TarnixTest::RecordingListener mListener{"l", mJournal};
    std::unique_ptr<SmartComponent> mRoot;
};

}  // namespace

TEST_F(SmartComponentWindowTest, HoverPaintingAndClicksFromTheWindow)
{
    SmartComponent* plain = AddChild(*mRoot, "plain", {20, 20, 60, 40});
    plain->SetBackgroundColour(kPlain);
    plain->SetHoverColour(kHover);
    SmartComponent* pictured = AddChild(*mRoot, "pictured", {200, 20, 60, 40});
    ASSERT_TRUE(
        TarnixTest::WritePng(mFolder / "off.png", TarnixTest::Filled(6, 4, juce::Colours::red)));
    ASSERT_TRUE(
        TarnixTest::WritePng(mFolder / "on.png", TarnixTest::Filled(6, 4, juce::Colours::green)));
    ASSERT_TRUE(pictured->SetBackgroundImage("off.png"));
    ASSERT_TRUE(pictured->SetBackgroundHoverImage("on.png"));
    Show();
    plain->AddListener(&mListener);

    EXPECT_EQ(kPlain, PaintComponent(*plain).getPixelAt(30, 20));
    Mouse(50, 40, false);
    ASSERT_TRUE(plain->isMouseOver());
    EXPECT_EQ(kHover, PaintComponent(*plain).getPixelAt(30, 20));
    // Disabled: no hover colour.
    plain->setEnabled(false);
    EXPECT_EQ(kPlain, PaintComponent(*plain).getPixelAt(30, 20));
    plain->setEnabled(true);

    Mouse(50, 40, true);
    Mouse(50, 40, false);
    EXPECT_EQ((Journal{"enter:plain", "move:plain", "down:plain", "clicked:plain", "up:plain"}),
              mJournal);

    // The release comes to the pressed component even outside it, and still clicks.
    mJournal.clear();
    Mouse(50, 40, true);
    Mouse(150, 200, true);
    Mouse(150, 200, false);
    EXPECT_EQ((Journal{"down:plain", "drag:plain", "clicked:plain", "up:plain", "exit:plain"}),
              mJournal);

    EXPECT_EQ(juce::Colours::red, PaintComponent(*pictured).getPixelAt(30, 20));
    Mouse(230, 40, false);
    EXPECT_EQ(juce::Colours::green, PaintComponent(*pictured).getPixelAt(30, 20));
}

TEST_F(SmartComponentWindowTest, OpenGLViewportsOfRenderedChildren)
{
    RecordingCalls calls;
    OpenGLContextHolder holder{mRoot.get(), &calls};
    mRoot->mOpenGLContext = &holder;
    auto add = [&](SmartComponent& parent, const char* name, juce::Rectangle<int> bounds, bool gl) {
        SmartComponent* child = AddChild(parent, name, bounds);
        child->UpdateOpenGLContextFromParent();
        child->SetRendersWithOpenGL(gl);
        return child;
    };
    add(*mRoot, "scope", {50, 60, 100, 80}, true);
    SmartComponent* panel = add(*mRoot, "panel", {0, 0, 10, 10}, false);
    panel->setPaintingIsUnclipped(true);
    add(*panel, "meter", {5, 5, 20, 20}, true);
    SmartComponent* hidden = add(*mRoot, "hidden", {0, 0, 10, 10}, true);
    hidden->setVisible(false);
    // Beyond the right edge of the context's component: the pass stops there.
    add(*mRoot, "outside", {401, 0, 10, 10}, true);
    add(*mRoot, "after", {0, 0, 10, 10}, true);

    mRoot->RenderOpenGL();
    EXPECT_TRUE(calls.mCalls.empty());  // not showing yet

    Show();
    mRoot->RenderOpenGL();
    EXPECT_EQ((Journal{"clear 0 0 0 1", "viewport 50 160 100 80", "clear 0 0 0 1",
                       "viewport 5 275 20 20", "clear 0 0 0 1", "viewport 0 290 10 10"}),
              calls.mCalls);

    // Without a context record nothing is set and nothing recurses.
    calls.mCalls.clear();
    mRoot->mOpenGLContext = nullptr;
    mRoot->RenderOpenGL();
    EXPECT_TRUE(calls.mCalls.empty());
}
