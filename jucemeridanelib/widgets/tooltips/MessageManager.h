#pragma once
// Short texts for the user, built for the shared component "messagemanager" (named "Message
// Manager"):
//
//   <sharedcomponents>
//     <messagemanager x="8" y="776" w="1264" h="20" fontsize="12" text-justify="l"
//                     text-color="FFE6E8EB" bg-color="FF181B20"/>
//   </sharedcomponents>
//
// The component itself is a template that takes no clicks: its bounds, colours, font and text
// justification say where and how its texts appear in the editor's root (the component that
// holds it), in two forms:
// - a notification: a strip (named name + "_Notif") at the manager's bounds, scaled with the
//   root's height since the build (so a 15-pixel font in a root 700 high becomes 22.5 pixels
//   when the root is 1050 high, and the bounds grow by 1.5); the tooltip managers show their
//   hover help there, and the slot "show-msg-notif" shows a text there. The timer step
//   (HideNotification) takes it away;
// - a message window (an ATopLevelComponent named name + "_TopLevel") centred over the darkened
//   root, as wide as the text in the notification's font plus 40 (at most the root's width)
//   and as high as the manager's font plus 46, for the slot "show-msg-window"; a click on the
//   backdrop closes it. It shows the text in the manager's colours and font.
// Both live in the root as hidden children, always on top; before the manager has a root,
// showing anything does nothing. A manager whose parent is not a SmartComponent when its
// children are loaded throws CException "The parent component of toplevel " + name +
// " should be a smartcomponent".
//
// Slots: "show-msg-window" and "show-msg-notif" (texts).
//
// The builder owns the manager (and deletes it before the tree); its parent only shows it.
// Message thread only.

#include "jucemeridanelib/widgets/windows/ATopLevelComponent.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"

#include "basictools/xml/XmlTools.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class MessageManager : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::ISmartComponentListener,
                       protected juce::Timer
{
public:
    // The name the builder gives the shared message manager.
    static constexpr const char* kName = "Message Manager";
    // What the message window adds to the text's width and to the font's height.
    static constexpr int kWindowTextMargin = 40;
    static constexpr int kWindowHeightMargin = 46;

    explicit MessageManager(const std::string& name);
    ~MessageManager() override;

    // The factory of the shared component: a MessageManager, or a MessageManagerControlled bound
    // to the parameters of the element's "multiple_params" children; then the common attributes
    // of the element.
    static MessageManager* Create(XmlNode* node, const std::string& name,
                                  const DeclarativeUI::UIBuilderContext& context);

    // Shows the text as the notification, scaled to the root's height; stops the timer.
    virtual void ShowNotification(const std::string& text);
    // Opens the message window with the text.
    void ShowMessageWindow(const std::string& text);
    // The text of the window and of the notification; a component whose text changes repaints.
    void SetMessageText(const std::string& text);
    // A tooltip manager hides its help, or the notification was clicked: the notification goes
    // (the timer step at once).
    virtual void HideNotification();

    DeclarativeUI::SmartComponent* GetRoot() const { return mRoot; }
    float GetFontRatio() const { return mFontRatio; }
    DeclarativeUI::SmartComponent& GetNotification() { return mNotification; }
    ATopLevelComponent& GetMessageWindow() { return mMessageWindow; }

    // ---- SmartComponent, listener, JUCE and timer operations --------------------------------
    // Placement, the check above, both display components on top, the notification and window
    // take the manager's colours, justification and font, and the font ratio (font height /
    // root height).
    void UpdateAfterChildrenLoading() override;
    // Placed into a new SmartComponent parent: it becomes the root (the font ratio keeps the
    // notification's pixel size), the display components move into it, hidden.
    void parentHierarchyChanged() override;
    // A click reported by the notification takes it away.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    // Stops the timer and hides the notification.
    void timerCallback() override;
    // The template itself draws nothing: it keeps its bounds at the skin's first size while the
    // editor scales, so its own background would show between the sections of a larger editor.
    void paint(juce::Graphics&) override {}
    void paintOverChildren(juce::Graphics&) override {}

protected:
    // The notification's steps: text, font and bounds scaled to the root, shown.
    void ShowNotificationText(const std::string& text);

    DeclarativeUI::SmartComponent mNotification;
    ATopLevelComponent mMessageWindow;

private:
    void Place();

    float mFontRatio = 0.0f;
    DeclarativeUI::SmartComponent* mRoot = nullptr;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
