#pragma once
// The UI's fonts by font file name, reached through CSingleton<AFont>::GetInstance().
//
// GetFont("fontawesome-webfont.ttf") gives a font of the installed typeface of that name when
// the system has one (the name compared with its letter case: "dejavu sans" is no installed
// "DejaVu Sans" and goes to the file); otherwise, with the line "Font <name> not available on
// the system" (category "gui", info) at every such request, the font file is loaded once from
// the "fonts/" folder of the product's resources (Meridane::Resources, LoadFont) and kept by
// name for the life of the instance. A name with a font file's extension (".ttf", ".otf", ...)
// is never looked for among the installed typefaces: the system's list is read (every font
// file of the system opened) only on the first request for another name.
// The product's fonts are copied into that folder at build time.
//
// Destroyed by the look and feel's destructor when the GUI shuts down. Message thread only.

#include "basictools/CSingleton.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <set>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class AFont : public CSingleton<AFont>
{
public:
    // The folder, below a resources folder, that holds the product's font files.
    static constexpr const char* kFontsFolder = "fonts/";

    ~AFont() override = default;

    // The font of that typeface or font file. A name that is neither installed nor found in
    // "fonts/" (or whose file JUCE refuses) throws "Font " + name + " not existing on folder
    // fonts/". A file that is damaged (CheckFontFile: truncated, no font, no usable face) is
    // never handed to JUCE: one error line, and the default face for that name from then on.
    juce::Font GetFont(const std::string& fontFileName);
    // The typeface of the font file "fonts/" + name, read whole from the resources. Throws
    // CException "Font " + name + " not existing on folder fonts/" when no resources folder
    // holds it, "Failed to open file " + path when it cannot be read (a folder, no access), and
    // the first text again when JUCE refuses the file. A damaged file (CheckFontFile) is logged
    // and gives null, without reaching JUCE.
    juce::Typeface::Ptr LoadFont(const std::string& fontFileName);
    // The same for painting, timer and notification code, which must not throw into JUCE's
    // message loop: a name that cannot be had logs one error (once per name) and gives the
    // look and feel's default face; a later request tries the file again.
    juce::Font GetFontOrDefault(const std::string& fontFileName);

private:
    friend class CSingleton<AFont>;
    AFont() = default;

    bool IsInstalledTypeface(const std::string& name);

    // By name; null for a damaged file (the default face).
    std::map<std::string, juce::Typeface::Ptr> mLoadedFonts;
    juce::StringArray mInstalledTypefaces;
    bool mInstalledTypefacesRead = false;
    std::set<std::string> mReportedMissing;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
