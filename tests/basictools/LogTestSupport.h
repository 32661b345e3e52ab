#pragma once
// Helpers for the tests of the log and the resource search: a thread-safe capture of
// std::cout, temporary folders, scoped environment variables and file helpers.

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>

#include <unistd.h>

namespace TarnixTest {

// Replaces std::cout's buffer while alive; safe against several writing threads.
class CoutCapture
{
public:
    CoutCapture() : mBuffer(*this), mPrevious(std::cout.rdbuf(&mBuffer)) {}
    ~CoutCapture() { std::cout.rdbuf(mPrevious); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mText;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mText.clear();
    }

private:
    class Buffer : public std::streambuf
    {
    public:
        explicit Buffer(CoutCapture& owner) : mOwner(owner) {}

    protected:
        int_type overflow(int_type c) override
        {
            if (!traits_type::eq_int_type(c, traits_type::eof()))
            {
                std::lock_guard<std::mutex> lock(mOwner.mMutex);
                mOwner.mText += traits_type::to_char_type(c);
            }
            return traits_type::not_eof(c);
        }
        std::streamsize xsputn(const char* text, std::streamsize count) override
        {
            std::lock_guard<std::mutex> lock(mOwner.mMutex);
            mOwner.mText.append(text, static_cast<std::size_t>(count));
            return count;
        }

    private:
        CoutCapture& mOwner;
    };

    mutable std::mutex mMutex;
    std::string mText;
    Buffer mBuffer;
    std::streambuf* mPrevious;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnix-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            mPath = pattern;
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return mPath; }
    // Path of a name inside the folder (no trailing separator).
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// Sets (or, with nullopt, removes) an environment variable; restores it when it goes.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = std::string(old);
        Apply(value);
    }
    ~ScopedEnv() { Apply(mOld); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(mName.c_str(), value->c_str(), 1);
        else
            ::unsetenv(mName.c_str());
    }

    std::string mName;
    std::optional<std::string> mOld;
};

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline int CountOf(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (std::string::size_type at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// Forgets the module's log and resource search, so a test starts from a fresh state.
inline void ResetFoundationSingletons()
{
    Meridane::CSingleton<Meridane::Resources>::DestroyInstance();
    Meridane::CSingleton<Meridane::CLog>::DestroyInstance();
}

}  // namespace TarnixTest
