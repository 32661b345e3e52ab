/*
 * Joins the mouse events of several components into one entered or left state. Each member has a
 * watcher that passes its events to Record, which keeps just the latest and triggers an
 * asynchronous update. An exit followed at once by an enter therefore leaves only the enter, which
 * equals the shown state and is not told.
 */
#include "jucemeridanelib/PresetBrowser/Widgets/MouseEnterGroup.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

// Listens to one member for as long as it exists: the constructor registers and the destructor
// unregisters, so erasing a watcher is all that removal takes.
class MouseEnterGroup::Watcher : public juce::MouseListener
{
public:
    Watcher(MouseEnterGroup& group, juce::Component& member) : mGroup(group), mMember(member)
    {
        mMember.addMouseListener(this, true);
    }
    ~Watcher() override { mMember.removeMouseListener(this); }
    void mouseEnter(const juce::MouseEvent& event) override { mGroup.Record(1, event); }
    void mouseExit(const juce::MouseEvent& event) override { mGroup.Record(0, event); }
    juce::Component& GetMember() const { return mMember; }

private:
    MouseEnterGroup& mGroup;
    juce::Component& mMember;
};

MouseEnterGroup::MouseEnterGroup() = default;

MouseEnterGroup::~MouseEnterGroup()
{
    // An update still queued would otherwise find the group, and the subclass's overrides, already
    // gone.
    cancelPendingUpdate();
}

void MouseEnterGroup::AddMember(juce::Component& member)
{
    // Adding a member twice leaves one watcher, not two that report the same event.
    RemoveMember(member);
    mWatchers.push_back(std::make_unique<Watcher>(*this, member));
}

void MouseEnterGroup::RemoveMember(juce::Component& member)
{
    mWatchers.erase(std::remove_if(mWatchers.begin(), mWatchers.end(),
                                   [&member](const std::unique_ptr<Watcher>& watcher) {
                                       return &watcher->GetMember() == &member;
                                   }),
                    mWatchers.end());
}

void MouseEnterGroup::Record(int state, const juce::MouseEvent& event)
{
    mRecordedState = state;
    mRecordedEvent.emplace(event);
    triggerAsyncUpdate();
}

void MouseEnterGroup::handleAsyncUpdate()
{
    if (!mRecordedEvent || mRecordedState == mShownState)
        return;
    mShownState = mRecordedState;
    // A copy, so that the event passed on stays unchanged if the callback leads to a new Record.
    const juce::MouseEvent event = *mRecordedEvent;
    if (mShownState == 1)
        OnGroupEnter(event);
    else
        OnGroupExit(event);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
