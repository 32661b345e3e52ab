/*
 * Shows short texts in two display components that are children of the manager's parent, not of
 * the manager. Place finds that parent and moves the displays into it; UpdateAfterChildrenLoading
 * then copies the manager's look to them and records the font height as a fraction of the root's
 * height. The notification is sized from that fraction each time it is shown, so it follows a
 * resized root at the next call. Both displays share one text.
 */
#include "jucemeridanelib/widgets/tooltips/MessageManager.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/tooltips/MessageManagerControlled.h"

#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;

MessageManager::MessageManager(const std::string& name)
    : SmartComponent(name),
      ISmartComponentListener(name),
      mNotification(name + "_Notif"),
      mMessageWindow(name + "_TopLevel", true, false)
{
    using namespace DeclarativeUI;
    RegisterSlot<void(const std::string&)>("show-msg-window", e_void_string,
                                           [this](const std::string& text) {
                                               ShowMessageWindow(text);
                                           });
    // The call is virtual, so an override of ShowNotification in a derived class answers this slot
    // too.
    RegisterSlot<void(const std::string&)>("show-msg-notif", e_void_string,
                                           [this](const std::string& text) {
                                               ShowNotification(text);
                                           });
    setInterceptsMouseClicks(false, true);
    mNotification.AddListener(this);
}

MessageManager::~MessageManager()
{
    // The slots call the derived part's ShowNotification.
    DisconnectIncomingConnections();
    stopTimer();
    mNotification.RemoveListener(this);
}

MessageManager* MessageManager::Create(XmlNode* node, const std::string& name,
                                       const DeclarativeUI::UIBuilderContext& context)
{
    MessageManager* manager = nullptr;
    if (node->first_node("multiple_params") != nullptr)
        manager = new MessageManagerControlled(
            name, context.mParamControllerGenerator,
            DeclarativeUI::BoundIds(DeclarativeUI::GetParametersAttributes(node, name, context)));
    else
        manager = new MessageManager(name);
    try
    {
        SmartComponent::GetSmartComponentAttribute(node, manager, context);
    }
    catch (...)
    {
        // Nobody owns the manager yet, so it must be deleted here before the exception goes on.
        delete manager;
        throw;
    }
    return manager;
}

void MessageManager::Place()
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    // JUCE also reports changes higher up the tree; with an unchanged parent the ratio must not be
    // rescaled nor a visible display hidden.
    if (parent == nullptr || parent == mRoot)
        return;
    // Keeps the pixel size across roots: a 15-pixel font in a root 700 high has ratio 0.0214,
    // which becomes 0.0143 in a parent 1050 high, again 15 pixels. On the first placement there is
    // no ratio to convert yet.
    if (mRoot != nullptr && parent->getHeight() > 0)
        mFontRatio = static_cast<float>(mRoot->getHeight()) * mFontRatio /
                     static_cast<float>(parent->getHeight());
    mRoot = parent;
    // addChildComponent leaves the visible flag as it is, so a display that was showing in the old
    // root would appear in the new one.
    mMessageWindow.setVisible(false);
    mNotification.setVisible(false);
    mRoot->addChildComponent(mMessageWindow);
    mRoot->addChildComponent(mNotification);
    mMessageWindow.UpdateAfterChildrenLoading();
}

void MessageManager::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    Place();
}

void MessageManager::UpdateAfterChildrenLoading()
{
    Place();
    if (mRoot == nullptr)
        WIDGET_THROW("MessageManager", "The parent component of toplevel " + GetComponentName() +
                                           " should be a smartcomponent");
    mMessageWindow.setAlwaysOnTop(true);
    mNotification.setAlwaysOnTop(true);
    for (SmartComponent* display : {static_cast<SmartComponent*>(&mNotification),
                                    static_cast<SmartComponent*>(&mMessageWindow)})
    {
        display->SetBackgroundColour(GetBackgroundColour());
        display->SetTextColour(GetTextColour());
        display->SetTextJustification(GetTextJustification());
        display->SetFont(GetFont());
    }
    mFontRatio = mRoot->getHeight() > 0
                     ? GetFont().getHeight() / static_cast<float>(mRoot->getHeight())
                     : 0.0f;
}

void MessageManager::SetMessageText(const std::string& text)
{
    for (SmartComponent* display : {static_cast<SmartComponent*>(&mMessageWindow),
                                    static_cast<SmartComponent*>(&mNotification)})
        if (display->GetText() != text)
        {
            display->SetText(text);
            display->repaint();
        }
}

void MessageManager::ShowNotification(const std::string& text)
{
    ShowNotificationText(text);
    // A countdown still running from an earlier text would otherwise hide this one early.
    stopTimer();
}

void MessageManager::ShowNotificationText(const std::string& text)
{
    if (mRoot == nullptr)
        return;
    SetMessageText(text);
    const juce::Font font = GetFont();
    const float height = static_cast<float>(mRoot->getHeight()) * mFontRatio;
    const float scale = font.getHeight() > 0.0f ? height / font.getHeight() : 1.0f;
    // The cast drops the fraction: at scale 1.5 a height of 15 becomes 22, not 22.5.
    auto scaled = [scale](int value) {
        return static_cast<int>(static_cast<float>(value) * scale);
    };
    // The bounds first: the drawable keeps its font as a fraction of its height.
    mNotification.setBounds(scaled(getX()), scaled(getY()), scaled(getWidth()),
                            scaled(getHeight()));
    mNotification.SetFont(font.withHeight(height));
    mNotification.setVisible(true);
}

void MessageManager::ShowMessageWindow(const std::string& text)
{
    if (mRoot == nullptr)
        return;
    SetMessageText(text);
    const int textWidth = mNotification.GetFont().getStringWidth(Utf8ToJuceString(text));
    // A text 200 pixels wide gives a window of 240, or 220 in a root only 220 wide. The measuring
    // font is the notification's, whose height changes with the root.
    const int width = std::min(mRoot->getWidth(), textWidth + kWindowTextMargin);
    const int height = static_cast<int>(GetFont().getHeight()) + kWindowHeightMargin;
    mMessageWindow.setSize(width, height);
    mMessageWindow.SetFont(GetFont());
    mMessageWindow.SetDarkening(true);
    mMessageWindow.OpenComponent("");
}

void MessageManager::HideNotification()
{
    // Going through the virtual timer step means an override of timerCallback also runs when a
    // text is hidden by hand or by a click.
    timerCallback();
}

void MessageManager::onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&)
{
    HideNotification();
}

void MessageManager::timerCallback()
{
    // JUCE timers repeat until stopped; a later tick could hide a newer text.
    stopTimer();
    mNotification.setVisible(false);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
