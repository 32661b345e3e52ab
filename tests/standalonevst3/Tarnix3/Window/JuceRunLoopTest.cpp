// The run loop lent to the editor view: its descriptors and timers are served on JUCE's message
// thread, and nothing is served once unregistered.
#include "standalonevst3/Tarnix3/Window/JuceRunLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <sys/eventfd.h>
#include <unistd.h>

using namespace Steinberg;
using Meridane::Standalone::JuceRunLoop;

namespace {

class Handler : public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override
    {
        uint64_t value = 0;
        if (::read(fd, &value, sizeof(value)) == sizeof(value))
            mEvents += static_cast<int>(value);
        mOnMessageThread =
            mOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    void PLUGIN_API onTimer() override { ++mTimers; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++mReferences; }
    uint32 PLUGIN_API release() override { return --mReferences; }

    int mEvents = 0;
    int mTimers = 0;
    bool mOnMessageThread = true;
    uint32 mReferences = 1;
};

void RunFor(int inMilliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(inMilliseconds);
}

}  // namespace

TEST(JuceRunLoop, DescriptorsAndTimersAreServedOnTheMessageThread)
{
    Handler handler;
    auto* loop = new JuceRunLoop;
    const int fd = ::eventfd(0, EFD_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(loop->registerEventHandler(&handler, fd), kResultOk);
    EXPECT_NE(loop->registerEventHandler(&handler, fd), kResultOk) << "one handler per descriptor";
    ASSERT_EQ(loop->registerTimer(&handler, 10), kResultOk);
    EXPECT_GT(handler.mReferences, 1u) << "held while registered";

    const uint64_t three = 3;
    ASSERT_EQ(::write(fd, &three, sizeof(three)), static_cast<ssize_t>(sizeof(three)));
    for (int i = 0; i < 50 && (handler.mEvents == 0 || handler.mTimers < 2); ++i)
        RunFor(20);
    EXPECT_EQ(handler.mEvents, 3);
    EXPECT_GE(handler.mTimers, 2);
    EXPECT_TRUE(handler.mOnMessageThread);

    EXPECT_EQ(loop->unregisterEventHandler(&handler), kResultOk);
    EXPECT_EQ(loop->unregisterTimer(&handler), kResultOk);
    EXPECT_EQ(loop->GetRegisteredCount(), 0u);
    const int timers = handler.mTimers;
    ASSERT_EQ(::write(fd, &three, sizeof(three)), static_cast<ssize_t>(sizeof(three)));
    RunFor(60);
    EXPECT_EQ(handler.mEvents, 3);
    EXPECT_EQ(handler.mTimers, timers);
    EXPECT_EQ(handler.mReferences, 1u) << "let go";

    loop->registerTimer(&handler, 5);
    loop->release();  // unregisters what is left
    EXPECT_EQ(handler.mReferences, 1u);
    ::close(fd);
}

// JUCE may keep a descriptor's callback after its removal (a removal during its own dispatch is
// deferred, and a callback left at quit lives until JUCE shuts down, after the plug-in has gone):
// the callback holds no reference into the plug-in, only the run loop does.
TEST(JuceRunLoop, OnlyTheRunLoopHoldsADescriptorsHandler)
{
    Handler handler;
    auto* loop = new JuceRunLoop;
    const int fd = ::eventfd(0, EFD_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(loop->registerEventHandler(&handler, fd), kResultOk);
    EXPECT_EQ(handler.mReferences, 2u);
    loop->release();
    EXPECT_EQ(handler.mReferences, 1u);
    // A callback still pending from a run loop that has gone serves nothing.
    const uint64_t one = 1;
    ASSERT_EQ(::write(fd, &one, sizeof(one)), static_cast<ssize_t>(sizeof(one)));
    RunFor(40);
    EXPECT_EQ(handler.mEvents, 0);
    ::close(fd);
}
