#pragma once
// Internal to the log: writes one whole line to std::cout with a single insertion, so that
// lines printed by different threads (the flush thread, loggers, the user count) never mix
// inside a line, then flushes.

#include <iostream>
#include <string>

namespace Meridane {

inline void PrintLine(std::string text)
{
    text += '\n';
    std::cout << text;
    std::cout.flush();
}

}  // namespace Meridane
