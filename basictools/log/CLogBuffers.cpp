/*
 * Carries log text from many threads to one sink through a single character buffer divided into
 * rings. WriteToRing makes sure the flush thread exists, finds or claims the caller's ring and
 * copies the text in; ThreadLoop periodically calls FlushRings, which moves unread bytes through a
 * scratch area to the sink. Writer and flush share only each ring's two atomic indices, while
 * starting and stopping the thread is serialised by a mutex. Status lines and text that cannot
 * enter a ring bypass the rings, so they may appear before older text still waiting there.
 */
#include "basictools/log/CLogBuffers.h"

#include "basictools/platform/Platform.h"

#include <chrono>
#include <cstring>

namespace Meridane {

namespace {

// The extra kRingSize is the scratch area, addressed as ring number kNbRings; one ring's unread
// text always fits in it.
constexpr int kBufferSize = CLogBuffers::kNbRings * CLogBuffers::kRingSize + CLogBuffers::kRingSize;
constexpr std::chrono::milliseconds kFlushPeriod(200);

// A write that ends exactly at the ring's end publishes 10000, which means position 0. Indices
// never exceed kRingSize, so one subtraction is enough.
int Normalised(std::int32_t index)
{
    return index >= CLogBuffers::kRingSize ? index - CLogBuffers::kRingSize : index;
}

}  // namespace

CLogBuffers::CLogBuffers() : mModulePath(GetDyLibFullPath()), mBuffer(new char[kBufferSize]()) {}

CLogBuffers::~CLogBuffers()
{
    try
    {
        StopThread();
    }
    catch (...)
    {
        // The thread's failure has nowhere to go from a destructor.
    }
}

void CLogBuffers::PrintLine(const std::string& text)
{
    mSink.Write(text + "\n");
}

void CLogBuffers::StartThread()
{
    if (mThreadRunning.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    // Another caller may have started the thread between the unlocked test above and taking the
    // lock.
    if (mThread.valid())
        return;
    PrintLine("LOG - START THREAD " + mModulePath);
    // Must precede the launch: a loop that still saw the old request would flush once and end.
    mStopRequested = false;
    mThread = std::async(std::launch::async, &CLogBuffers::ThreadLoop, this);
    mThreadRunning.store(true, std::memory_order_release);
}

void CLogBuffers::StopThread()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mThread.valid())
        return;
    PrintLine("LOG - STOP THREAD asked " + mModulePath);
    {
        // ThreadLoop holds this mutex from testing the flag until it sleeps, so the notification
        // cannot fall in between and be lost.
        std::lock_guard<std::mutex> wakeLock(mWakeMutex);
        mStopRequested = true;
    }
    mWake.notify_all();
    mThreadRunning.store(false, std::memory_order_release);
    // Waits for the final flush, rethrows what ended the thread, and leaves mThread invalid so
    // that StartThread can launch again.
    mThread.get();
    PrintLine("LOG FLUSH DONE " + mModulePath);
}

void CLogBuffers::ThreadLoop()
{
    std::unique_lock<std::mutex> wakeLock(mWakeMutex);
    while (!mStopRequested)
    {
        // Released while flushing, so StopThread can set its request without waiting for output.
        wakeLock.unlock();
        FlushRings();
        wakeLock.lock();
        const auto wakeTime = std::chrono::steady_clock::now() + kFlushPeriod;
        mWake.wait_until(wakeLock, wakeTime, [this] { return mStopRequested.load(); });
    }
    wakeLock.unlock();
    FlushRings();
}

void CLogBuffers::FlushRings()
{
    std::lock_guard<std::mutex> lock(mFlushMutex);
    char* scratch = RingData(kNbRings);
    for (int i = 0; i < kNbRings; ++i)
    {
        Ring& ring = mRings[i];
        if (!ring.mInUse.load(std::memory_order_acquire))
            continue;
        const std::int32_t publishedWrite = ring.mWriteIndex.load(std::memory_order_acquire);
        const int write = Normalised(publishedWrite);
        const int read = Normalised(ring.mReadIndex.load(std::memory_order_relaxed));
        if (write == read)
            continue;
        const char* data = RingData(i);
        int length = 0;
        if (write > read)
        {
            length = write - read;
            std::memcpy(scratch, data + read, static_cast<std::size_t>(length));
        }
        else
        {
            // The unread text wraps: with read 9990 and write 20, tail is 10 and length 30.
            const int tail = kRingSize - read;
            std::memcpy(scratch, data + read, static_cast<std::size_t>(tail));
            std::memcpy(scratch + tail, data, static_cast<std::size_t>(write));
            length = tail + write;
        }
        // Frees the space once the bytes are in scratch, before the slower output; releasing
        // earlier would let the writer overwrite them.
        ring.mReadIndex.exchange(publishedWrite, std::memory_order_release);
        mSink.Write(std::string(scratch, static_cast<std::size_t>(length)));
    }
}

void CLogBuffers::WriteToRing(const char* text, int length)
{
    StartThread();
    CopyIntoRing(text, length);
}

// Rings are claimed in order and never given back, so a thread meets its own ring before any free
// one.
CLogBuffers::Ring* CLogBuffers::FindOwnRing()
{
    const std::thread::id me = std::this_thread::get_id();
    for (Ring& ring : mRings)
    {
        if (!ring.mInUse.load(std::memory_order_acquire))
        {
            // The owner lock is held across the claim so that no other thread can read a
            // half-set owner; the in-use exchange decides which of two claimers gets the ring.
            while (ring.mOwnerLock.test_and_set(std::memory_order_acquire))
                std::this_thread::yield();
            const bool taken = ring.mInUse.exchange(true, std::memory_order_acq_rel);
            if (!taken)
                ring.mOwner = me;
            const bool mine = ring.mOwner == me;
            ring.mOwnerLock.clear(std::memory_order_release);
            if (mine)
                return &ring;
            continue;
        }
        while (ring.mOwnerLock.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
        const bool mine = ring.mOwner == me;
        ring.mOwnerLock.clear(std::memory_order_release);
        if (mine)
            return &ring;
    }
    return nullptr;
}

void CLogBuffers::CopyIntoRing(const char* text, int length)
{
    if (text == nullptr || length <= 0)
        return;
    if (length > kMaxTextLength)
        length = kMaxTextLength;

    Ring* ring = FindOwnRing();
    if (ring == nullptr)
    {
        PrintLine("WARNING : TOO MANY THREADS ARE WORKING TOGETHER- LOG CAN BE CORRUPTED.\n" +
                  std::string(text, static_cast<std::size_t>(length)));
        return;
    }

    const int write = Normalised(ring->mWriteIndex.load(std::memory_order_relaxed));
    const int read = Normalised(ring->mReadIndex.load(std::memory_order_acquire));
    // With write 20 and read 9990, unread is 30 and space 9969.
    const int unread = write >= read ? write - read : write + kRingSize - read;
    const int space = kRingSize - 1 - unread;
    if (length > space)
    {
        PrintLine(" [WRITE] Writing too fast, no time to read ! Msg: " +
                  std::string(text, static_cast<std::size_t>(length)));
        return;
    }

    char* data = RingData(static_cast<int>(ring - mRings));
    if (write + length <= kRingSize)
    {
        std::memcpy(data + write, text, static_cast<std::size_t>(length));
        ring->mWriteIndex.exchange(write + length, std::memory_order_release);
    }
    else
    {
        const int first = kRingSize - write;
        std::memcpy(data + write, text, static_cast<std::size_t>(first));
        // With write 9990 and length 25, 10 bytes fill the end, 15 go to the start, and the new
        // index is 15.
        std::memcpy(data, text + first, static_cast<std::size_t>(length - first));
        ring->mWriteIndex.exchange(length - first, std::memory_order_release);
    }
}

}  // namespace Meridane
