#pragma once
// The preset browser widgets' look from the skin's named constants: colours and the font name
// are text constants (colours as hexadecimal AARRGGBB), sizes numeric constants. Reading throws
// CException while the skin is built ("Color constant is missing : <name>", also for the font;
// "Font size constant is missing : <name>"; "invalid stoul argument" or "stoul argument out of
// range" for a colour that is no 32-bit hexadecimal number), so a faulty skin does not build.
//
// BrowserFont gives a font of the AFont cache for painting: it never throws (a font that cannot
// be had is logged once and painted with the default face).
//
// Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
struct UIBuilderContext;
}

juce::Colour ReadBrowserColour(const DeclarativeUI::UIBuilderContext& context,
                               const std::string& name);
std::string ReadBrowserFontName(const DeclarativeUI::UIBuilderContext& context);
float ReadBrowserSize(const DeclarativeUI::UIBuilderContext& context, const std::string& name);
// "FF203040" -> the colour; throws as ReadBrowserColour.
juce::Colour ParseBrowserColour(const std::string& text);

juce::Font BrowserFont(const std::string& name, float height);

// The browser's shared constant names.
inline constexpr const char* kBrowserFont = "BROWSER_FONT";
inline constexpr const char* kBrowserFontSizeText = "BROWSER_FONTSIZE_TEXT";
inline constexpr const char* kBrowserLineHeight = "BROWSER_LINE_HEIGHT";
inline constexpr const char* kBrowserFontSizeTitle1 = "BROWSER_FONTSIZE_TITLE_1";
inline constexpr const char* kBrowserFontSizeTitle2 = "BROWSER_FONTSIZE_TITLE_2";
inline constexpr const char* kBrowserScrollbarWidth = "BROWSER_SCROLLBAR_WIDTH";
// The icon font of the browser's glyphs (favourite marks).
inline constexpr const char* kBrowserIconFont = "Meridane.ttf";

}  // namespace JuceMeridaneLib
}  // namespace Meridane
