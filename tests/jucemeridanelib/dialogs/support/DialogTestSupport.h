#pragma once
// Helpers of the dialog tests: what a person does in a dialog without a window (click a button by
// its text, type into an entry, press a key in it), with the messages JUCE posts for those
// gestures delivered at once, and a builder fixture with the widget and dialog elements.

#include "jucemeridanelib/declarativeui/support/BuilderTestSupport.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"

#include "jucemeridanelib/dialogs/DialogElements.h"
#include "jucemeridanelib/widgets/WidgetElements.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace TarnixTest {

// Delivers the messages posted so far (button clicks and key callbacks JUCE posts).
inline void DeliverPostedMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

// The first descendant of that type whose text (buttons) or name (others) is `text`.
template <typename Child>
Child* FindChild(juce::Component& parent, const juce::String& text)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Child*>(child))
        {
            const juce::String shown = [typed] {
                if constexpr (std::is_base_of_v<juce::Button, Child>)
                    return typed->getButtonText();
                else
                    return typed->getName();
            }();
            if (shown == text)
                return typed;
        }
        if (Child* found = FindChild<Child>(*child, text))
            return found;
    }
    return nullptr;
}

// Clicks the button of that text, as the mouse would.
inline void ClickButtonText(juce::Component& dialog, const juce::String& text)
{
    juce::Button* button = FindChild<juce::Button>(dialog, text);
    ASSERT_NE(button, nullptr) << "no button " << text;
    button->triggerClick();
    DeliverPostedMessages();
}

// Puts the text into the entry of that name, as typing would (the change is announced).
inline void TypeInto(juce::Component& dialog, const juce::String& entry, const juce::String& text)
{
    auto* editor = FindChild<juce::TextEditor>(dialog, entry);
    ASSERT_NE(editor, nullptr) << "no entry " << entry;
    // What the editor posted before (its default text) comes first, as in a running loop.
    DeliverPostedMessages();
    editor->grabKeyboardFocus();
    editor->selectAll();
    editor->insertTextAtCaret(text);
    DeliverPostedMessages();
}

// Presses a key in the entry of that name.
inline void PressKeyIn(juce::Component& dialog, const juce::String& entry, int keyCode)
{
    auto* editor = FindChild<juce::TextEditor>(dialog, entry);
    ASSERT_NE(editor, nullptr) << "no entry " << entry;
    DeliverPostedMessages();
    editor->keyPressed(juce::KeyPress(keyCode));
    DeliverPostedMessages();
}

// A builder fixture with the standard widgets and the dialogs in the element table.
class DialogBuilderTest : public BuilderTest
{
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        Meridane::JuceMeridaneLib::AddStandardWidgetElements(*mBuilder);
        Meridane::JuceMeridaneLib::AddDialogElements(*mBuilder);
    }

    ScriptedMenuRunner mRunner;
};

}  // namespace TarnixTest
