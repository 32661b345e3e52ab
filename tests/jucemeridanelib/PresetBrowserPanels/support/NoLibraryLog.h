#pragma once
// What a build of the preset browser's panels without a preset library logs: exactly one error,
// kNoLibraryError (the panels then stay empty). Harnesses that build the product skin without a
// library expect that line and no other error.

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

namespace TarnixTest {

inline constexpr const char* kNoLibraryError =
    "The preset browser has no preset library: its panels stay empty";

// The log's lines of a level ("error", "warning"), but the one no-library error.
inline std::string LinesOfLevelButNoLibrary(const std::string& log, const std::string& level)
{
    std::string lines;
    std::istringstream stream(log);
    for (std::string line; std::getline(stream, line);)
        if (line.find("| " + level + " ") != std::string::npos &&
            line.find(kNoLibraryError) == std::string::npos)
            lines += line + "\n";
    return lines;
}

// Expects exactly one no-library error in the log and no other error.
inline void ExpectOnlyTheNoLibraryError(const std::string& log)
{
    std::size_t count = 0;
    for (std::size_t at = log.find(kNoLibraryError); at != std::string::npos;
         at = log.find(kNoLibraryError, at + 1))
        ++count;
    EXPECT_EQ(1u, count) << log;
    EXPECT_EQ("", LinesOfLevelButNoLibrary(log, "error"));
}

}  // namespace TarnixTest
