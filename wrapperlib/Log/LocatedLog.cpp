#include "wrapperlib/Log/LocatedLog.h"

#include <cstring>
#include <string>

namespace Meridane {
namespace WrapperLib {

namespace {

// "a/b/File.cpp" -> "File.cpp", for both separators.
const char* FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return name;
}

// "const X& Ns::Class::Method(int) const" -> "Ns::Class::Method": the text before the
// parameter list, after the return type's last blank.
std::string QualifiedNameOf(const char* prettyFunction)
{
    std::string name(prettyFunction);
    const std::size_t open = name.find('(');
    if (open != std::string::npos)
        name.erase(open);
    const std::size_t blank = name.rfind(' ');
    if (blank != std::string::npos)
        name.erase(0, blank + 1);
    return name;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const LogLocation& location)
{
    return out << FileNameOf(location.mFile) << ":" << location.mLine << " [ "
               << QualifiedNameOf(location.mPrettyFunction) << " ] ";
}

}  // namespace WrapperLib
}  // namespace Meridane
