#pragma once
// Fixed-capacity ring of four-int messages from the engine to the processor.
//
// A slot whose four ints are all kEmpty (-10000) is free. Push fills a free slot and refuses a
// message that contains kEmpty or finds the next slot still occupied (the queue is full); Pop
// takes an occupied slot and marks it free again. Because a slot only counts as occupied once
// all four ints are written, and only as free once all four are cleared, one producer thread and
// one consumer thread may use the queue at the same time without locks. Nothing allocates: the
// ring lives inside the queue.

#include <atomic>
#include <cstdint>

namespace TarnixEngine {

class EngineMessageQueue
{
public:
    static constexpr int32_t kEmpty = -10000;
    static constexpr int kWords = 4;
    static constexpr int kMaxCount = 256;

    // Room for `count` messages, at most kMaxCount; a count below 1 gives a queue that refuses
    // every message.
    explicit EngineMessageQueue(int count);
    EngineMessageQueue(const EngineMessageQueue&) = delete;
    EngineMessageQueue& operator=(const EngineMessageQueue&) = delete;

    // Producer side. False when the message holds kEmpty or the queue is full.
    bool Push(const int32_t message[kWords]);
    // Consumer side. False when the queue is empty; `message` is then left untouched.
    bool Pop(int32_t message[kWords]);

    int GetCount() const { return mCount; }

private:
    int mCount = 0;
    int mReadIndex = 0;   // consumer only
    int mWriteIndex = 0;  // producer only
    std::atomic<int32_t> mEntries[kMaxCount * kWords];
};

}  // namespace TarnixEngine
