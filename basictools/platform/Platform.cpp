/*
 * Answers questions about the process and the user's folders through Linux calls, edits path
 * texts, and wraps the dynamic loader. The folder lookup tries its sources in order, an empty text
 * meaning that a source has no answer. Filesystem queries take an error code, so a failed query
 * becomes a plain negative or fallback result. The loader wrappers share the loader's per-thread
 * error state, which they clear before a call whose failure they report.
 */
#include "basictools/platform/Platform.h"

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <vector>

namespace Meridane {

namespace {

// Any function of this file: its address lies in the module that was linked with this copy
// of the foundation.
void ModuleAnchor() {}

// An unset variable and an empty one look the same to callers, so both fall through to the next
// source.
std::string GetEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

std::string ExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string HomeFolder()
{
    // HOME wins over the account database, so a user can redirect the folders by setting it.
    std::string home = GetEnv("HOME");
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; 16384 bytes then serve as the buffer that
    // holds the strings entry points to.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr)
        home = result->pw_dir;
    // The text is copied out of buffer before the buffer is destroyed; it stays empty when no
    // account entry was found.
    return home;
}

std::string WithoutTrailingSeparators(const std::string& folder)
{
    const std::string trimmed = RemoveTrailingSeparators(folder);
    // Trimming the root leaves nothing, so a non-empty text that trims to empty becomes "/" and is
    // not mistaken for a missing folder.
    return trimmed.empty() && !folder.empty() ? std::string("/") : trimmed;
}

// The desktop named by the user's user-dirs.dirs file (XDG_DESKTOP_DIR="$HOME/..."), or empty.
std::string XdgDesktopFolder(const std::string& home)
{
    std::string configHome = GetEnv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification asks.
    if (configHome.empty() || configHome[0] != '/')
        configHome = home.empty() ? std::string() : home + "/.config";
    if (configHome.empty())
        return {};
    std::ifstream file(configHome + "/user-dirs.dirs");
    const std::string key = "XDG_DESKTOP_DIR=";
    std::string line;
    while (std::getline(file, line))
    {
        const std::string::size_type start = line.find_first_not_of(" \t");
        // The key must be the first text after any blanks, so a line commented out with "#" does
        // not match.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const std::string homeVariable = "$HOME";
        // Only a leading $HOME is expanded: with home /home/user, "$HOME/Desktop" becomes
        // /home/user/Desktop. Other variables stay as text and fail the absolute-path test below.
        if (value.compare(0, homeVariable.size(), homeVariable) == 0)
            value = home + value.substr(homeVariable.size());
        return value.empty() || value[0] != '/' ? std::string() : value;
    }
    return {};
}

}  // namespace

std::uint32_t GetCurrentThreadId()
{
    return static_cast<std::uint32_t>(::syscall(SYS_gettid));
}

std::int64_t GetSystemTimeTicks()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Seconds scale by 10^7 and nanoseconds divide by 100, so 1.5 s gives 15000000. The wall clock
    // can be set back, so differences between two readings may be negative.
    return static_cast<std::int64_t>(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

std::string GetDyLibFullPath()
{
    Dl_info info{};
    link_map* module = nullptr;
    // ModuleAnchor's address identifies the module. The link map is requested as well because its
    // l_name is the file name the loader recorded.
    if (::dladdr1(reinterpret_cast<void*>(&ModuleAnchor), &info, reinterpret_cast<void**>(&module),
                  RTLD_DL_LINKMAP) == 0)
    {
        std::cerr << "dladdr found no module for the calling code" << std::endl;
        return ExecutablePath();
    }
    // The main program's link map has an empty name; its file comes from /proc.
    if (module == nullptr || module->l_name == nullptr || module->l_name[0] == '\0')
        return ExecutablePath();
    std::error_code error;
    // A library loaded through a relative path has a relative l_name, which is resolved here
    // against the current directory at the time of this call.
    const std::filesystem::path path = std::filesystem::absolute(module->l_name, error);
    return error ? std::string(module->l_name) : path.lexically_normal().string();
}

bool GetKnownFolderPath(KnownFolder folder, std::string& path)
{
    std::string result;
    const std::string home = HomeFolder();
    switch (folder)
    {
    case KnownFolder::kProgramData:
    {
        // The override is taken as it stands, with no check that it is absolute or exists.
        result = GetEnv(kProgramDataDirEnv);
        if (result.empty())
        {
            const std::string xdg = GetEnv("XDG_DATA_HOME");
            if (!xdg.empty() && xdg[0] == '/')
                result = xdg;
            else if (!home.empty())
                result = home + "/.local/share";
        }
        break;
    }
    case KnownFolder::kDesktop:
    {
        result = GetEnv(kDesktopDirEnv);
        if (result.empty())
        {
            const std::string xdg = XdgDesktopFolder(home);
            if (IsDirectory(xdg))
                result = xdg;
            else if (IsDirectory(home + "/Desktop"))
                result = home + "/Desktop";
            else
                result = home;
        }
        break;
    }
    }
    if (result.empty())
        return false;
    // path is written only after a folder was found, which keeps the caller's text intact on
    // failure.
    path = WithoutTrailingSeparators(result);
    return true;
}

std::string GetPathSeparator()
{
    return "/";
}

std::string RemoveTrailingSeparators(const std::string& path)
{
    const std::string::size_type last = path.find_last_not_of("/\\");
    // "/a/b//" gives "/a/b".
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string GetParentFolder(const std::string& path)
{
    std::string text = RemoveTrailingSeparators(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    const std::string::size_type last = text.rfind('/');
    // "a\b\c/" gives "a/b". For "/file" the last separator is at 0, so the result is empty.
    return last == std::string::npos ? std::string() : text.substr(0, last);
}

std::string GetFileName(const std::string& path)
{
    const std::string::size_type last = path.rfind('/');
    // A path that ends in "/" gives an empty name; a backslash does not count as a separator here.
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string RemoveExtension(const std::string& path)
{
    const std::string::size_type dot = path.rfind('.');
    // "/a.b/c" comes back whole because a "/" follows its last dot, while "x.tar.gz" loses only
    // ".gz".
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return path;
    return path.substr(0, dot);
}

std::string RemoveLibPrefix(const std::string& fileName)
{
    return fileName.compare(0, 3, "lib") == 0 ? fileName.substr(3) : fileName;
}

namespace {

// The loader's last error text of this thread, cleared by reading it.
std::string TakeLoaderError(const char* fallback)
{
    // The text belongs to the loader and a later loader call may overwrite it, so it is copied at
    // once.
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string(fallback);
}

}  // namespace

DynamicLibraryHandle OpenDynamicLibrary(const std::string& path, std::string& error)
{
    ::dlerror();
    // RTLD_NOW makes an unresolved function symbol fail here, where it can be reported, and not at
    // its first call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        error = TakeLoaderError("the library could not be loaded");
    return handle;
}

void* FindDynamicLibrarySymbol(DynamicLibraryHandle handle, const std::string& name,
                               std::string& error)
{
    if (handle == nullptr)
    {
        error = "no library loaded";
        return nullptr;
    }
    ::dlerror();
    void* symbol = ::dlsym(handle, name.c_str());
    // dlsym can return null without recording an error when the symbol's value is null; the
    // fallback text covers that case.
    if (symbol == nullptr)
        error = TakeLoaderError("the symbol has a null address");
    return symbol;
}

bool CloseDynamicLibrary(DynamicLibraryHandle handle, std::string& error)
{
    if (handle == nullptr)
        return true;
    ::dlerror();
    // The loader counts loads, so success does not mean the library has left memory: other handles
    // may still hold it.
    if (::dlclose(handle) == 0)
        return true;
    error = TakeLoaderError("the library could not be released");
    return false;
}

bool IsDynamicLibraryResident(const std::string& path)
{
    // RTLD_NOLOAD yields a handle only if the library is already loaded, but that handle adds a
    // reference. The dlclose below gives it back; without it each query would keep the library
    // loaded.
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

}  // namespace Meridane
