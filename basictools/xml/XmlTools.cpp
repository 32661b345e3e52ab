#include "basictools/xml/XmlTools.h"

#include "basictools/CException.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Meridane {

XmlNode* LoadXmlRootNode(const std::string& path, XmlDocument& document, std::string& buffer)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return nullptr;
    buffer.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    file.close();
    if (buffer.empty())
        throw std::out_of_range("invalid string position");
    // RapidXML parses in place and needs the terminating zero that std::string keeps.
    document.parse<0>(buffer.data());
    return document.first_node("rootnode");
}

void CheckRequiredAttribute(const XmlAttribute* attribute, const char* source, int line,
                            const std::string& name)
{
    if (!attribute)
        throw CException("Attribute (" + name + ") required not defined", source, line);
}

bool ParseBoolAttributeValue(const std::string& text, const std::string& nodeName,
                             const std::string& attributeName)
{
    if (text == "0")
        return false;
    if (text == "1")
        return true;
    THROW_CEXCEPTION("Invalid argument for attribute " + attributeName + " in node " + nodeName +
                     ": required 0 or 1");
}

bool GetBoolAttribute(const XmlAttribute* attribute, const std::string& nodeName)
{
    if (!attribute)
        THROW_CEXCEPTION("Attribute empty for node " + nodeName);
    return ParseBoolAttributeValue(AttributeValue(*attribute), nodeName, AttributeName(*attribute));
}

bool GetMappedAttributeValue(const XmlAttribute* attribute, const std::string& nodeName,
                             const std::map<std::string, double>& constants)
{
    if (!attribute)
        THROW_CEXCEPTION("Attribute empty for node " + nodeName);
    std::string text = AttributeValue(*attribute);
    const auto constant = constants.find(text);
    if (constant != constants.end())
    {
        const double rounded = std::round(constant->second);
        // Only 0 and 1 can pass; anything else (NaN and huge values included) fails below.
        text = rounded == 0.0 ? "0" : rounded == 1.0 ? "1" : "not 0 or 1";
    }
    return ParseBoolAttributeValue(text, nodeName, AttributeName(*attribute));
}

std::string AttributeName(const XmlAttribute& attribute)
{
    return std::string(attribute.name(), attribute.name_size());
}

std::string AttributeValue(const XmlAttribute& attribute)
{
    return std::string(attribute.value(), attribute.value_size());
}

}  // namespace Meridane
