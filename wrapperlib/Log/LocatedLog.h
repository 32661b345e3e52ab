#pragma once
// The framework's log forms, on top of CLog:
//
// - located message: "<source file name>:<line> [ <qualified function> ] " then the values,
//     MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "out of range slot id ",
//                          MERIDANE_WATCH(inSlotId));
// - watched value: a line feed, "[LOG] ## ", the expression's text, " = ", the value;
// - assertion lines that only log and go on (CLog::Assert also stops the flush thread and may
//   throw):
//     "assert fail  => " expression "\n" "at file : " file " +" line "\n" then the values.
//
// The location and watched values are formatted only when CLog accepts the message, so a
// disabled log costs what CLog::Log costs. Any thread.

#include "basictools/log/CLog.h"

#include <ostream>

namespace Meridane {
namespace WrapperLib {

// Streams as "<file name>:<line> [ <qualified function> ] ".
struct LogLocation
{
    const char* mFile;
    int mLine;
    const char* mPrettyFunction;  // the compiler's full signature; the qualified name is kept
};
std::ostream& operator<<(std::ostream& out, const LogLocation& location);

// Streams as "\n[LOG] ## <expression> = <value>".
template <typename T>
struct LogWatch
{
    const char* mExpression;
    const T& mValue;
};
template <typename T>
std::ostream& operator<<(std::ostream& out, const LogWatch<T>& watch)
{
    return out << "\n[LOG] ## " << watch.mExpression << " = " << watch.mValue;
}
template <typename T>
LogWatch<T> MakeLogWatch(const char* inExpression, const T& inValue)
{
    return LogWatch<T>{inExpression, inValue};
}

}  // namespace WrapperLib
}  // namespace Meridane

#define MERIDANE_LOG_LOCATION                   \
    ::Meridane::WrapperLib::LogLocation         \
    {                                           \
        __FILE__, __LINE__, __PRETTY_FUNCTION__ \
    }

#define MERIDANE_WATCH(expression) ::Meridane::WrapperLib::MakeLogWatch(#expression, (expression))

#define MERIDANE_LOG_LOCATED(category, level, ...)                                      \
    ::Meridane::CSingleton<::Meridane::CLog>::GetInstance()->Log((category), (level),   \
                                                                 MERIDANE_LOG_LOCATION, \
                                                                 __VA_ARGS__)

// The assertion line of a failed condition, at error level; _AT gives another level (a
// situation that a working install meets, such as an optional file that is missing).
#define MERIDANE_LOG_ASSERT_AT(level, condition, category, ...)                                    \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
            ::Meridane::CSingleton<::Meridane::CLog>::GetInstance()->Log(                          \
                (category), (level), "assert fail  => ", #condition, "\n", "at file : ", __FILE__, \
                " +", __LINE__, "\n", __VA_ARGS__);                                                \
    } while (false)

#define MERIDANE_LOG_ASSERT(condition, category, ...) \
    MERIDANE_LOG_ASSERT_AT(::Meridane::CLog::kError, condition, category, __VA_ARGS__)
