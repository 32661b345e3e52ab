#include "basictools/loader/MultiThreadLoader.h"

#include "basictools/loader/CTiming.h"
#include "basictools/log/CLog.h"

#include <exception>

namespace Meridane {

std::mutex MultiThreadLoader::sMutex;
std::map<std::string, MultiThreadLoader::eState> MultiThreadLoader::sStates;

namespace {

// Set while this thread runs a LoadFile, to refuse nested loads instead of deadlocking.
thread_local bool tInsideLoad = false;

}  // namespace

int MultiThreadLoader::Load(const std::string& path)
{
    CLog* log = CSingleton<CLog>::GetInstance();
    if (tInsideLoad)
    {
        log->Log(kLogDescription, 4,
                 "[XML] Nested load refused, a file is already being read: ", path);
        return kLoadFailed;
    }

    int result = kLoadFailed;
    int64_t start = 0;
    {
        // The lookup, the marking and the load happen under one hold of the mutex, so a path
        // is read once however many threads ask for it at the same time.
        std::lock_guard<std::mutex> lock(sMutex);
        const auto found = sStates.find(path);
        if (found != sStates.end())
        {
            // A path left in progress belongs to a load that ended abnormally: failed too.
            if (found->second != kInitialized)
            {
                log->Log(kLogDescription, 4, "[XML] File failed to load before, not read again ",
                         path);
                return kLoadFailed;
            }
            log->Log(kLogDescription, 2, "File already initialized ", path);
            return kAlreadyLoaded;
        }

        sStates[path] = kInProgress;
        log->Log(kLogDescription, 2, "Read Content Structure with path ", path);
        start = CTiming::ReadTicks();
        mPath = path;
        tInsideLoad = true;
        try
        {
            result = LoadFile();
        }
        catch (const std::exception& e)
        {
            log->Log(kLogDescription, 4, "[XML] Error on parse file ", mPath, " : ", e.what());
            result = kLoadFailed;
        }
        catch (...)
        {
            log->Log(kLogDescription, 4, "[XML] Error on parse file ", mPath);
            result = kLoadFailed;
        }
        tInsideLoad = false;
        sStates[path] = result == kLoadFailed ? kFailed : kInitialized;
    }
    const int64_t elapsedMs = (CTiming::ReadTicks() - start) / 10000;
    log->Log(kLogTiming, 2, "[XML] Time to read file : ", elapsedMs, " ms ", path);
    return result;
}

}  // namespace Meridane
