/*
 * Turns the compiler's file path and function signature into the short location put before a log
 * line, dropping the folders, the return type and the parameters.
 */
#include "jucemeridanelib/declarativeui/log/UILog.h"

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

const char* FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return name;
}

}  // namespace

std::string QualifiedFunctionName(const char* prettyFunction)
{
    // Parameters are cut first because they may hold blanks: "void A::B(int, char)" becomes "void
    // A::B", whose last blank then ends the return type.
    std::string name(prettyFunction != nullptr ? prettyFunction : "");
    const std::size_t open = name.find('(');
    if (open != std::string::npos)
        name.erase(open);
    const std::size_t blank = name.rfind(' ');
    if (blank != std::string::npos)
        name.erase(0, blank + 1);
    return name;
}

std::ostream& operator<<(std::ostream& out, const LogLocation& location)
{
    return out << FileNameOf(location.mFile) << ":" << location.mLine << " [ "
               << QualifiedFunctionName(location.mPrettyFunction) << " ] ";
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
