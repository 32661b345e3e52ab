#pragma once
// Small attribute readers shared by the keyboards, the meter and the ribbon: required
// attributes with the description's standard error, decimal integers read the standard way, and
// a parameter widget's help line name. Errors are CExceptions that end the build. Message thread, during the build.

#include "basictools/xml/XmlTools.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class IViewControlled;
struct UIBuilderContext;
}  // namespace DeclarativeUI

// The element's own attribute `name`; throws "Attribute (" + name + ") required not defined"
// when absent.
std::string RequiredAttribute(const XmlNode* node, const std::string& name,
                              const std::string& className);

// The element's own attribute `name` when present; `fallback` otherwise.
std::string OptionalAttribute(const XmlNode* node, const std::string& name,
                              const std::string& fallback = "");

// A decimal integer as std::stoi reads it; throws "invalid stoi argument" or "stoi argument out
// of range" (CException) for a text that is no integer.
int StoiOrThrow(const std::string& text, const std::string& className);

// A decimal integer that reads as 0 when the text is no number.
int IntOrZero(const std::string& text);

// The name a parameter widget shows in the help line ("param-tooltip-name" on the element or its
// predefined style, text constants substituted) given to its binding; nothing without one. For
// the widgets whose factory does not apply the other binding attributes.
void ApplyTooltipName(const XmlNode* node, const DeclarativeUI::UIBuilderContext& context,
                      DeclarativeUI::IViewControlled& binding);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
