#pragma once
// The "mouse_dispatcher" action: replays the clicks, drags and mouse-ups of one component, the
// mask, on a list of target components, chosen by button.
//
//   <mouse_dispatcher title="PadMouse" mask-name="PadMask">
//     <smartcomponent title="PadMenu" event_type="right_click"/>
//     <smartcomponent title="Pad" event_type="left_click"/>
//   </mouse_dispatcher>
//
// Targets declared "right_click" (exactly) get what the right button does on the mask, every
// other target what the left button does; within one event the right-button targets come
// first, each button's targets in document order. The mask's event is passed on unchanged: a
// click becomes the targets' mouseDown, a drag their mouseDrag (each target brought to the front
// for it, then the mask again), a mouse-up their mouseUp. Double clicks, moves, enter and exit
// are not forwarded. Build errors are CExceptions.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

struct MouseDispatcherTarget
{
    DeclarativeUI::SmartComponent* mComponent = nullptr;
    // 0: right button; 1: left button.
    int mButton = 1;
};

class MouseDispatcher : public DeclarativeUI::ISmartComponentListener
{
public:
    static MouseDispatcher* Create(XmlNode* node, const std::string& title,
                                   DeclarativeUI::UIBuilder& builder);

    MouseDispatcher(const std::string& name, DeclarativeUI::SmartComponent* mask);
    ~MouseDispatcher() override;
    MouseDispatcher(const MouseDispatcher&) = delete;
    MouseDispatcher& operator=(const MouseDispatcher&) = delete;

    static void GetDispatcherTargets(XmlNode* node, DeclarativeUI::UIBuilder& builder,
                                     MouseDispatcher& dispatcher);
    void AddTarget(DeclarativeUI::SmartComponent* component, int button);

    void DispatchMouseDown(int button, const juce::MouseEvent& event);
    void DispatchMouseDrag(int button, const juce::MouseEvent& event);
    void DispatchMouseUp(int button, const juce::MouseEvent& event);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    template <typename Dispatch>
    void ByButton(const juce::MouseEvent& event, Dispatch dispatch);

    DeclarativeUI::SmartComponent* mMaskComponent;
    std::vector<MouseDispatcherTarget> mTargets;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
