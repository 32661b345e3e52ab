#pragma once
// Whether the bytes of a font file can be made into a typeface (FontFileTypeface.h).
//
// Bytes FreeType refuses (random bytes, a truncated file, a text file under a font's name), a
// face without a character map, or one without a height (its glyphs are measured in units of
// it) give no usable typeface; JUCE's own loader did not even survive some of them.
// CheckFontFile looks at a file before that: its size, the sfnt header (TrueType, OpenType, or
// a collection of them) and the table directory, every table lying within the file, and then
// whether FreeType opens the face with a family name, a character map and a height. A font that
// passes loads; a font that fails is reported by its reason.
//
// Any thread (each call uses a FreeType library of its own).

#include <cstddef>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

// The largest font file taken: 64 MiB.
constexpr std::size_t kMaxFontFileBytes = std::size_t{64} << 20;

// Empty when the bytes are a font JUCE can load; otherwise why not ("truncated table
// directory", ...).
std::string CheckFontFile(const void* data, std::size_t size);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
