#pragma once
// Small attribute readers shared by the keyboards, the meter and the ribbon: required
// attributes with the description's standard error, and decimal integers read the standard
// way. Errors are CExceptions that end the build. Message thread, during the build.

#include "basictools/xml/XmlTools.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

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

}  // namespace JuceMeridaneLib
}  // namespace Meridane
