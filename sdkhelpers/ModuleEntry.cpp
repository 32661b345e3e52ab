/*
 * Counts module entries under a mutex and runs the init and deinit hooks while holding it, so a
 * hook must not call EnterModule, ExitModule or GetModuleEntryCount.
 */
#include "sdkhelpers/ModuleEntry.h"

#include <atomic>
#include <mutex>

namespace Steinberg {

namespace {

std::mutex gModuleMutex;
int gModuleEntries = 0;
std::atomic<void*> gModuleHandle{nullptr};

}  // namespace

bool EnterModule(void* sharedLibraryHandle, ModuleHook initHook)
{
    std::lock_guard<std::mutex> lock(gModuleMutex);
    if (gModuleEntries == 0)
    {
        // Set before the hook runs so that the hook can read it through GetModuleHandle, which
        // takes no lock.
        gModuleHandle = sharedLibraryHandle;
        if (initHook != nullptr && !initHook())
        {
            gModuleHandle = nullptr;
            return false;
        }
    }
    ++gModuleEntries;
    return true;
}

bool ExitModule(ModuleHook deinitHook)
{
    std::lock_guard<std::mutex> lock(gModuleMutex);
    if (gModuleEntries <= 0)
        return false;
    if (--gModuleEntries > 0)
        return true;
    // The deinit hook already sees a null handle, and its failure does not restore the count.
    gModuleHandle = nullptr;
    return deinitHook == nullptr || deinitHook();
}

void* GetModuleHandle()
{
    return gModuleHandle;
}

int GetModuleEntryCount()
{
    std::lock_guard<std::mutex> lock(gModuleMutex);
    return gModuleEntries;
}

}  // namespace Steinberg
