// Level meters in a real window: they tick with the window's frames while something on them
// moves, stop by themselves once the level has settled (a steady meter costs nothing), start
// again with the next change of the parameter, and stop when the window goes from the desktop.
// A tick falls due every 40 ms of the clock and is taken at the first frame after, one per
// frame at most.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/displays/VuMeter.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::VuMeter;

constexpr Meridane::JuceMeridaneLib::ParamId kLevel = 9;

class MeterWindowTest : public WidgetBuilderTest
{
protected:
    // Shows the meters' root in a window.
    void Show(int width)
    {
        mRoot->setSize(width, 100);
        mRoot->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mRoot->setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }

    // Serves the message loop until the meter stopped ticking (true) or 3 s passed.
    static bool WaitUntilSettled(VuMeter& meter)
    {
        const auto start = juce::Time::getMillisecondCounter();
        while (meter.IsTicking() && juce::Time::getMillisecondCounter() - start < 3000)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return !meter.IsTicking();
    }
};

TEST_F(MeterWindowTest, AMeterTicksOnlyWhileItsLevelMoves)
{
    mModel.mParams[kLevel] = FakeParameter("Level", 0.0f, 0.0f);
    BuildOrFail(R"(<vumeter title="Fall" param="9" x="0" y="0" w="10" h="100"/>
                   <vumeter title="Peak" param="9" x="20" y="0" w="10" h="100"
                            go-back-to-zero="0" show-peak="1"/>)");
    Show(40);
    for (VuMeter* meter : {Get<VuMeter>("Fall"), Get<VuMeter>("Peak")})
    {
        SCOPED_TRACE(meter->getName().toStdString());
        ASSERT_TRUE(WaitUntilSettled(*meter)) << "a silent meter keeps ticking";
        // A rise, then silence: it falls (the peak holds, then falls) and stops when at rest.
        mModel.SetFromHost(kLevel, 1.0f);
        EXPECT_TRUE(meter->IsTicking());
        mModel.SetFromHost(kLevel, 0.0f);
        ASSERT_TRUE(WaitUntilSettled(*meter)) << "the meter never settled";
        EXPECT_EQ(meter->GetLevel(), 0.0f);
        EXPECT_EQ(meter->GetPeak(), 0.0f);
    }
    // A steady level settles the peak meter too (the falling bar rises again after each fall).
    mModel.SetFromHost(kLevel, 0.1f);
    EXPECT_TRUE(Get<VuMeter>("Peak")->IsTicking());
    EXPECT_TRUE(WaitUntilSettled(*Get<VuMeter>("Peak")));
    EXPECT_NEAR(Get<VuMeter>("Peak")->GetLevel(), 0.5f, 1e-6);
    // Away from the desktop a change starts no ticking.
    mRoot->removeFromDesktop();
    mModel.SetFromHost(kLevel, 1.0f);
    EXPECT_FALSE(Get<VuMeter>("Fall")->IsTicking());
    EXPECT_FALSE(Get<VuMeter>("Peak")->IsTicking());
}

// Frames at chosen times of the meter's clock (no message is served in between, so no real
// frame comes): a falling bar steps down one tenth of the meter per tick of 40 ms.
TEST_F(MeterWindowTest, TicksFallDueEvery40MsAndAFrameTakesOneAtMost)
{
    mModel.mParams[kLevel] = FakeParameter("Level", 0.0f, 0.0f);
    BuildOrFail(R"(<vumeter title="Fall" param="9" x="0" y="0" w="10" h="100"/>)");
    Show(10);
    VuMeter& meter = *Get<VuMeter>("Fall");
    ASSERT_TRUE(WaitUntilSettled(meter));
    double nowMs = 1000.0;
    Meridane::JuceMeridaneLib::MotionEnvironment motion;
    motion.mNow = [&nowMs] { return static_cast<std::int64_t>(nowMs * 1.0e6); };
    meter.SetMotionEnvironment(motion);
    // The rise and the fall of the parameter are a step each: 0.8 at 1000 ms, the first tick
    // due at 1040 ms.
    mModel.SetFromHost(kLevel, 1.0f);
    mModel.SetFromHost(kLevel, 0.0f);
    ASSERT_TRUE(meter.IsTicking());
    struct Frame
    {
        double mAtMs;
        float mLevel;
    };
    const Frame frames[] = {
        {1039.0, 0.8f},                  // not due yet
        {1041.0, 0.7f},                  // one tick
        {1041.0, 0.7f},                  // the next is due at 1080 ms
        {1079.0, 0.7f}, {1110.0, 0.6f},  // late: one tick, the next still due at 1120 ms
        {1121.0, 0.5f}, {1600.0, 0.4f},  // a stall: one tick only, and the next a whole tick later
        {1639.0, 0.4f}, {1640.0, 0.3f},
    };
    for (const Frame& frame : frames)
    {
        nowMs = frame.mAtMs;
        meter.OnFrame(nowMs);
        EXPECT_NEAR(meter.GetLevel(), frame.mLevel, 1e-5f) << "at " << frame.mAtMs << " ms";
    }
    EXPECT_TRUE(meter.IsTicking());
}

}  // namespace
