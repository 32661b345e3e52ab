#pragma once
// Test helper: the message of a CException without the "(<file>::Line <n>)" location that its
// text ends with, so tests can compare messages exactly.

#include <exception>
#include <string>

inline std::string ExceptionMessage(const std::exception& e)
{
    const std::string text = e.what();
    const std::string::size_type line = text.rfind("::Line ");
    if (line == std::string::npos || text.empty() || text.back() != ')')
        return text;
    const std::string::size_type open = text.rfind('(', line);
    return open == std::string::npos ? text : text.substr(0, open);
}

// Runs `f` and returns the message of what it throws ("no exception" when it returns).
template <typename F>
std::string MessageThrownBy(F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return ExceptionMessage(e);
    }
    return "no exception";
}
