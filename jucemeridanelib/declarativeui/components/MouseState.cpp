/*
 * Reads buttons and pointer through the source in gSource, or through JUCE's when that is null.
 * ScopedMouseStateSource swaps this shared pointer and puts back the one it found. Nested scopes
 * must therefore end in reverse order, and a source must outlive its scope.
 */
#include "jucemeridanelib/declarativeui/components/MouseState.h"

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

const IMouseStateSource& DefaultSource()
{
    static const JuceMouseStateSource source;
    return source;
}

const IMouseStateSource* gSource = nullptr;

}  // namespace

MouseState JuceMouseStateSource::GetMouseState() const
{
    // Asked in real time, since the modifiers stored with the last event may be out of date here.
    const juce::ModifierKeys keys = juce::ModifierKeys::getCurrentModifiersRealtime();
    MouseState state;
    state.mLeft = keys.isLeftButtonDown();
    state.mRight = keys.isRightButtonDown();
    state.mMiddle = keys.isMiddleButtonDown();
    state.mScreenPosition = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    return state;
}

MouseState GetMouseState()
{
    return (gSource != nullptr ? *gSource : DefaultSource()).GetMouseState();
}

bool IsPointerOver(const juce::Component& component)
{
    return component.getScreenBounds().toFloat().contains(GetMouseState().mScreenPosition);
}

ScopedMouseStateSource::ScopedMouseStateSource(const IMouseStateSource& source) : mPrevious(gSource)
{
    gSource = &source;
}

ScopedMouseStateSource::~ScopedMouseStateSource()
{
    gSource = mPrevious;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
