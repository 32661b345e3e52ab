#pragma once
// Reading of the framework's XML description files (RapidXML) and the attribute helpers that
// every XML reader shares. Errors are CExceptions whose text names the attribute and node.

#include <map>
#include <string>

#include <rapidxml/rapidxml.hpp>

namespace Meridane {

using XmlDocument = rapidxml::xml_document<char>;
using XmlNode = rapidxml::xml_node<char>;
using XmlAttribute = rapidxml::xml_attribute<char>;

// Reads the file at `path` whole into `buffer` (line breaks kept), parses it in place into
// `document` and returns the first top-level element named "rootnode", or null when there is
// none. A file that cannot be opened gives null and no error. An empty file throws
// std::out_of_range("invalid string position"); a parse error throws rapidxml::parse_error
// (a std::exception; what() is RapidXML's text, such as "expected <"). A leading UTF-8 byte
// order mark is skipped. The returned element points into `buffer` and `document`: both belong
// to the caller and must outlive every use of it.
XmlNode* LoadXmlRootNode(const std::string& path, XmlDocument& document, std::string& buffer);

// Throws CException "Attribute (" + name + ") required not defined", located at the caller's
// `source` and `line`, when `attribute` is null.
void CheckRequiredAttribute(const XmlAttribute* attribute, const char* source, int line,
                            const std::string& name);

// "0" -> false, "1" -> true; any other text (also "true", " 1" or "") throws CException
// "Invalid argument for attribute " + attributeName + " in node " + nodeName +
// ": required 0 or 1".
bool ParseBoolAttributeValue(const std::string& text, const std::string& nodeName,
                             const std::string& attributeName);

// A null attribute throws CException "Attribute empty for node " + nodeName; otherwise its
// text is read by ParseBoolAttributeValue.
bool GetBoolAttribute(const XmlAttribute* attribute, const std::string& nodeName);

// As GetBoolAttribute, except that the text may also name one of `constants`: the constant's
// value rounded to the nearest integer (halves away from zero) must then be 0 or 1.
bool GetMappedAttributeValue(const XmlAttribute* attribute, const std::string& nodeName,
                             const std::map<std::string, double>& constants);

// The attribute's name and value as strings (RapidXML keeps them as pointer and length).
std::string AttributeName(const XmlAttribute& attribute);
std::string AttributeValue(const XmlAttribute& attribute);

}  // namespace Meridane
