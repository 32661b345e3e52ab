#pragma once
// Whether the bytes of a font file can be handed to JUCE's typeface loader.
//
// JUCE builds a typeface from memory without checking what FreeType made of it: bytes FreeType
// refuses (random bytes, a truncated file, a text file under a font's name) or a face without a
// character map crash the loader. CheckFontFile looks at a file before that: its size, the sfnt
// header (TrueType, OpenType, or a collection of them) and the table directory, every table lying
// within the file, and then whether FreeType opens the face with a family name and a character
// map. A font that passes loads; a font that fails is reported by its reason.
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
