/*
 * Passes one library handle and one shared error text through the platform's open, lookup and
 * close calls.
 */
#include "basictools/platform/SharedLibrary.h"

namespace Meridane {

SharedLibrary::~SharedLibrary()
{
    FreeLibrary();
}

bool SharedLibrary::LoadLibrary(const std::string& inPath)
{
    FreeLibrary();
    mHandle = OpenDynamicLibrary(inPath, mErrorText);
    return mHandle != nullptr;
}

bool SharedLibrary::FreeLibrary()
{
    DynamicLibraryHandle handle = mHandle;
    // Cleared before the close, so even a refused release leaves no handle held.
    mHandle = nullptr;
    return CloseDynamicLibrary(handle, mErrorText);
}

void* SharedLibrary::FindSymbol(const std::string& inName)
{
    return FindDynamicLibrarySymbol(mHandle, inName, mErrorText);
}

}  // namespace Meridane
