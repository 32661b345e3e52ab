#pragma once
// The message manager bound to parameters, built for a "messagemanager" element with
// "multiple_params" children: its parameter help goes through the engine.
//
//   <messagemanager x="8" y="776" w="1264" h="20" ...>
//     <multiple_params param="TOOLTIP_UPDATE"/>   the hovered parameter goes out
//     <multiple_params param="TOOLTIP_TEXT"/>     the engine's help text comes back
//   </messagemanager>
//
// When the parameter tooltip manager hands it a hovered widget (SetHoveredParam), it keeps the
// widget's tooltip name and engine parameter index (IViewControlled::GetParamExtraIndex) and,
// every 20 ms while the widget stays hovered (the first time 20 ms after the mouse arrived, so
// that a sweep across many controls publishes only where it stops), writes that index to the
// first parameter. The engine answers on the second parameter, a data parameter, and the
// notification shows the tooltip name, " : " and that text, then the widget's help text
// (WithHelpText). A widget the engine knows nothing of (no engine index: a key, the MIDI learn
// switch, a macro name) shows its own help text at once (ParamHelpText) and publishes nothing.
// Hovering the parameter the engine already holds shows its current text at once. Leaving the widget empties the notification. While a parameter is hovered,
// other notifications ("show-msg-notif", text tooltips) are dropped. With no parameter hovered
// the timer step writes nothing and hides nothing; a tooltip manager's hide (HideNotification)
// takes the notification away (a section's description does not stay in the help line once
// the mouse has left it).
//
// The first parameter receives a raw index, so only internal parameters (ids with
// IParameterController::kInternalParamIdFlag, which store raw values) may be bound: a
// host-visible one would hold it to 0..1. The constructor refuses them (CException
// "MessageManagerControlled binds only internal parameters: " + id) and needs two ids.
//
// Message thread only.

#include "jucemeridanelib/widgets/tooltips/MessageManager.h"

#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class MessageManagerControlled : public MessageManager, public DeclarativeUI::IViewControlled
{
public:
    // The period of the publishing while a parameter is hovered.
    static constexpr int kPublishDelayMs = 20;
    static constexpr int kNoIndex = -1;

    MessageManagerControlled(const std::string& name,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<ParamId>& ids);
    ~MessageManagerControlled() override;

    // Shown only while no parameter is hovered.
    void ShowNotification(const std::string& text) override;
    // The notification's steps without stopping the publishing timer.
    void ShowParamText(const std::string& text);
    // The widget becomes the hovered parameter (see above); null: none.
    void SetHoveredParam(DeclarativeUI::IViewControlled* widget);

    int GetHoveredIndex() const { return mHoveredIndex; }
    const std::string& GetHoveredTitle() const { return mHoveredTitle; }

    // Writes the hovered index to the first parameter; with no parameter hovered it does
    // nothing (it hides nothing either).
    void timerCallback() override;
    // A tooltip manager's hide: with no parameter hovered the notification goes, as with the
    // plain manager; then the timer step runs once.
    void HideNotification() override;
    // The engine's text for the hovered parameter (the second parameter); other ids ignored.
    void UpdateViewFromModel(ParamId id) override;

private:
    // The second parameter's text after the hovered title.
    void ShowEngineText();

    std::string mHoveredTitle;
    // The separator and the hovered widget's help text, or nothing.
    std::string mHoveredHelp;
    int mHoveredIndex = kNoIndex;
    // The index last written to the first parameter; none yet.
    int mPublishedIndex = kNoIndex;
    bool mPublished = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
