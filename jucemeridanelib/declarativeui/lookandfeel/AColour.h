#pragma once
// The process-wide table of the UI's named colours and of its skins' text-style colours, reached
// through CSingleton<AColour>::GetInstance().
//
// - Named colours: a fixed set of names created by the constructor; the `lookandfeel` element of
//   a UI description may change their values (SetColour) but never add names. The look and feel
//   and many widgets take their default colours from here.
// - Colour attributes: every colour attribute of a UI description is read by
//   GetColourFromAttribute (a JUCE colour name, or a hexadecimal 0xAARRGGBB text in which the
//   description's string constants may stand for all or part of the digits).
// - Skins: per skin name, the colour of each text style, read from `skin` elements (LoadSkin);
//   a drawable with a text style takes its colour from the current skin (GetFontStyleColour).
//
// Created on first use under the singleton's mutex; destroyed by the look and feel's destructor
// when the GUI shuts down, so the next GUI starts from the default table and no skins.
// Message thread only.

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"

#include "basictools/CSingleton.h"
#include "basictools/xml/XmlTools.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

// Transparent white: the value of a colour member that means "no colour was given".
inline const juce::Colour kNoColour{0x00FFFFFFu};

class AColour : public CSingleton<AColour>
{
public:
    ~AColour() override = default;

    // The named colour; a name outside the table logs an error (category "gui") and gives
    // opaque red, so drawing goes on with a visible mark.
    juce::Colour GetColour(const std::string& name) const;

    // Replaces the value of an existing name; an unknown name throws
    // "Colour " + name + " not defined." and leaves the table unchanged.
    void SetColour(const std::string& name, juce::Colour colour);

    // The colour a colour attribute denotes: a JUCE colour name (case and surrounding blanks
    // ignored; "white" only as that exact text), else the text, with the constants substituted,
    // read by ParseHexColour. A null attribute throws
    // "Attribute color empty - should be tested before calling function"; the exceptions of
    // ParseHexColour pass through.
    static juce::Colour GetColourFromAttribute(const XmlAttribute* attribute,
                                               const DeclarativeUI::StringConstants& constants);

    // The text as a hexadecimal unsigned 32-bit 0xAARRGGBB value, read as the standard library's
    // base-16 unsigned conversion on 32 bits: leading blanks, a sign and a "0x" prefix accepted,
    // reading stops at the first non-digit. No digit throws std::invalid_argument, a value
    // beyond 32 bits std::out_of_range. Six digits give an alpha of 0.
    static juce::Colour ParseHexColour(const std::string& text);

    // ParseHexColour, but any failure gives kNoColour. For the colour-valued slots of
    // components, whose text comes from other components at run time.
    static juce::Colour SafeParseHexColour(const std::string& text);

    // Reads one `skin` element: from its first "style" child on, every following element is a
    // style whose "name" and "color" set that style's colour in the skin (a repeated skin or
    // style replaces the earlier colour). A skin without a "style" child adds nothing. A style
    // without "name" throws "Attribute (name) required not defined".
    void LoadSkin(const XmlNode* skin, const DeclarativeUI::StringConstants& constants);

    // The colour of a style in a skin. Throws "This skin doesn't exist" for a skin that was not
    // read (or holds no style) and "This font style doesn't exist" for a style it lacks.
    juce::Colour GetFontStyleColour(const std::string& skinName,
                                    const std::string& styleName) const;

private:
    friend class CSingleton<AColour>;
    AColour();

    std::map<std::string, juce::Colour> mColours;
    std::map<std::string, std::map<std::string, juce::Colour>> mSkins;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
