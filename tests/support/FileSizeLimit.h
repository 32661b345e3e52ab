#pragma once
// Holds the process's file size limit at a given size while it lives, then restores it: a file
// that would grow past the limit fails to, as on a full disk (the signal the kernel sends for it
// is ignored meanwhile). The limit holds for the process's own outputs too, where they go to a
// file (a whole run kept in a file): what was printed meanwhile failed, and a failed stream
// prints nothing more until cleared, so the standard streams are cleared on the way out.

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace TarnixTest {

class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t inBytes)
    {
        mPreviousSignal = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &mSaved) != 0)
            return;
        rlimit limit = mSaved;
        limit.rlim_cur = inBytes;
        mHeld = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        if (mHeld)
            setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mPreviousSignal);
        std::cout.clear();
        std::cerr.clear();
        std::clearerr(stdout);
        std::clearerr(stderr);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool IsHeld() const { return mHeld; }

private:
    rlimit mSaved{};
    bool mHeld = false;
    void (*mPreviousSignal)(int) = nullptr;
};

}  // namespace TarnixTest
