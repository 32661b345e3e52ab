/*
 * Builds the whole text at construction; a null file counts as an empty name.
 */
#include "basictools/CException.h"

namespace Meridane {

CException::CException(const std::string& message, const char* file, int line)
    : std::exception(),
      mText(message + "(" + (file ? file : "") + "::Line " + std::to_string(line) + ")")
{
}

}  // namespace Meridane
