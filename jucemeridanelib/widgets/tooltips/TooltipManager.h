#pragma once
// Hover help: a tooltip manager watches the components recorded with it (as their listener
// "Tooltip_Listener") and puts their help into a display, a Tooltip bubble or a MessageManager
// (found out by a dynamic cast each time). Two instances exist: TextTooltipManager (T =
// SmartComponent: the component's "tooltip" text) and ParamTooltipManager (T = IViewControlled:
// the bound parameter's name and value).
//
// The life of a help text:
// - the mouse enters a recorded component (or double-clicks it): it becomes the hovered one and
//   the manager's timer callback runs at once: the help shows without delay, and the timer
//   (re)starts at 50 ms, so the help is rebuilt every 50 ms and follows a changing value;
// - the mouse leaves: HideTooltip(50): the timer stops, a message manager hides its
//   notification at once, a bubble plans its fade-out 50 ms later (Tooltip), and nothing is
//   hovered any more;
// - a recorded component that is deleted is hidden first, then forgotten.
// While the manager is disabled it shows nothing, but events still move the hovered component
// and the timer.
//
// Recording a component twice keeps the first record and logs an error ("gui"); a hovered
// component missing from the records logs an error at each timer step and shows nothing.
//
// A manager owns neither its display nor the recorded components; it forgets the components
// when it goes. Message thread only.

#include "jucemeridanelib/widgets/tooltips/MessageManager.h"
#include "jucemeridanelib/widgets/tooltips/Tooltip.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/log/CLog.h"

#include <map>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

// How the log lines name a manager's item type.
template <typename T>
struct TooltipItemName;
template <>
struct TooltipItemName<DeclarativeUI::SmartComponent>
{
    static constexpr const char* kName =
        "class Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent";
};

template <typename T>
class TooltipManager : public juce::Timer, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kListenerName = "Tooltip_Listener";
    static constexpr int kRefreshMs = 50;
    // The hide delay of the managers' own reactions.
    static constexpr int kHideDelayMs = 50;

    explicit TooltipManager(juce::Component* display)
        : ISmartComponentListener(kListenerName), mDisplay(display)
    {
    }
    ~TooltipManager() override { Shutdown(); }

    // Records the component with what ShowTooltip needs of it; a component recorded before is
    // kept as it was (error line).
    void RecordComponent(DeclarativeUI::SmartComponent* component, T* item)
    {
        if (mComponents.count(component) != 0)
        {
            LogError(__FILE__, __LINE__, "RecordComponent",
                     "Component already recorded in tooltip manager" +
                         component->GetComponentName());
            return;
        }
        component->AddListener(this);
        mComponents[component] = item;
    }

    // Stops the timer, lets the display hide the help and forgets the hovered component.
    void HideTooltip(int delayMs)
    {
        if (isTimerRunning())
            stopTimer();
        if (auto* manager = dynamic_cast<MessageManager*>(mDisplay))
            manager->HideNotification();
        else if (auto* bubble = dynamic_cast<Tooltip*>(mDisplay))
            bubble->HideTooltip(delayMs);
        mHovered = nullptr;
    }

    // Puts the item's help into the display (nothing while disabled).
    virtual void ShowTooltip(T* item) = 0;

    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }
    juce::Component* GetDisplay() const { return mDisplay; }
    DeclarativeUI::SmartComponent* GetHovered() const { return mHovered; }
    bool IsRecorded(DeclarativeUI::SmartComponent* component) const
    {
        return mComponents.count(component) != 0;
    }

    // Shows the hovered component's help (or logs that it is not recorded), then (re)starts the
    // timer at 50 ms; with nothing hovered the timer stops instead.
    void timerCallback() override
    {
        if (mHovered == nullptr)
        {
            stopTimer();
            return;
        }
        const auto found = mComponents.find(mHovered);
        if (found == mComponents.end())
            LogError(__FILE__, __LINE__, "timerCallback",
                     "Component " + mHovered->GetComponentName() +
                         " not found in map, should never happened");
        else
            ShowTooltip(found->second);
        startTimer(kRefreshMs);
    }

    // ---- Reactions to the recorded components -------------------------------------------------
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent&) override
    {
        Hover(component);
    }
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent&) override
    {
        Hover(component);
    }
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent&) override
    {
        Hover(component);
    }
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
        HideTooltip(kHideDelayMs);
    }
    // Dragging starts the refresh when it is not running.
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent&) override
    {
        if (isTimerRunning())
            return;
        mHovered = component;
        startTimer(kRefreshMs);
    }
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override
    {
        HideTooltip(kHideDelayMs);
        mComponents.erase(component);
    }

protected:
    // Makes the component the hovered one and shows its help at once.
    void Hover(DeclarativeUI::SmartComponent* component)
    {
        mHovered = component;
        timerCallback();
    }

    // Hides, stops listening to every recorded component and forgets them; later calls do
    // nothing. A manager that owns its display runs it before the display goes.
    void Shutdown()
    {
        if (mDisplay != nullptr)
            HideTooltip(kHideDelayMs);
        stopTimer();
        for (const auto& entry : mComponents)
            entry.first->RemoveListener(this);
        mComponents.clear();
        mHovered = nullptr;
        mDisplay = nullptr;
    }

    static void LogError(const char* file, int line, const char* method, const std::string& message)
    {
        const std::string path(file);
        const std::size_t slash = path.find_last_of("/\\");
        CSingleton<CLog>::GetInstance()->Log(
            kLogGui, CLog::kError, path.substr(slash == std::string::npos ? 0 : slash + 1), ":",
            line, " [ Meridane::JuceMeridaneLib::TooltipManager<", TooltipItemName<T>::kName,
            ">::", method, " ] ", message);
    }

    bool mEnabled = true;
    juce::Component* mDisplay;
    std::map<DeclarativeUI::SmartComponent*, T*> mComponents;
    DeclarativeUI::SmartComponent* mHovered = nullptr;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
