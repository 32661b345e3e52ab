// Feeds arbitrary bytes to the check of font files. Whatever the check takes must load in
// JUCE's typeface loader without a crash and give a typeface with a name.

#include "jucemeridanelib/declarativeui/lookandfeel/FontFileCheck.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Meridane::JuceMeridaneLib::CheckFontFile(data, size).empty())
        return 0;
    const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(data, size);
    if (typeface == nullptr || typeface->getName().isEmpty())
        std::abort();  // taken by the check, refused by JUCE
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions("Ag", glyphs, offsets);
    for (const int glyph : glyphs)
    {
        juce::Path outline;
        typeface->getOutlineForGlyph(glyph, outline);
    }
    return 0;
}
