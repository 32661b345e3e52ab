#pragma once
// The framework's own exception type. Its text carries the message and the source location
// of the throw, so one log line says where a description went wrong:
//   "<message>(<file>::Line <line>)"
// Thrown by value, caught as std::exception at every boundary to a host, a file or the UI.

#include <exception>
#include <string>

namespace Meridane {

class CException : public std::exception
{
public:
    CException(const std::string& message, const char* file, int line);
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
    ~CException() override = default;

    const char* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};

}  // namespace Meridane

// Throws a CException located at the calling statement.
#define THROW_CEXCEPTION(message) throw ::Meridane::CException((message), __FILE__, __LINE__)
