#pragma once
// FontFileTypeface: a typeface read from the bytes of one font file (TrueType or OpenType) with
// FreeType, its glyphs made into outlines as the text asks for them.
//
// JUCE's own loader of a font from memory first lists every font file installed on the system
// (it opens each one with FreeType, tens of milliseconds and more with every font installed)
// before it reads the one file it was given; this typeface reads only its file. Glyphs come as
// JUCE's do: outlines unhinted, in units of the face's height (ascender minus descender), the
// ascent that share of it, the horizontal kerning pairs of the face's kerning table, and the
// font's own "missing" glyph for characters it does not have.
//
// Create gives null for bytes FreeType cannot read as a face with a family name; callers that
// want the reason check the bytes first (CheckFontFile).
//
// Threads: created on the message thread; glyphs are made on whichever thread paints text (the
// message thread, or an OpenGL context's render thread), one at a time under the typeface's
// own lock.

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <mutex>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class FontFileTypeface : public juce::CustomTypeface
{
public:
    // The typeface of these bytes, or null when they are no font FreeType reads.
    static juce::Typeface::Ptr Create(std::vector<char> bytes);

    ~FontFileTypeface() override;

protected:
    bool loadGlyphIfPossible(juce::juce_wchar character) override;

private:
    struct Face;
    explicit FontFileTypeface(std::unique_ptr<Face> face);

    std::unique_ptr<Face> mFace;
    std::mutex mLock;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
