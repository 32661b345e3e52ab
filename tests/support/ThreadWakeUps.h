#pragma once
// How often the calling thread has slept and been woken so far (its voluntary context switches,
// from /proc), for the tests that check a loop sleeps while nothing comes. Linux only.

#include <fstream>
#include <string>

namespace TarnixTest {

inline long VoluntarySwitches()
{
    std::ifstream status("/proc/thread-self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

}  // namespace TarnixTest
