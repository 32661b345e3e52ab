#pragma once
// The record a component tree shares with the component that owns its OpenGL context (the
// plug-in's root view). The root view fills it in and every SmartComponent copies the pointer
// from its parent (SmartComponent::UpdateOpenGLContextFromParent); while rendering, a parent
// gives each OpenGL-rendered child its own viewport inside the context's component through the
// record's calls.
//
// The calls are a seam: the root view, which links the OpenGL library, supplies calls that
// reach glClearColor and glViewport in its current context; tests supply a recording double.
// Both members may be null (then nothing is rendered through them). Not owned by the components.
// Called from the context's render callback.

namespace juce {
class Component;
}

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class IOpenGLCalls
{
public:
    virtual ~IOpenGLCalls() = default;
    // glClearColor.
    virtual void ClearColour(float red, float green, float blue, float alpha) = 0;
    // glViewport: origin at the bottom left of the context's component, in its pixels.
    virtual void SetViewport(int x, int y, int width, int height) = 0;
};

struct OpenGLContextHolder
{
    // The component that owns the context; first member, as the root view lays it out.
    juce::Component* mComponent = nullptr;
    IOpenGLCalls* mCalls = nullptr;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
