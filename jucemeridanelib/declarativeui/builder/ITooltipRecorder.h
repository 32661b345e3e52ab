#pragma once
// What the skin builder needs of the text tooltip manager that a widget library creates for the
// shared components "text_tooltip" or "messagemanager": every component the builder makes whose
// tooltip text is not empty is recorded in it, so that its text shows while the mouse is over
// it. The builder owns the manager. Message thread only.

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class SmartComponent;

class ITooltipRecorder
{
public:
    virtual ~ITooltipRecorder() = default;
    virtual void RecordTooltipOf(SmartComponent* component) = 0;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
