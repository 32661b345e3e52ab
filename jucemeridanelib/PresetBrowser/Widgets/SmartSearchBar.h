#pragma once
// SmartSearchBar ("smartsearchbar"): the text box in which the user types part of a preset
// name. It announces a search by the signal "SearchChanged" once the typing pauses for the
// refresh delay (250 ms unless the node's "refresh-delay" says otherwise): every key restarts
// the delay, so a burst of typing gives one announcement. Return, losing the focus, a text set
// by program that changes it, and Escape (which puts the last announced text back) announce at
// once. At most 21 characters of "A-Z a-z 0-9 . _ - space ( ) { } [ ] & '" can be typed; the
// library matches them literally ("_" included).
//
// Message thread only (keys, the timer and the signal).

#include "jucemeridanelib/widgets/controls/TextBox.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class SmartSearchBar : public TextBox, private juce::Timer, public juce::KeyListener
{
public:
    static constexpr const char* kElement = "smartsearchbar";
    static constexpr int kDefaultRefreshDelayMs = 250;
    static constexpr int kMaxLength = 21;

    SmartSearchBar(const std::string& name, TextBoxAttributes attributes);
    ~SmartSearchBar() override;
    static SmartSearchBar* Create(XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder);

    // Empties the text; announces only when it was not empty. A search still waiting for the
    // typing to pause is dropped: what was typed is gone, so its announcement never comes.
    void ClearSearch();
    void SetRefreshDelay(int milliseconds) { mRefreshDelayMs = milliseconds; }
    int GetRefreshDelay() const { return mRefreshDelayMs; }
    bool IsWaiting() const { return isTimerRunning(); }

    void OnTextChanged() override;
    using TextBox::keyPressed;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

private:
    void timerCallback() override;

    int mRefreshDelayMs = kDefaultRefreshDelayMs;
    double mLastKeyMs = 0.0;
    DeclarativeUI::SignalVoidVoid mSearchChanged;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
