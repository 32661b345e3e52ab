#pragma once
// MouseEnterGroup: several components that count as one for the mouse's entering and leaving,
// such as a list item and the buttons that show over it. A watcher on each member (and on the
// member's own children, so a text editor's inner parts count as the editor) records the
// last enter (1) or exit (0) with its mouse event and asks for an asynchronous update; the
// update tells the group (OnGroupEnter, OnGroupExit) only when the recorded state differs from
// the state it last told. Moving from one member to another therefore gives no exit and enter
// pair.
//
// Members are not owned; each must stay alive while it is a member (RemoveMember before it
// goes). Message thread only (the mouse callbacks and juce::AsyncUpdater).

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class MouseEnterGroup : private juce::AsyncUpdater
{
public:
    MouseEnterGroup();
    virtual ~MouseEnterGroup();

    void AddMember(juce::Component& member);
    void RemoveMember(juce::Component& member);
    // The mouse is over one of the members, as last told.
    bool IsGroupEntered() const { return mShownState == 1; }
    // What a member's watcher reports: the mouse entered (left) a member.
    void RecordMemberMouse(bool entered, const juce::MouseEvent& event)
    {
        Record(entered ? 1 : 0, event);
    }
    // Delivers a pending update now (tests, and a caller that must know at once).
    void FlushGroupUpdate() { handleUpdateNowIfNeeded(); }

protected:
    virtual void OnGroupEnter(const juce::MouseEvent& event) = 0;
    virtual void OnGroupExit(const juce::MouseEvent& event) = 0;

private:
    class Watcher;
    void Record(int state, const juce::MouseEvent& event);
    void handleAsyncUpdate() override;

    std::vector<std::unique_ptr<Watcher>> mWatchers;
    int mRecordedState = 0;
    int mShownState = 0;
    std::optional<juce::MouseEvent> mRecordedEvent;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
