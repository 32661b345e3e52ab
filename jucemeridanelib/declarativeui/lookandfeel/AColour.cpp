/*
 * Keeps two sets of colours: a table of named interface colours with built-in defaults, and font
 * style colours grouped by skin. LoadSkin fills the second set from XML, passing each colour text
 * through GetColourFromAttribute, which tries JUCE's colour names before replacing string
 * constants and parsing hexadecimal. The two lookups fail differently: GetColour logs an error and
 * returns a visible substitute, while GetFontStyleColour throws.
 */
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include <cctype>
#include <cstdint>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

// Values are alpha, red, green, blue from the high byte down, so 0x00FFFFFF is fully transparent.
// SetColour accepts only names already in the table, so a new colour name must be entered here
// first.
AColour::AColour()
    : mColours{
          {"combobox-text", juce::Colour(0xFFFFFFFFu)},
          {"combobox-bg", juce::Colour(0xFF050505u)},
          {"popupmenu-bg", juce::Colour(0xFF2A2F39u)},
          {"popupmenu-active-bg", juce::Colour(0xFFD3D3D3u)},
          {"popupmenu-text", juce::Colour(0xFFD3D3D3u)},
          {"popupmenu-active-text", juce::Colour(0xFF2A2F39u)},
          {"label-passive", juce::Colour(0xFF7AACDEu)},
          {"label-active-blue", juce::Colour(0xFFBFDFFFu)},
          {"label-active-orange", juce::Colour(0xFFFF9900u)},
          {"bg-darkblue", juce::Colour(0xFF0F1D2Au)},
          {"ostrel-darkgrey", juce::Colour(0xFF1A1A1Au)},
          {"ostrel-grey", juce::Colour(0xFFD1D1D1u)},
          {"ostrel-blue", juce::Colour(0xFF008FF7u)},
          {"sc-default-text", juce::Colour(0xFF000000u)},
          {"sc-hover", juce::Colour(0x00FFFFFFu)},
          {"window-bg", juce::Colour(0xFF2B2B2Bu)},
          {"midilearn-label-text", juce::Colour(0xFF000000u)},
          {"midilearn-label-bg", juce::Colour(0x00000000u)},
          {"window-title-text", juce::Colour(0xFFB3B3B3u)},
          {"window-title-text-inactive", juce::Colour(0xFFB3B3B3u)},
          {"window-title-bg", juce::Colour(0xFF2B2B2Bu)},
      }
{
}

juce::Colour AColour::GetColour(const std::string& name) const
{
    const auto entry = mColours.find(name);
    if (entry == mColours.end())
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "Colour ", name, " not found.");
        // Opaque red keeps drawing going and makes the missing name easy to spot on screen.
        return juce::Colour(0xFFFF0000u);
    }
    return entry->second;
}

void AColour::SetColour(const std::string& name, juce::Colour colour)
{
    const auto entry = mColours.find(name);
    if (entry == mColours.end())
        DUI_THROW_AT_FUNCTION("Colour " + name + " not defined.");
    entry->second = colour;
}

juce::Colour AColour::GetColourFromAttribute(const XmlAttribute* attribute,
                                             const DeclarativeUI::StringConstants& constants)
{
    if (attribute == nullptr)
        THROW_CEXCEPTION("Attribute color empty - should be tested before calling function");
    const std::string text = AttributeValue(*attribute);
    // White is also the answer for an unknown name, so a white result is accepted only when the
    // text itself is "white"; otherwise the text goes on to the hexadecimal parser.
    const juce::Colour named =
        juce::Colours::findColourForName(Utf8ToJuceString(text), juce::Colours::white);
    if (named != juce::Colours::white || text == "white")
        return named;
    return ParseHexColour(DeclarativeUI::ReplaceStringConstants(text, constants));
}

// Takes leading blanks, a sign and an optional 0x, then stops at the first character that is not a
// hexadecimal digit and ignores the rest. Alpha is not filled in: "FFFFFF" gives 0x00FFFFFF, which
// is transparent, while "FFFFFFFF" is opaque white. Text without a digit throws invalid_argument.
juce::Colour AColour::ParseHexColour(const std::string& text)
{
    // Read as a 32-bit unsigned long would be: the magnitude must fit 32 bits, and a minus sign
    // negates modulo 2^32.
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // The prefix is skipped only when a digit follows it; "0x" alone is read as the digit 0 and
    // ends at the x.
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        at + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at + 2])))
        at += 2;
    if (at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at])))
        throw std::invalid_argument("stoul");
    std::uint64_t value = 0;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at)
    {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        // Checked after each digit, so value never exceeds 32 bits before the next multiplication
        // and the 64-bit sum cannot wrap. Leading zeros are harmless, whatever their number.
        if (value > 0xFFFFFFFFull)
            throw std::out_of_range("stoul");
    }
    std::uint32_t argb = static_cast<std::uint32_t>(value);
    // Unsigned subtraction wraps: "-1" becomes 0xFFFFFFFF.
    if (negative)
        argb = static_cast<std::uint32_t>(0u - argb);
    return juce::Colour(argb);
}

// Malformed and too large values both end as kNoColour, so a caller cannot tell them apart.
juce::Colour AColour::SafeParseHexColour(const std::string& text)
{
    try
    {
        return ParseHexColour(text);
    }
    catch (const std::exception&)
    {
        return kNoColour;
    }
}

void AColour::LoadSkin(const XmlNode* skin, const DeclarativeUI::StringConstants& constants)
{
    if (skin == nullptr)
        return;
    const XmlAttribute* nameAttribute = skin->first_attribute("name");
    CheckRequiredAttribute(nameAttribute, __FILE__, __LINE__, "name");
    const std::string skinName = AttributeValue(*nameAttribute);
    for (const XmlNode* style = skin->first_node("style"); style != nullptr;
         style = style->next_sibling())
    {
        // Siblings can also be comments or text, which carry no style.
        if (style->type() != rapidxml::node_element)
            continue;
        const XmlAttribute* styleName = style->first_attribute("name");
        CheckRequiredAttribute(styleName, __FILE__, __LINE__, "name");
        // A style without a "color" attribute passes null here and throws, leaving the styles read
        // before it in place.
        const juce::Colour colour =
            GetColourFromAttribute(style->first_attribute("color"), constants);
        // A repeated style name replaces the earlier colour. The skin's entry is made here, with
        // its first style, so a skin without styles is never recorded.
        mSkins[skinName][AttributeValue(*styleName)] = colour;
    }
}

juce::Colour AColour::GetFontStyleColour(const std::string& skinName,
                                         const std::string& styleName) const
{
    const auto skin = mSkins.find(skinName);
    if (skin == mSkins.end() || skin->second.empty())
        THROW_CEXCEPTION("This skin doesn't exist");
    const auto style = skin->second.find(styleName);
    if (style == skin->second.end())
        THROW_CEXCEPTION("This font style doesn't exist");
    return style->second;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
