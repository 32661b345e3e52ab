/*
 * Turns attributes of a widget's XML element into strings, integers and a tooltip name. The two
 * string readers look at the element alone, while the tooltip reader also consults the predefined
 * style. Bad input either throws a CException located at the class name passed in or yields a
 * default, so the choice of function decides how strict a widget is.
 */
#include "jucemeridanelib/widgets/WidgetAttributes.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <cstdlib>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

std::string RequiredAttribute(const XmlNode* node, const std::string& name,
                              const std::string& className)
{
    const XmlAttribute* attribute = node->first_attribute(name.c_str());
    if (attribute == nullptr)
        WIDGET_THROW(className, "Attribute (" + name + ") required not defined");
    return AttributeValue(*attribute);
}

std::string OptionalAttribute(const XmlNode* node, const std::string& name,
                              const std::string& fallback)
{
    const XmlAttribute* attribute = node->first_attribute(name.c_str());
    return attribute == nullptr ? fallback : AttributeValue(*attribute);
}

int StoiOrThrow(const std::string& text, const std::string& className)
{
    try
    {
        // Leading blanks are skipped and reading stops at the first character that is no digit, so
        // "12px" gives 12; a text such as "px" throws.
        return std::stoi(text);
    }
    catch (const std::out_of_range&)
    {
        WIDGET_THROW(className, "stoi argument out of range");
    }
    catch (const std::invalid_argument&)
    {
        WIDGET_THROW(className, "invalid stoi argument");
    }
}

int IntOrZero(const std::string& text)
{
    // With no digits at the start strtol returns 0, so an empty text and "0" can't be told apart
    // here.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

void ApplyTooltipName(const XmlNode* node, const DeclarativeUI::UIBuilderContext& context,
                      DeclarativeUI::IViewControlled& binding)
{
    namespace Utils = DeclarativeUI::UIBuilderUtils;
    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    if (const XmlAttribute* name = Utils::GetAttribute("param-tooltip-name", node, style))
        binding.SetTooltipName(
            DeclarativeUI::ReplaceStringConstants(AttributeValue(*name), context.mStringConstants));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
