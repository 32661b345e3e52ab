#pragma once
// Reading of the framework's XML description files (RapidXML) and the attribute helpers that
// every XML reader shares. Errors are CExceptions whose text names the attribute and node.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <rapidxml/rapidxml.hpp>

namespace Meridane {

using XmlDocument = rapidxml::xml_document<char>;
using XmlNode = rapidxml::xml_node<char>;
using XmlAttribute = rapidxml::xml_attribute<char>;

// Elements nested deeper than this are refused before parsing (the parser recurses per level).
constexpr std::size_t kMaxXmlDepth = 256;

// Reads the file at `path` whole into `buffer` (line breaks kept), parses it in place into
// `document` and returns the first top-level element named "rootnode", or null when there is
// none. A file that cannot be opened gives null and no error. An empty file throws
// std::out_of_range("invalid string position"); elements nested deeper than kMaxXmlDepth throw
// std::runtime_error("XML elements nested deeper than 256 levels"); a parse error throws
// rapidxml::parse_error (a std::exception; what() is RapidXML's text, such as "expected <").
// A leading UTF-8 byte order mark is skipped. The returned element points into `buffer` and `document`: both belong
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

// Number forms of attribute values. The lenient forms never fail; the strict ones throw the
// standard exceptions with the texts below.
//
// Lenient integer: optional leading white space and sign, then decimal digits up to the first
// other character; no digits gives 0. A value beyond the int range saturates at INT_MIN or
// INT_MAX (the C library's atoi leaves that case undefined).
int ParseLenientInt(const std::string& text);
// Lenient real: as the C library's atof in the "C" locale, whatever the process's locale (no
// number gives 0; "inf" and "nan" read as such), in double precision; a magnitude beyond the
// double range gives an infinity of its sign.
double ParseLenientDouble(const std::string& text);
// ParseLenientDouble narrowed to float; a magnitude beyond the float range gives an infinity of
// its sign.
float ParseLenientReal(const std::string& text);
// Strict integer, as std::stoi in base 10: leading white space and sign, at least one digit,
// stopping at the first other character. No number throws std::invalid_argument
// "invalid stoi argument"; a value beyond the int range throws std::out_of_range
// "stoi argument out of range".
int ParseStrictInt(const std::string& text);
// Strict real, as std::stof but always with the "." decimal point whatever the process's locale:
// leading white space and sign, a number, stopping at the first other character ("inf" and "nan"
// read as such). No number throws std::invalid_argument "invalid stof argument"; a magnitude
// beyond the float range throws std::out_of_range "stof argument out of range".
float ParseStrictReal(const std::string& text);
// Strict unsigned, as std::stoul in base 10, on 32 bits: "invalid stoul argument" when there is
// no number; "stoul argument out of range" beyond 32 bits and for a negative number (which
// std::stoul would silently wrap around).
uint32_t ParseStrictUnsigned(const std::string& text);

// Reads the attribute "version" of `node` ("major.minor.patch"): each part is a strict integer
// read up to its first non-digit, so "1.2.3b" gives 1, 2, 3. Throws CException
// "Attribute (version) required not defined" when it is absent, "Version without . : " + value
// without a dot, "Version without 2 . : " + value without a second dot after the first, and the
// strict integer errors for a part that does not start with a number.
void ReadVersion(const XmlNode& node, int& major, int& minor, int& patch);

// Appends `text` to `out` as the value of a double-quoted XML attribute: &, <, > and " become
// entities, every other byte is copied (an apostrophe needs no entity inside double quotes).
void AppendXmlEscaped(std::string& out, const std::string& text);

}  // namespace Meridane
