#pragma once
// Per-thread ring buffers and the flush thread behind CLog, and the sink that every line of the
// log goes through (LogSink: the console, the log's own file, or both).
//
// A logging thread claims one of 20 rings on its first WriteToRing and keeps it; it copies each
// text into its ring without waiting for the output stream and without allocating. The flush
// thread wakes every 200 ms and prints what the rings hold to the sink, ring by ring, so the
// lines of one thread keep their order.
//
// Ring contract (one writer, one reader per ring): the writer only moves the write index, the
// flush only moves the read index; the write index is published after the bytes are in place.
// One byte of every ring stays free, so a full ring never looks empty. A text that does not fit
// in what is left unread is not put into the ring: it is printed at once after the
// " [WRITE] Writing too fast, no time to read ! Msg: " notice, and the unread text stays intact.
// After 20 threads have claimed rings, every further thread's text goes straight to the sink
// after the "WARNING : TOO MANY THREADS ARE WORKING TOGETHER- LOG CAN BE CORRUPTED." notice.
//
// StartThread and StopThread may be called from any thread; they are serialised. StopThread
// waits for the last flush, so everything written before it has been printed when it returns.

#include "basictools/log/LogSink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Meridane {

class CLogBuffers
{
public:
    static constexpr int kNbRings = 20;
    static constexpr int kRingSize = 10000;
    // The longest text one WriteToRing accepts; longer texts are cut to it.
    static constexpr int kMaxTextLength = kRingSize - 1;

    CLogBuffers();
    ~CLogBuffers();
    CLogBuffers(const CLogBuffers&) = delete;
    CLogBuffers& operator=(const CLogBuffers&) = delete;

    // Starts the flush thread unless it runs; prints "LOG - START THREAD " and the module path.
    void StartThread();

    // Stops the flush thread after its last flush and collects it; prints
    // "LOG - STOP THREAD asked " and "LOG FLUSH DONE " with the module path. A no-op when no
    // thread runs. An exception that ended the thread is rethrown here.
    void StopThread();

    // Copies `length` characters of `text` into the calling thread's ring (any thread);
    // restarts the flush thread when it was stopped.
    void WriteToRing(const char* text, int length);

    // One pass over the rings: prints every ring's unread text, in ring order.
    void FlushRings();

    // The full path of the module that holds this code, as found at construction.
    const std::string& GetModulePath() const { return mModulePath; }

    // Where every line of this log goes.
    LogSink& GetSink() { return mSink; }

    // One status line of the log itself, through the sink (a line feed is added).
    void PrintLine(const std::string& text);

protected:
    // WriteToRing without the thread start: places the text, or prints the notices above.
    void CopyIntoRing(const char* text, int length);

private:
    struct Ring
    {
        std::thread::id mOwner;
        std::atomic_flag mOwnerLock = ATOMIC_FLAG_INIT;
        std::atomic<bool> mInUse{false};
        std::atomic<std::int32_t> mReadIndex{0};
        std::atomic<std::int32_t> mWriteIndex{0};
    };

    void ThreadLoop();
    Ring* FindOwnRing();
    char* RingData(int index) const { return mBuffer.get() + index * kRingSize; }

    LogSink mSink;  // first: made before and destroyed after everything that prints
    std::string mModulePath;
    std::mutex mMutex;  // serialises StartThread and StopThread
    std::atomic<bool> mStopRequested{true};
    std::atomic<bool> mThreadRunning{false};
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    std::future<void> mThread;
    std::mutex mFlushMutex;           // one reader at a time
    std::unique_ptr<char[]> mBuffer;  // the rings, then the flush's scratch area
    Ring mRings[kNbRings];
};

}  // namespace Meridane
