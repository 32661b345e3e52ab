// Feeds arbitrary bytes to the check of font files. Whatever the check takes must load in the
// UI's typeface of a font file without a crash and give a typeface with a name whose glyphs
// and kerning can be read; bytes the check refuses must not crash that typeface either.

#include "jucemeridanelib/declarativeui/lookandfeel/FontFileCheck.h"
#include "jucemeridanelib/declarativeui/lookandfeel/FontFileTypeface.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool taken = Meridane::JuceMeridaneLib::CheckFontFile(data, size).empty();
    const juce::Typeface::Ptr typeface = Meridane::JuceMeridaneLib::FontFileTypeface::Create(
        std::vector<char>(reinterpret_cast<const char*>(data),
                          reinterpret_cast<const char*>(data) + size));
    if (taken && (typeface == nullptr || typeface->getName().isEmpty()))
        std::abort();  // taken by the check, refused by the typeface
    if (typeface == nullptr)
        return 0;
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions("AVg", glyphs, offsets);
    for (const int glyph : glyphs)
    {
        juce::Path outline;
        typeface->getOutlineForGlyph(glyph, outline);
    }
    return 0;
}
