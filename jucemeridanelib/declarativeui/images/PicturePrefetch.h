#pragma once
// PicturePrefetch: the pictures of one folder decoded on worker threads while a skin is built,
// so that the builder's requests find them decoded, or wait only for the one being decoded.
// A skin's pictures for one size sit in one folder ("1x/", "2x/"); decoded one after another on
// the UI thread they made most of an editor's first opening.
//
// Start lists the folder's ".png" files and lets a few workers (one fewer than the machine's
// cores, at least one, at most four) decode them with the given function. Take hands a picture
// over: decoded by a worker (waiting for it when a worker is at it), or decoded at once on the
// caller's thread when no worker has begun it. Stop lets the workers finish the pictures they
// are decoding, joins them and drops what was not taken; the destructor stops.
//
// Start, Take and Stop run on the UI thread (the image manager's); the workers touch only their
// own entries, which Stop outlives.

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class PicturePrefetch
{
public:
    // `decode` turns a file's path into its picture (an invalid image for a damaged one); it
    // runs on the workers and must not throw.
    explicit PicturePrefetch(std::function<juce::Image(const std::string&)> decode);
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // Stops any earlier prefetch, then starts decoding every ".png" file of `folder` (ending
    // with "/") but `except`. Nothing starts for a folder that cannot be listed.
    void Start(const std::string& folder, const std::string& except);
    // The picture of `path` (as Start listed it: folder + file name) when it is prefetched and
    // not taken yet; false otherwise.
    bool Take(const std::string& path, juce::Image& outPicture);
    // Ends the prefetch: the workers finish the picture they are at; the rest is dropped.
    void Stop();

    // The folder being prefetched (empty when none).
    const std::string& GetFolder() const { return mFolder; }

private:
    struct Entry
    {
        std::string mPath;
        // 0 waiting, 1 begun (by a worker or by Take).
        std::atomic<int> mState{0};
        std::promise<juce::Image> mPromise;
        std::future<juce::Image> mFuture;
    };
    void Work();

    std::function<juce::Image(const std::string&)> mDecode;
    std::string mFolder;
    std::vector<std::unique_ptr<Entry>> mEntries;
    std::map<std::string, Entry*> mWaiting;
    std::vector<std::thread> mWorkers;
    std::atomic<std::size_t> mNext{0};
    std::atomic<bool> mStopping{false};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
