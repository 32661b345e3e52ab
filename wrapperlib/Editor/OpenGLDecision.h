#pragma once
// Whether the editor paints through OpenGL.
//
// The root view asks the driver once its OpenGL context exists (JUCE creates contexts on their
// own rendering thread): GL_VERSION must be at least 2, and the renderer must be a hardware
// one. A software rasteriser (Mesa's "llvmpipe" or "softpipe" in GL_RENDERER) would only move
// JUCE's own software painting onto a slower path, so it counts as unusable. The environment
// variable TARNIX_UI_OPENGL set to "0" turns OpenGL off before any context is made.
//
// Pure functions; any thread.

#include <string>

namespace Meridane {
namespace WrapperLib {

constexpr const char* kOpenGLEnvironmentVariable = "TARNIX_UI_OPENGL";

struct OpenGLDecision
{
    bool mUsable = false;
    // The major version read from GL_VERSION's first character; -1 without a version text.
    int mMajor = -1;
    // The renderer is a software rasteriser.
    bool mSoftware = false;
};

// From the driver's GL_VERSION and GL_RENDERER texts; either may be null.
OpenGLDecision DecideOpenGL(const char* version, const char* renderer);

// False when TARNIX_UI_OPENGL is "0".
bool IsOpenGLAllowed();

}  // namespace WrapperLib
}  // namespace Meridane
