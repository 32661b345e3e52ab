// SmartComponent: mouse events, their signals, log lines and listener notifications.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "jucemeridanelib/declarativeui/components/UrlLauncher.h"
#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include <sstream>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

// Formats one line such as "Component knob (x:3,y:4)(w:40,h:20) Parent panel (w:200,h:100)". The
// parent part is left out for a component without a parent. x and y are printed as given, without
// a check against the size.
std::string SmartComponent::GetDebugDescription(int x, int y) const
{
    std::ostringstream text;
    text << "Component " << GetComponentName() << " (x:" << x << ",y:" << y << ")"
         << "(w:" << getWidth() << ",h:" << getHeight() << ")";
    if (const juce::Component* parent = getParentComponent())
        text << " Parent " << parent->getName().toStdString() << " (w:" << parent->getWidth()
             << ",h:" << parent->getHeight() << ")";
    return text.str();
}

void SmartComponent::LogMouseEvent(int level, const char* what, const juce::MouseEvent& event) const
{
    // Asks the log first, so that the description is built only when a line will be written. Moves
    // and drags arrive in quick succession and would otherwise format strings for nothing.
    CLog* log = CSingleton<CLog>::GetInstance();
    if (!log->IsEnabled(kLogGuiEvent, level))
        return;
    log->Log(kLogGuiEvent, level, what, " ", GetDebugDescription(event.x, event.y),
             " on component ", GetComponentName());
}

template <typename Body>
void SmartComponent::GuardMouseEvent(const char* what, Body&& body)
{
    // The name is copied before the body runs, because a handler may delete this component and the
    // catch block must not read a member afterwards.
    const std::string name = GetComponentName();
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        // Ends the exception here instead of letting it unwind into JUCE's event dispatch. Only
        // types derived from std::exception are caught.
        DUI_LOG_LOCATED(kLogGui, CLog::kError, what, " on component ", name, " failed: ", e.what());
    }
}

void SmartComponent::mouseDown(const juce::MouseEvent& event)
{
    GuardMouseEvent("Down", [&] {
        // A slot may delete this component. The SafePointer then turns null, so it is tested after
        // each signal, before mBaseSignals or another member is read.
        const juce::Component::SafePointer<SmartComponent> self(this);
        if (mBaseSignals != nullptr)
        {
            mBaseSignals->mMouseDownSignal(GetComponentName());
            if (self == nullptr)
                return;
            mBaseSignals->mMouseDownVoid();
            if (self == nullptr)
                return;
        }
        const bool debug = (mOptions & kOptionDebugDisplay) != 0;
        LogMouseEvent(debug ? CLog::kNotice : CLog::kInfo, "Down", event);
        // Signals and the log line come before this test, so a disabled component still emits
        // them, but opens no address and tells no listener.
        if (!isEnabled())
            return;
        if (!mUrl.empty())
            GetUrlLauncher().Launch(mUrl);
        // The click goes out before the down notification. When NotifyListeners returns false the
        // handler stops at once and uses nothing of the component after it.
        if (mClickOnMouseDown && !NotifyListeners([&](ISmartComponentListener* l) {
                l->onSmartComponentClicked(this, event);
            }))
            return;
        NotifyListeners(
            [&](ISmartComponentListener* l) { l->onSmartComponentMouseDown(this, event); });
    });
}

void SmartComponent::mouseUp(const juce::MouseEvent& event)
{
    GuardMouseEvent("Up", [&] {
        const juce::Component::SafePointer<SmartComponent> self(this);
        if (mBaseSignals != nullptr)
        {
            mBaseSignals->mMouseUpVoid();
            if (self == nullptr)
                return;
        }
        LogMouseEvent(CLog::kInfo, "Up", event);
        if (!isEnabled())
            return;
        // Reports the click here only when mouseDown did not, so mClickOnMouseDown places it on
        // one of the two events. The click again precedes the plain notification.
        if (!mClickOnMouseDown && !NotifyListeners([&](ISmartComponentListener* l) {
                l->onSmartComponentClicked(this, event);
            }))
            return;
        NotifyListeners(
            [&](ISmartComponentListener* l) { l->onSmartComponentMouseUp(this, event); });
    });
}

void SmartComponent::mouseDrag(const juce::MouseEvent& event)
{
    GuardMouseEvent("Drag", [&] {
        LogMouseEvent(CLog::kInfo, "Drag", event);
        // A disabled component skips its listeners but still reaches the signal below, whereas a
        // false result from NotifyListeners skips that too.
        if (isEnabled() && !NotifyListeners([&](ISmartComponentListener* l) {
                l->onSmartComponentMouseDrag(this, event);
            }))
            return;
        // Sends the event's y, which JUCE gives relative to the component, not the distance
        // dragged.
        if (mBaseSignals != nullptr)
            mBaseSignals->mComponentDraggedY(event.y);
    });
}

void SmartComponent::mouseMove(const juce::MouseEvent& event)
{
    GuardMouseEvent("Move", [&] {
        LogMouseEvent(CLog::kInfo, "Move", event);
        // As in mouseDrag, being disabled silences the listeners only; the debug title is still
        // updated.
        if (isEnabled() && !NotifyListeners([&](ISmartComponentListener* l) {
                l->onSmartComponentMouseMove(this, event);
            }))
            return;
        // The debug display shows what the mouse is over in the top-level window's title.
        if ((mOptions & kOptionDebugDisplay) != 0)
            if (juce::Component* top = getTopLevelComponent())
                top->setName(Utf8ToJuceString(GetDebugDescription(event.x, event.y)));
    });
}

void SmartComponent::mouseEnter(const juce::MouseEvent& event)
{
    GuardMouseEvent("Enter", [&] {
        LogMouseEvent(CLog::kInfo, "Enter", event);
        // Sent whether or not the component is enabled, as are exit and double click, unlike down,
        // up, drag and move. It is the last step, so its result needs no test.
        NotifyListeners(
            [&](ISmartComponentListener* l) { l->onSmartComponentMouseEnter(this, event); });
    });
}

void SmartComponent::mouseExit(const juce::MouseEvent& event)
{
    GuardMouseEvent("Exit", [&] {
        LogMouseEvent(CLog::kInfo, "Exit", event);
        NotifyListeners(
            [&](ISmartComponentListener* l) { l->onSmartComponentMouseExit(this, event); });
    });
}

void SmartComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    GuardMouseEvent("Double Click", [&] {
        LogMouseEvent(CLog::kInfo, "Double Click", event);
        NotifyListeners(
            [&](ISmartComponentListener* l) { l->onSmartComponentDoubleClicked(this, event); });
    });
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
