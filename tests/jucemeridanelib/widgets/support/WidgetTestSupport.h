#pragma once
// Helpers of the widget tests: a builder fixture whose element table holds the standard widgets,
// mouse events with modifiers and a drag origin aimed at a component without a window, and a
// journal of a component's named signals.

#include "jucemeridanelib/declarativeui/support/BuilderTestSupport.h"
#include "jucemeridanelib/declarativeui/support/ComponentTestSupport.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"

#include "jucemeridanelib/widgets/WidgetElements.h"

#include <string>
#include <vector>

namespace TarnixTest {

// A mouse event at (x, y) of the component with the given modifiers, from a press at `down`.
inline juce::MouseEvent MouseEventAt(juce::Component& component, juce::Point<float> at,
                                     juce::ModifierKeys modifiers = {},
                                     juce::Point<float> down = {-1.0f, -1.0f}, int clicks = 1)
{
    if (down.x < 0.0f)
        down = at;
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, modifiers, 0.0f,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, now, down,
                            now, clicks, false);
}

inline const juce::ModifierKeys kLeftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys kRightButton{juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys kCtrlLeft{juce::ModifierKeys::leftButtonModifier |
                                          juce::ModifierKeys::ctrlModifier};

// A press at `at` followed by a release at `release` (the same point by default).
inline void Click(juce::Component& component, juce::Point<float> at,
                  juce::Point<float> release = {-1.0f, -1.0f})
{
    if (release.x < 0.0f)
        release = at;
    component.mouseDown(MouseEventAt(component, at, kLeftButton));
    component.mouseUp(MouseEventAt(component, release, {}, at));
}

// Journals the named signals of a component as "<signal>:<value>" ("<signal>" for the void
// ones).
class SignalJournal
{
public:
    void Int(Meridane::JuceMeridaneLib::DeclarativeUI::Signals& owner, const std::string& name)
    {
        Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_int>(
            owner, name,
            [this, name](int v) { mEntries.push_back(name + ":" + std::to_string(v)); });
    }
    void Void(Meridane::JuceMeridaneLib::DeclarativeUI::Signals& owner, const std::string& name)
    {
        Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_void>(owner, name, [this, name] {
            mEntries.push_back(name);
        });
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(mEntries);
        return taken;
    }

    std::vector<std::string> mEntries;
};

// A builder fixture with the standard widgets in the element table.
class WidgetBuilderTest : public BuilderTest
{
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        Meridane::JuceMeridaneLib::AddStandardWidgetElements(*mBuilder);
    }

    // Builds a description whose components are `body`; fails the test when the build fails.
    void BuildOrFail(const std::string& body, const std::string& sections = "")
    {
        ASSERT_TRUE(Build(Skin(body, sections))) << LogText();
    }

    // The error text the last build logged ("" when none).
    std::string BuildError() const
    {
        const std::string log = LogText();
        const std::size_t at = log.find("[XML] Error on parse file ");
        return at == std::string::npos ? "" : log.substr(at);
    }

    template <typename Widget>
    Widget* Get(const std::string& name) const
    {
        return dynamic_cast<Widget*>(Component(name));
    }
};

}  // namespace TarnixTest
