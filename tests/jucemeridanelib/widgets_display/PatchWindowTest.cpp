// The patch panel of the gallery skin in a real window, patched from outside the process
// (xdotool) as a person would: a cable dragged from output 2 onto input 1 connects them in one
// gesture, with the manager reading the real mouse.

#include "jucemeridanelib/widgets/patching/CableManager.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;

// Serves the message loop on the calling thread for the given time, which is when the window gets
// its mouse events and repaints.
void Dispatch(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

class PatchWindowTest : public WidgetBuilderTest
{
protected:
    // The test can stop at the xdotool check before anything is built, hence the null check. The
    // window leaves the desktop before the base class tears down.
    void TearDown() override
    {
        if (mRoot != nullptr)
            mRoot->removeFromDesktop();
        WidgetBuilderTest::TearDown();
    }
    // Gives the centre as "x y" in screen pixels, the form xdotool's mousemove takes, so the root
    // must already be placed on the desktop.
    juce::String At(const std::string& title) const
    {
        const juce::Point<int> centre = Component(title)->getScreenBounds().getCentre();
        return juce::String(centre.x) + " " + juce::String(centre.y);
    }
    void Xdotool(const juce::String& words)
    {
        juce::ChildProcess xdotool;
        ASSERT_TRUE(xdotool.start("xdotool " + words));
        // Polls for up to 5 s (250 x 20 ms) while serving messages: a plain blocking wait would
        // hold back the drag's events until the pointer had reached its end.
        for (int wait = 0; wait < 250 && xdotool.isRunning(); ++wait)
            Dispatch(20);
        xdotool.waitForProcessToFinish(5000);
        // The last events may still be queued when xdotool exits.
        Dispatch(200);
    }
};

TEST_F(PatchWindowTest, ACableDraggedFromAnOutputOntoAnInputConnectsThem)
{
    ASSERT_EQ(0, std::system("command -v xdotool > /dev/null")) << "xdotool is not installed";
    mModel.AddDiscrete(501, "Patch", 4, 0);
    mModel.AddDiscrete(502, "Patch", 4, 0);
    BuildOrFail(R"(<cablemanager title="P" x="0" y="0" w="400" h="300" nb-inputs="2" nb-outputs="2"
        none-index="0" bg-color="FF181C22"><multiple_params param="501"/><multiple_params param="502"/>
        <cableinput title="P In 1" x="40" y="240" w="20" h="20" param="501" none-index="0" bg-color="FF606870"/>
        <cableinput title="P In 2" x="140" y="240" w="20" h="20" param="502" none-index="0" bg-color="FF606870"/>
        <cableoutput title="P Out 1" x="60" y="40" w="24" h="24" out-target="Patch1" cable-color="FFE04040"/>
        <cableoutput title="P Out 2" x="220" y="40" w="24" h="24" out-target="Patch2" cable-color="FF40C040"/>
        </cablemanager>)");
    auto* manager = Get<CableManager>("P");
    ASSERT_NE(manager, nullptr);
    mRoot->setBounds(0, 0, 400, 300);
    mRoot->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    mRoot->setVisible(true);
    Dispatch(300);
    // Empties the log, so that the gesture check below sees the drag alone.
    mModel.TakeLog();

    // With the root at 0, 0 the centres are 232 52 and 50 250; 150 150 is a stop on bare panel
    // between them.
    Xdotool("mousemove " + At("P Out 2") + " sleep 0.1 mousedown 1 sleep 0.1 mousemove 150 150" +
            " sleep 0.1 mousemove " + At("P In 1") + " sleep 0.1 mouseup 1 sleep 0.1");
    // Four values lie at 0, 1/3, 2/3 and 1, so 2/3 is index 2, the second output; index 0 means no
    // cable.
    EXPECT_FLOAT_EQ(mModel.mParams[501].mValue, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(mModel.mParams[502].mValue, 0.0f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    // Once dropped, the connection shows as the first input's own cable and the dragged one is
    // hidden.
    EXPECT_TRUE(manager->GetCable(0)->GetStyle().isVisible());
    EXPECT_FALSE(manager->GetDragCable().GetStyle().isVisible());
}

}  // namespace
}  // namespace TarnixTest
