#include "jucemeridanelib/widgets/WidgetAttributes.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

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
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
