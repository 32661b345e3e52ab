#pragma once
// Helpers of the component tests: a listener that records what it hears, a way to listen to a
// component's named signals, and mouse events aimed at a component without a window.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/support/MouseTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace TarnixTest {

// Appends "<what>:<component name>" to a shared journal for each notification; can veto
// visibility changes and run an action on a click.
class RecordingListener : public Meridane::JuceMeridaneLib::DeclarativeUI::ISmartComponentListener
{
public:
    using SmartComponent = Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

    RecordingListener(std::string name, std::vector<std::string>& journal)
        : ISmartComponentListener(std::move(name)), mJournal(journal)
    {
    }

    void onSmartComponentClicked(SmartComponent* c, const juce::MouseEvent&) override
    {
        Record("clicked", c);
        if (mOnClick)
            mOnClick(c);
    }
    void onSmartComponentDoubleClicked(SmartComponent* c, const juce::MouseEvent&) override
    {
        Record("double", c);
    }
    void onSmartComponentMouseEnter(SmartComponent* c, const juce::MouseEvent&) override
    {
        Record("enter", c);
    }
    void onSmartComponentMouseExit(SmartComponent* c, const juce::MouseEvent&) override
    {
        Record("exit", c);
    }
    void onSmartComponentMouseDown(SmartComponent* c, const juce::MouseEvent&) override
    {
        Record("down", c);
    }
    void onSmartComponentMouseUp(SmartComponent* c, const juce::MouseEvent&) override
    {
        Record("up", c);
    }
    void onSmartComponentMouseDrag(SmartComponent* c, const juce::MouseEvent&) override
    {
        Record("drag", c);
    }
    void onSmartComponentMouseMove(SmartComponent* c, const juce::MouseEvent&) override
    {
        Record("move", c);
    }
    void onSmartComponentResized(SmartComponent* c) override { Record("resized", c); }
    void onSmartComponentMoved(SmartComponent* c) override { Record("moved", c); }
    bool onSmartComponentVisibilityChanging(SmartComponent* c, bool requested) override
    {
        Record(requested ? "showing?" : "hiding?", c);
        return mAllowVisibilityChange;
    }
    void onSmartComponentVisibilityChanged(SmartComponent* c, bool showing) override
    {
        Record(showing ? "shown" : "hidden", c);
    }
    void onSmartComponentDeleted(SmartComponent* c) override { Record("deleted", c); }

    bool mAllowVisibilityChange = true;
    std::function<void(SmartComponent*)> mOnClick;

private:
    void Record(const char* what, SmartComponent* c)
    {
        mJournal.push_back(std::string(what) + ":" + c->GetComponentName());
    }

    std::vector<std::string>& mJournal;
};

// Connects a function to a registered signal of the component's table, for as long as the
// component lives.
template <int Type>
void Listen(Meridane::JuceMeridaneLib::DeclarativeUI::Signals& owner, const std::string& name,
            typename Meridane::JuceMeridaneLib::DeclarativeUI::SignalTraits<Type>::Slot slot)
{
    using Signal = typename Meridane::JuceMeridaneLib::DeclarativeUI::SignalTraits<Type>::Signal;
    Meridane::JuceMeridaneLib::DeclarativeUI::SignalSlotInfo info;
    ASSERT_TRUE(owner.GetSignal(name, info)) << name;
    ASSERT_EQ(Type, info.mType) << name;
    boost::any_cast<Signal*>(info.mHolder)->connect(slot);
}

// A new component of the name, at the bounds, made a visible JUCE child of the parent and
// registered with it (the builder's order); owned by the parent.
inline Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent* AddChild(
    Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent& parent, const std::string& name,
    juce::Rectangle<int> bounds)
{
    auto* child = new Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent(name);
    parent.addAndMakeVisible(child);
    child->setBounds(bounds);
    child->UpdateDrawablesSize();
    parent.AddChildComponentEntry(child);
    return child;
}

}  // namespace TarnixTest
