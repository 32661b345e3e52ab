/*
 * Judges a driver from its two texts alone and reads the environment switch, without calling
 * OpenGL.
 */
#include "wrapperlib/Editor/OpenGLDecision.h"

#include <cstdlib>
#include <cstring>

namespace Meridane {
namespace WrapperLib {

OpenGLDecision DecideOpenGL(const char* version, const char* renderer)
{
    OpenGLDecision decision;
    if (version == nullptr)
        return decision;
    // Only the first character counts: "4.6" gives 4, while an empty text gives 0 - 48 = -48,
    // which the range check below rejects.
    decision.mMajor = version[0] - '0';
    decision.mSoftware = renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                                 std::strstr(renderer, "softpipe") != nullptr);
    decision.mUsable = decision.mMajor >= 2 && decision.mMajor <= 9 && !decision.mSoftware;
    return decision;
}

bool IsOpenGLAllowed()
{
    const char* value = std::getenv(kOpenGLEnvironmentVariable);
    return value == nullptr || std::strcmp(value, "0") != 0;
}

}  // namespace WrapperLib
}  // namespace Meridane
