#include "standalonevst3/Tarnix3/Host/Located.h"

#include <cstring>

namespace Meridane {
namespace Standalone {

std::string LocationPrefix(const char* inFile, int inLine, const char* inPrettyFunction)
{
    const char* slash = std::strrchr(inFile, '/');
    const std::string file = slash != nullptr ? slash + 1 : inFile;
    // "void Meridane::Standalone::Vst3Host::run(const string&)": the word before the
    // parameters, without the return type.
    std::string function = inPrettyFunction;
    const size_t open = function.find('(');
    if (open != std::string::npos)
        function.resize(open);
    const size_t blank = function.rfind(' ');
    if (blank != std::string::npos)
        function.erase(0, blank + 1);
    return file + ":" + std::to_string(inLine) + " [ " + function + " ] ";
}

}  // namespace Standalone
}  // namespace Meridane
