// A combo box in a real window under a virtual display: a person clicks it (xdotool), the real
// pop-up menu opens in its modal loop, a click on its last item picks it, and the parameter
// takes that item inside one gesture.

#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"

#include "jucemeridanelib/widgets/controls/Combobox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::Combobox;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

TEST(ComboMenuWindow, AClickOpensTheMenuAndAKeyPicksAnItem)
{
    FakeParameterModel model;
    model.mParams[5] = FakeParameter("Wave", 0.0f, 0.0f, {"Sine", "Triangle", "Sawtooth"});
    SmartComponent root("Root");
    root.setBounds(100, 100, 200, 100);
    auto* combo = new Combobox("C", &model, 5);
    combo->setBounds(20, 20, 120, 24);
    combo->SetBackgroundColour(juce::Colours::darkgrey);
    root.addAndMakeVisible(combo);
    root.AddChildComponentEntry(combo);
    root.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    root.setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);

    const juce::Point<int> at = combo->getScreenBounds().getCentre();
    // A lost click must fail the test, not leave the menu's modal loop running for ever.
    struct Failsafe : juce::Timer
    {
        void timerCallback() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            stopTimer();
        }
    } failsafe;
    failsafe.startTimer(15000);
    std::atomic<bool> done{false};
    std::thread person([at, &done] {
        const std::string position = std::to_string(at.x) + " " + std::to_string(at.y);
        const std::string count = "test $(xdotool search --onlyvisible --name '' | wc -l) -gt ";
        std::system(("n=$(xdotool search --onlyvisible --name '' | wc -l); "
                     "xdotool mousemove " +
                     position +
                     " click 1; "
                     // Until the menu's window shows (5 s at most on a busy machine), then a
                     // moment: a menu ignores clicks in its first moments.
                     "for i in $(seq 50); do " +
                     count + "$n && break; sleep 0.1; done; sleep 0.4")
                        .c_str());
        // The menu is the newest visible window; its last item ("Sawtooth") lies along its
        // bottom edge: the pointer moves there and clicks.
        std::system(
            "id=$(xdotool search --onlyvisible --name '' | tail -1); "
            "eval $(xdotool getwindowgeometry --shell $id); "
            "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 10)); sleep 0.2; "
            "xdotool mousemove $((X + WIDTH / 2 + 1)) $((Y + HEIGHT - 10)) click 1");
        done = true;
    });
    for (int i = 0; i < 60 && (!done || model.mParams[5].mValue == 0.0f); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    person.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_EQ(combo->GetText(), "Sawtooth");
    EXPECT_FLOAT_EQ(model.mParams[5].mValue, 1.0f);
    const std::vector<std::string> log = model.TakeLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "begin 5");
    EXPECT_EQ(log.back(), "end 5");
}

}  // namespace
