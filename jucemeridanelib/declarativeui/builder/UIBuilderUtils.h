#pragma once
// The shared rules of every reader of the UI description: arithmetic expressions over the named
// numbers, substitution of the named texts, array aliases, and the attribute lookup on an
// element or its predefined style. Errors are CExceptions that end the build of the description.
// Message thread only.

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"

#include "basictools/xml/XmlTools.h"

#include <functional>
#include <map>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

using StringConstants = std::map<std::string, std::string>;
using ValueTransform = std::function<std::string(const std::string&)>;

// Starting from `text`, for each constant in ascending name order, replaces every occurrence of
// the name by the transformed value (left to right, resuming after each inserted value). A value
// holding a name sorted later is therefore rewritten again by that later name.
std::string ReplaceStringConstants(const std::string& text, const StringConstants& constants,
                                   const ValueTransform& transform);
// The same with the values unchanged, the form the UI engine uses.
std::string ReplaceStringConstants(const std::string& text, const StringConstants& constants);

namespace UIBuilderUtils {

// The value of a numeric attribute: the arithmetic expression over the context's numeric
// constants (blanks removed, the first constant in ascending order that the text starts with).
// Throws the expression errors ("Unknown character in expression ", "Mismatching parenthesis in
// expression", "Unexpected end of expression ").
double Evaluate(const std::string& text, const UIBuilderContext& context);

// Evaluate, truncated toward zero to an int. A result that is no finite number within the int
// range (a division by zero, a number too large) throws
// "Value out of range in expression " + text.
int EvaluateInt(const std::string& text, const UIBuilderContext& context);

// A computed value truncated toward zero to an int; a value that is no finite number within the
// int range throws CException `what` + " out of range: " + value.
int TruncateToInt(double value, const std::string& what);

// Applies one array item's aliases: each alias name (ascending) must already be a string
// constant ("Constants " + name + " has not be defined in constants" otherwise); its value,
// substituted with the current constants, becomes the constant's new value.
void ReplaceConstants(const StringConstants& aliases, StringConstants& stringConstants);

// The style named by a "predefined-style" attribute; null without attribute. Throws
// "Style " + name + " not existing" for an undeclared name.
XmlNode* GetPredefinedStyle(const XmlAttribute* predefinedStyle,
                            const std::map<std::string, XmlNode*>& styles);

// The node's own attribute `name`, else the style's, else null. Styles do not chain. A null node
// throws "Node null when accessing to attribute " + name.
XmlAttribute* GetAttribute(const std::string& name, const XmlNode* node, const XmlNode* style);

}  // namespace UIBuilderUtils
}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
