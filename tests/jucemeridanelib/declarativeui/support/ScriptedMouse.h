#pragma once
// A scripted mouse for tests: while it lives it is the UI's mouse-state source, so hover and
// held-button logic runs without a window or a pointer.
//
//   TarnixTest::ScriptedMouse mouse;
//   mouse.MoveOver(knob, 5, 5);            // the pointer at (5, 5) of the knob
//   mouse.mState.mRight = true;            // the right button held
//   EXPECT_TRUE(IsPointerOver(knob));

#include "jucemeridanelib/declarativeui/components/MouseState.h"

namespace TarnixTest {

class ScriptedMouse : public Meridane::JuceMeridaneLib::DeclarativeUI::IMouseStateSource
{
public:
    using MouseState = Meridane::JuceMeridaneLib::DeclarativeUI::MouseState;

    ScriptedMouse() : mScope(*this) {}

    MouseState GetMouseState() const override { return mState; }

    // The pointer at (x, y) of the component.
    void MoveOver(const juce::Component& component, float x, float y)
    {
        mState.mScreenPosition = component.getScreenPosition().toFloat() + juce::Point<float>(x, y);
    }
    // The pointer far from every component.
    void MoveAway() { mState.mScreenPosition = {-100000.0f, -100000.0f}; }

    MouseState mState;

private:
    Meridane::JuceMeridaneLib::DeclarativeUI::ScopedMouseStateSource mScope;
};

}  // namespace TarnixTest
