/*
 * Decodes a folder's pictures ahead of use, sharing the work between worker threads and the
 * caller. Start builds the whole list of entries before it launches a thread, so the workers read
 * the list without a lock. A worker and Take both claim an entry by moving its state from 0 to 1,
 * and only the winner decodes it. A worker's picture reaches Take through the entry's promise and
 * future.
 */
#include "jucemeridanelib/declarativeui/images/PicturePrefetch.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr unsigned kMostWorkers = 4;

// hardware_concurrency may report 0, which gives one worker. With 8 cores and 3 pictures, 7 is
// clamped to 4, then cut to 3.
unsigned WorkerCount(std::size_t pictures)
{
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned workers = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMostWorkers);
    return static_cast<unsigned>(std::min<std::size_t>(workers, pictures));
}

}  // namespace

PicturePrefetch::PicturePrefetch(std::function<juce::Image(const std::string&)> decode)
    : mDecode(std::move(decode))
{
}

PicturePrefetch::~PicturePrefetch()
{
    Stop();
}

void PicturePrefetch::Start(const std::string& folder, const std::string& except)
{
    Stop();
    std::error_code error;
    std::vector<std::string> paths;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 &&
            it->is_regular_file(error) && folder + name != except)
            paths.push_back(folder + name);
    }
    if (paths.empty())
        return;
    // The largest first: a strip of many frames takes longest.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        std::error_code sizeError;
        return std::filesystem::file_size(a, sizeError) > std::filesystem::file_size(b, sizeError);
    });
    mFolder = folder;
    for (std::string& path : paths)
    {
        auto entry = std::make_unique<Entry>();
        entry->mPath = std::move(path);
        entry->mFuture = entry->mPromise.get_future();
        // The raw pointer stays valid because moving the unique_ptr into the vector does not move
        // the entry.
        mWaiting[entry->mPath] = entry.get();
        mEntries.push_back(std::move(entry));
    }
    mNext = 0;
    mStopping = false;
    const unsigned workers = WorkerCount(mEntries.size());
    for (unsigned i = 0; i < workers; ++i)
        mWorkers.emplace_back([this] { Work(); });
}

void PicturePrefetch::Work()
{
    while (!mStopping.load())
    {
        const std::size_t index = mNext.fetch_add(1);
        if (index >= mEntries.size())
            return;
        Entry& entry = *mEntries[index];
        int waiting = 0;
        if (!entry.mState.compare_exchange_strong(waiting, 1))
            continue;
        entry.mPromise.set_value(mDecode(entry.mPath));
    }
}

bool PicturePrefetch::Take(const std::string& path, juce::Image& outPicture)
{
    const auto found = mWaiting.find(path);
    if (found == mWaiting.end())
        return false;
    Entry& entry = *found->second;
    // Erasing first makes a second Take of the same path return false, which matters because a
    // future can be read only once.
    mWaiting.erase(found);
    int waiting = 0;
    // Winning the claim leaves the promise unset for good; the worker that reaches this entry
    // skips it.
    if (entry.mState.compare_exchange_strong(waiting, 1))
        outPicture = mDecode(entry.mPath);
    else
        outPicture = entry.mFuture.get();
    return true;
}

void PicturePrefetch::Stop()
{
    mStopping = true;
    for (std::thread& worker : mWorkers)
        worker.join();
    // Entries may go only after the joins, since a worker may still be fulfilling a promise in
    // one.
    mWorkers.clear();
    mWaiting.clear();
    mEntries.clear();
    mFolder.clear();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
