#pragma once
// The mouse as the UI reads it outside a mouse event: the buttons held and the pointer's
// position on the screen (logical pixels). Widgets that decide on hover or on held buttons ask
// here rather than JUCE directly:
//
//   if (IsPointerOver(*this) && GetMouseState().mLeft) ...
//
// In the product the source is JUCE's main mouse source and its modifier keys. Tests put a
// scripted source in place for their scope (ScopedMouseStateSource), so hover and button logic
// runs without a window or a pointer.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

struct MouseState
{
    bool mLeft = false;
    bool mRight = false;
    bool mMiddle = false;
    // The pointer on the screen, in logical pixels.
    juce::Point<float> mScreenPosition;
};

class IMouseStateSource
{
public:
    virtual ~IMouseStateSource() = default;
    virtual MouseState GetMouseState() const = 0;
};

// The product's source: JUCE's main mouse source.
class JuceMouseStateSource : public IMouseStateSource
{
public:
    MouseState GetMouseState() const override;
};

// The mouse through the source in place (JUCE's unless a test replaced it).
MouseState GetMouseState();
// Whether the pointer lies inside the component's bounds (its screen rectangle), whatever
// covers it.
bool IsPointerOver(const juce::Component& component);

// Puts a source in place for its own lifetime, then restores the previous one.
class ScopedMouseStateSource
{
public:
    explicit ScopedMouseStateSource(const IMouseStateSource& source);
    ~ScopedMouseStateSource();
    ScopedMouseStateSource(const ScopedMouseStateSource&) = delete;
    ScopedMouseStateSource& operator=(const ScopedMouseStateSource&) = delete;

private:
    const IMouseStateSource* mPrevious;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
