#pragma once
// Loads a description file once per process, however many plug-in instances and threads ask
// for it. The first Load of a path runs the derived class's LoadFile; every later Load of the
// same path text (exact, case-sensitive) returns at once with the outcome of that load.
//
// One process-wide mutex is held for the whole of a load, whatever the path, so everything
// LoadFile touches (parameter descriptions, the knob-curve cache) is written by one thread at
// a time; a caller asking for a path being loaded waits for that load to end. LoadFile must
// not call Load: such a nested call is refused with an error line and result 3.
//
// Any thread may call Load (never the audio thread: it locks, reads files and logs).

#include <map>
#include <mutex>
#include <string>

namespace Meridane {

class MultiThreadLoader
{
public:
    enum eState
    {
        kInProgress = 1,   // a load of the path is running
        kInitialized = 2,  // the path was loaded successfully
        kFailed = 3,       // the load of the path failed; it is not tried again
    };

    // Results of Load.
    static constexpr int kLoaded = 0;         // loaded now (the value LoadFile returned)
    static constexpr int kAlreadyLoaded = 1;  // loaded successfully before
    static constexpr int kLoadFailed = 3;     // failed now or before

    virtual ~MultiThreadLoader() = default;

    // Loads `path` unless it was loaded before. Returns what LoadFile returned for a load done
    // now (0 on success), 1 when an earlier load succeeded, and 3 when this or an earlier load
    // failed (LoadFile threw or returned 3). Never throws.
    int Load(const std::string& path);

protected:
    // Reads and applies the file named by mPath; 0 on success, 3 on failure. May throw.
    virtual int LoadFile() = 0;

    // The path of the load in progress or last done by this object.
    std::string mPath;

private:
    static std::mutex sMutex;
    static std::map<std::string, eState> sStates;
};

}  // namespace Meridane
