#pragma once
// Sends std::cout nowhere while it lives: the lines some libraries print on every call (the
// preset library's "Creating table", the log's console copy) stay out of the benchmark output.

#include <iostream>
#include <streambuf>

namespace Meridane {
namespace Bench {

class SilentCout
{
public:
    SilentCout() : mPrevious(std::cout.rdbuf(&mNull)) {}
    ~SilentCout() { std::cout.rdbuf(mPrevious); }
    SilentCout(const SilentCout&) = delete;
    SilentCout& operator=(const SilentCout&) = delete;

private:
    class NullBuffer : public std::streambuf
    {
    protected:
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    };

    NullBuffer mNull;
    std::streambuf* mPrevious;
};

}  // namespace Bench
}  // namespace Meridane
