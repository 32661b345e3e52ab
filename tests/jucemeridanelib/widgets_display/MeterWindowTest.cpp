// Level meters in a real window: their 40 ms timer runs while something on them moves, stops by
// itself once the level has settled (a steady meter costs nothing), starts again with the next
// change of the parameter, and stops when the window goes from the desktop.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/displays/VuMeter.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::VuMeter;

constexpr Meridane::JuceMeridaneLib::ParamId kLevel = 9;

class MeterWindowTest : public WidgetBuilderTest
{
protected:
    // Serves the message loop until the meter's timer stopped (true) or 3 s passed.
    static bool WaitUntilSettled(VuMeter& meter)
    {
        const auto start = juce::Time::getMillisecondCounter();
        while (meter.IsTicking() && juce::Time::getMillisecondCounter() - start < 3000)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return !meter.IsTicking();
    }
};

TEST_F(MeterWindowTest, AMetersTimerRunsOnlyWhileItsLevelMoves)
{
    mModel.mParams[kLevel] = FakeParameter("Level", 0.0f, 0.0f);
    BuildOrFail(R"(<vumeter title="Fall" param="9" x="0" y="0" w="10" h="100"/>
                   <vumeter title="Peak" param="9" x="20" y="0" w="10" h="100"
                            go-back-to-zero="0" show-peak="1"/>)");
    mRoot->setSize(40, 100);
    mRoot->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    mRoot->setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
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
    // Away from the desktop a change starts no timer.
    mRoot->removeFromDesktop();
    mModel.SetFromHost(kLevel, 1.0f);
    EXPECT_FALSE(Get<VuMeter>("Fall")->IsTicking());
    EXPECT_FALSE(Get<VuMeter>("Peak")->IsTicking());
}

}  // namespace
