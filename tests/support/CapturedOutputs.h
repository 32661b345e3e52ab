#pragma once
// CapturedOutputs: standard output and standard error of the test process, as one file, while
// alive: everything written to file descriptors 1 and 2 (std::cout, printf, a library's own
// writes) is collected, for the tests that check a plug-in writes nothing there.
// The test's thread only; nothing else may swap the descriptors meanwhile.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace TarnixTest {

class CapturedOutputs
{
public:
    CapturedOutputs() : mFile(std::tmpfile())
    {
        Flush();
        mOut = ::dup(1);
        mErr = ::dup(2);
        ::dup2(::fileno(mFile), 1);
        ::dup2(::fileno(mFile), 2);
    }
    ~CapturedOutputs() { Restore(); }
    CapturedOutputs(const CapturedOutputs&) = delete;
    CapturedOutputs& operator=(const CapturedOutputs&) = delete;

    // Puts the descriptors back and returns what was written.
    std::string Restore()
    {
        if (mOut >= 0)
        {
            Flush();
            ::dup2(mOut, 1);
            ::dup2(mErr, 2);
            ::close(mOut);
            ::close(mErr);
            mOut = mErr = -1;
            std::rewind(mFile);
            char buffer[4096];
            for (std::size_t count; (count = std::fread(buffer, 1, sizeof(buffer), mFile)) > 0;)
                mText.append(buffer, count);
            std::fclose(mFile);
        }
        return mText;
    }

private:
    static void Flush()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
    }

    std::FILE* mFile;
    int mOut = -1;
    int mErr = -1;
    std::string mText;
};

}  // namespace TarnixTest
