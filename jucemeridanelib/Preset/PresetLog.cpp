#include "jucemeridanelib/Preset/PresetLog.h"

#include <cstring>

namespace Meridane {
namespace JuceMeridaneLib {

std::ostream& operator<<(std::ostream& out, const PresetLogLocation& location)
{
    // Keep the last two elements of the compiled path: the folder and the file.
    const char* file = location.mFile;
    const char* last = nullptr;
    const char* beforeLast = nullptr;
    for (const char* c = file; *c != '\0'; ++c)
    {
        if (*c == '/' || *c == '\\')
        {
            beforeLast = last;
            last = c;
        }
    }
    const char* shown = beforeLast != nullptr ? beforeLast + 1 : file;
    return out << shown << ":" << location.mLine << " [ " << location.mFunction << " ] ";
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
