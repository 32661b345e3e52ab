/*
 * Turns texts of the UI description into numbers, substituted texts, styles and attributes.
 * Numbers come from ArithmeticExpression and pass one shared range test before the cast, since
 * casting an out-of-range double to int is undefined in C++. Array aliases rewrite the string
 * constants in place through the same substitution as ordinary texts, so their order matters.
 * Lookups return pointers into the XML document, which keeps ownership.
 */
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"

#include "basictools/CException.h"
#include "basictools/StringTools.h"
#include "basictools/expression/ArithmeticExpression.h"

#include <climits>
#include <sstream>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

std::string ReplaceStringConstants(const std::string& text, const StringConstants& constants,
                                   const ValueTransform& transform)
{
    std::string result = text;
    for (const auto& constant : constants)
    {
        // Most texts hold no constant: only a name that occurs makes a new text.
        if (constant.first.empty() || result.find(constant.first) == std::string::npos)
            continue;
        // With AA = "BB" and BB = "x", the text "AA" becomes "BB" and then "x". An empty name is
        // skipped above because it would match everywhere.
        result = ReplaceAll(result, constant.first,
                            transform ? transform(constant.second) : constant.second);
    }
    return result;
}

std::string ReplaceStringConstants(const std::string& text, const StringConstants& constants)
{
    // An empty std::function tests false, which selects the plain values.
    return ReplaceStringConstants(text, constants, ValueTransform());
}

namespace UIBuilderUtils {

double Evaluate(const std::string& text, const UIBuilderContext& context)
{
    return ArithmeticExpression::evaluate(text, context.mConstants);
}

namespace {

// For example 2147483647.9 passes and truncates to 2147483647, while 2147483648.0 fails.
bool FitsInInt(double value)
{
    // Truncation keeps (INT_MIN - 1, INT_MAX + 1); NaN fails both tests.
    return value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0;
}

}  // namespace

int EvaluateInt(const std::string& text, const UIBuilderContext& context)
{
    const double value = Evaluate(text, context);
    if (!FitsInInt(value))
        THROW_CEXCEPTION("Value out of range in expression " + text);
    return static_cast<int>(value);
}

int TruncateToInt(double value, const std::string& what)
{
    if (!FitsInInt(value))
    {
        std::ostringstream text;
        text << what << " out of range: " << value;
        THROW_CEXCEPTION(text.str());
    }
    return static_cast<int>(value);
}

void ReplaceConstants(const StringConstants& aliases, StringConstants& stringConstants)
{
    for (const auto& alias : aliases)
    {
        const auto constant = stringConstants.find(alias.first);
        if (constant == stringConstants.end())
            THROW_CEXCEPTION("Constants " + alias.first + " has not be defined in constants");
        // The old value is still in the map during the substitution: with IDX = "1", the alias IDX
        // = "IDX0" gives "10". Later aliases see the new value.
        constant->second = ReplaceStringConstants(alias.second, stringConstants);
    }
}

XmlNode* GetPredefinedStyle(const XmlAttribute* predefinedStyle,
                            const std::map<std::string, XmlNode*>& styles)
{
    if (predefinedStyle == nullptr)
        return nullptr;
    const std::string name = AttributeValue(*predefinedStyle);
    const auto style = styles.find(name);
    if (style == styles.end())
        THROW_CEXCEPTION("Style " + name + " not existing");
    return style->second;
}

XmlAttribute* GetAttribute(const std::string& name, const XmlNode* node, const XmlNode* style)
{
    if (node == nullptr)
        THROW_CEXCEPTION("Node null when accessing to attribute " + name);
    // Presence decides, not content: an empty attribute on the node still hides the style's.
    if (XmlAttribute* own = node->first_attribute(name.c_str(), name.size()))
        return own;
    if (style != nullptr)
        return style->first_attribute(name.c_str(), name.size());
    return nullptr;
}

}  // namespace UIBuilderUtils
}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
