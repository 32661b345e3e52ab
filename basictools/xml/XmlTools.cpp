/*
 * Loads XML description files through RapidXML and turns attribute texts into booleans, numbers
 * and versions. A load reads the whole file into the caller's buffer, checks the nesting depth and
 * only then parses that buffer in place. Number reading comes in two families: the lenient readers
 * fall back to zero or saturate, the strict ones throw. No state is kept between calls.
 */
#include "basictools/xml/XmlTools.h"

#include "basictools/CException.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace Meridane {

namespace {

// True when elements nest deeper than `limit` somewhere in the text. The parser descends one
// call per level, so a document nested deep enough would exhaust the stack; this scan goes first
// and only needs to be exact for well-formed markup (comments, CDATA, declarations and quoted
// attribute values are skipped).
bool NestsDeeperThan(const std::string& text, std::size_t limit)
{
    std::size_t depth = 0;
    std::size_t i = 0;
    auto skipPast = [&](const char* end) {
        const std::size_t found = text.find(end, i);
        // An unclosed construct moves i to the end of the text, which ends the scan.
        i = found == std::string::npos ? text.size() : found + std::strlen(end);
    };
    while ((i = text.find('<', i)) != std::string::npos)
    {
        // The longer marks are tested first, since comments and CDATA also begin with "<!" and may
        // hold a ">" that does not end them.
        if (text.compare(i, 4, "<!--") == 0)
            skipPast("-->");
        else if (text.compare(i, 9, "<![CDATA[") == 0)
            skipPast("]]>");
        else if (text.compare(i, 2, "<?") == 0)
            skipPast("?>");
        else if (text.compare(i, 2, "<!") == 0)
            skipPast(">");
        else if (text.compare(i, 2, "</") == 0)
        {
            // A stray end tag must not wrap the unsigned depth around to a huge value.
            if (depth > 0)
                --depth;
            skipPast(">");
        }
        else
        {
            // Looks for the ">" that ends the start tag outside quotes: in <a b="x>y"> the first
            // ">" belongs to the value.
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < text.size(); ++j)
            {
                const char c = text[j];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            // When the text ends before the ">", the element counts as open. The look back is
            // within bounds because j starts one past the "<".
            const bool selfClosing = j < text.size() && text[j - 1] == '/';
            // A self-closing element adds no level. With a limit of 2, <a><b><c> returns true at
            // c, while <a><b><c/> does not.
            if (!selfClosing && ++depth > limit)
                return true;
            i = j;
        }
    }
    return false;
}

}  // namespace

XmlNode* LoadXmlRootNode(const std::string& path, XmlDocument& document, std::string& buffer)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return nullptr;
    buffer.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    file.close();
    if (buffer.empty())
        throw std::out_of_range("invalid string position");
    // This has to see the text before the parse, which writes terminators and decoded entities
    // into the same buffer.
    if (NestsDeeperThan(buffer, kMaxXmlDepth))
        throw std::runtime_error("XML elements nested deeper than " + std::to_string(kMaxXmlDepth) +
                                 " levels");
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
    // The constants are looked up before the text is read as a literal, so a constant named "1"
    // would replace the literal 1.
    const auto constant = constants.find(text);
    if (constant != constants.end())
    {
        // A constant of 0.6 becomes 1 and passes; 1.5 becomes 2 and is refused.
        const double rounded = std::round(constant->second);
        // Only 0 and 1 can pass; anything else (NaN and huge values included) fails below.
        text = rounded == 0.0 ? "0" : rounded == 1.0 ? "1" : "not 0 or 1";
    }
    return ParseBoolAttributeValue(text, nodeName, AttributeName(*attribute));
}

std::string AttributeName(const XmlAttribute& attribute)
{
    // Built from pointer and length, so no terminating zero is relied upon.
    return std::string(attribute.name(), attribute.name_size());
}

std::string AttributeValue(const XmlAttribute& attribute)
{
    return std::string(attribute.value(), attribute.value_size());
}

int ParseLenientInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        value = value * 10 + (text[i] - '0');
        // The bound is the magnitude of INT_MIN, so "-2147483648" is read exactly. Stopping just
        // past it keeps a long run of digits from overflowing 64 bits; "2147483649" leaves the
        // loop here and is clamped below.
        if (value > static_cast<int64_t>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double ParseLenientDouble(const std::string& text)
{
    // As atof, but always with the "." decimal point: a host that switches the process's
    // numeric locale must not change how a description file reads.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // std::from_chars takes no leading plus, so it is skipped by hand. "+-5" keeps its plus and
    // therefore reads as no number, not as -5.
    if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '-')
        ++i;
    double value = 0.0;
    const char* begin = text.data() + i;
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(begin, end, value);
    // On a range error std::from_chars leaves the value untouched, so the result is worked out
    // from the matched text: "1e-999" gives 0 and "-1e999" gives negative infinity.
    if (read.ec == std::errc::result_out_of_range)
    {
        // Beyond the double range: a negative exponent underflows to 0, anything else is huge.
        const std::string number(begin, read.ptr);
        const std::size_t exponent = number.find_first_of("eE");
        const bool tiny = exponent != std::string::npos && exponent + 1 < number.size() &&
                          number[exponent + 1] == '-';
        const bool negative = !number.empty() && number[0] == '-';
        value = tiny ? 0.0 : negative ? -HUGE_VAL : HUGE_VAL;
    }
    else if (read.ec != std::errc())
    {
        value = 0.0;
    }
    return value;
}

float ParseLenientReal(const std::string& text)
{
    const double value = ParseLenientDouble(text);
    // C++ leaves the conversion of a double outside the float range undefined, so infinity is
    // chosen before the cast. NaN fails both comparisons and is converted as it is.
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(value);
}

int ParseStrictInt(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on a range error but does not clear it on success, so a stale ERANGE would
    // look like an overflow.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin)
        throw std::invalid_argument("invalid stoi argument");
    // Where long has 64 bits, "3000000000" is read without ERANGE and only the int limits catch
    // it.
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        throw std::out_of_range("stoi argument out of range");
    return static_cast<int>(value);
}

float ParseStrictReal(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '-')
        ++i;
    // Read straight into a float, so std::from_chars itself applies the float range: "1e39" is
    // reported as out of range.
    float value = 0.0f;
    const std::from_chars_result read =
        std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (read.ec == std::errc::invalid_argument)
        throw std::invalid_argument("invalid stof argument");
    if (read.ec == std::errc::result_out_of_range)
        throw std::out_of_range("stof argument out of range");
    return value;
}

uint32_t ParseStrictUnsigned(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &end, 10);
    if (end == begin)
        throw std::invalid_argument("invalid stoul argument");
    // strtoull accepts a minus sign and wraps the value: "-18446744073709551615" comes back as 1
    // with no error. The sign is therefore looked up in the text, past the same white space; "-0"
    // is refused too.
    const char* sign = begin;
    while (std::isspace(static_cast<unsigned char>(*sign)))
        ++sign;
    if (errno == ERANGE || *sign == '-' || value > UINT32_MAX)
        throw std::out_of_range("stoul argument out of range");
    return static_cast<uint32_t>(value);
}

void ReadVersion(const XmlNode& node, int& major, int& minor, int& patch)
{
    const XmlAttribute* attribute = node.first_attribute("version");
    CheckRequiredAttribute(attribute, __FILE__, __LINE__, "version");
    const std::string version = AttributeValue(*attribute);
    const std::size_t firstDot = version.find('.');
    if (firstDot == std::string::npos)
        THROW_CEXCEPTION("Version without . : " + version);
    const std::size_t secondDot = version.find('.', firstDot + 1);
    if (secondDot == std::string::npos)
        THROW_CEXCEPTION("Version without 2 . : " + version);
    // The strict reader stops at the first non-digit, so the middle part needs no cut at its end:
    // for "1.2.3b" it gets "2.3b" and reads 2. When a later part throws, the outputs before it are
    // already written.
    major = ParseStrictInt(version.substr(0, firstDot));
    minor = ParseStrictInt(version.substr(firstDot + 1));
    patch = ParseStrictInt(version.substr(secondDot + 1));
}

void AppendXmlEscaped(std::string& out, const std::string& text)
{
    // Each input byte is handled once, so the "&" of an added entity is not escaped again, while
    // an input of "&lt;" becomes "&amp;lt;". The two arguments must be different strings, since
    // appending can invalidate the loop's iterators.
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
            break;
        }
    }
}

}  // namespace Meridane
