#pragma once
// Located log lines and located exceptions of the declarative UI.
//
//   DUI_LOG_LOCATED(kLogInternal, CLog::kWarning, "this slot is not registered: ", name);
//
// writes "<source file name>:<line> [ <qualified function> ] " before the values, the form of
// every error line of the UI engine. DUI_THROW_AT_FUNCTION throws a CException whose location is
// the qualified name of the throwing function (for example
// "Meridane::JuceMeridaneLib::AColour::SetColour") instead of the source file.
// The location is formatted only when the log accepts the message. Any thread.

#include "basictools/CException.h"
#include "basictools/log/CLog.h"

#include <ostream>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

// Streams as "<file name>:<line> [ <qualified function> ] ".
struct LogLocation
{
    const char* mFile;
    int mLine;
    const char* mPrettyFunction;  // the compiler's full signature
};
std::ostream& operator<<(std::ostream& out, const LogLocation& location);

// "void Ns::Class::Method(int) const" -> "Ns::Class::Method".
std::string QualifiedFunctionName(const char* prettyFunction);

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane

#define DUI_LOG_LOCATION                                    \
    ::Meridane::JuceMeridaneLib::DeclarativeUI::LogLocation \
    {                                                       \
        __FILE__, __LINE__, __PRETTY_FUNCTION__             \
    }

#define DUI_LOG_LOCATED(category, level, ...)                                         \
    ::Meridane::CSingleton<::Meridane::CLog>::GetInstance()->Log((category), (level), \
                                                                 DUI_LOG_LOCATION, __VA_ARGS__)

#define DUI_THROW_AT_FUNCTION(message)                                                         \
    throw ::Meridane::CException(                                                              \
        (message),                                                                             \
        ::Meridane::JuceMeridaneLib::DeclarativeUI::QualifiedFunctionName(__PRETTY_FUNCTION__) \
            .c_str(),                                                                          \
        __LINE__)
