/*
 * Turns a skin's named constants into the colours, font name and sizes the browser widgets paint
 * with. Colours and the font name share one text lookup, and a colour then goes through a
 * hexadecimal parse; sizes come from the separate numeric table. A failed lookup or parse throws
 * instead of giving a default.
 */
#include "jucemeridanelib/PresetBrowser/Widgets/BrowserStyle.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"

#include "basictools/CException.h"

#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// The reference points into the context's own table, so it is good only while that entry stays;
// the public readers return values made from it.
const std::string& TextConstant(const DeclarativeUI::UIBuilderContext& context,
                                const std::string& name)
{
    const auto found = context.mStringConstants.find(name);
    if (found == context.mStringConstants.end())
        THROW_CEXCEPTION("Color constant is missing : " + name);
    return found->second;
}

}  // namespace

juce::Colour ParseBrowserColour(const std::string& text)
{
    unsigned long value = 0;
    try
    {
        value = std::stoul(text, nullptr, 16);
    }
    catch (const std::invalid_argument&)
    {
        THROW_CEXCEPTION("invalid stoul argument");
    }
    catch (const std::out_of_range&)
    {
        THROW_CEXCEPTION("stoul argument out of range");
    }
    // Where unsigned long has 64 bits, stoul accepts more than eight digits. "1FF203040" would
    // pass and lose its leading 1 in the cast below, so it is refused here.
    if (value > 0xFFFFFFFFul)
        THROW_CEXCEPTION("stoul argument out of range");
    return juce::Colour(static_cast<juce::uint32>(value));
}

juce::Colour ReadBrowserColour(const DeclarativeUI::UIBuilderContext& context,
                               const std::string& name)
{
    return ParseBrowserColour(TextConstant(context, name));
}

std::string ReadBrowserFontName(const DeclarativeUI::UIBuilderContext& context)
{
    return TextConstant(context, kBrowserFont);
}

float ReadBrowserSize(const DeclarativeUI::UIBuilderContext& context, const std::string& name)
{
    const auto found = context.mConstants.find(name);
    if (found == context.mConstants.end())
        THROW_CEXCEPTION("Font size constant is missing : " + name);
    return static_cast<float>(found->second);
}

juce::Font BrowserFont(const std::string& name, float height)
{
    return CSingleton<AFont>::GetInstance()->GetFontOrDefault(name).withHeight(height);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
