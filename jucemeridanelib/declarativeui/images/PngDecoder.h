#pragma once
// The UI's own PNG decoder: the bytes of a PNG file into a juce::Image, through the system's
// libpng with its errors caught.
//
// JUCE's PNG loader over the system's libpng does not survive an error of libpng (its error
// handler returns into libpng, which then aborts or reads on), so the UI decodes its pictures
// here: every libpng error (a truncated file, a damaged chunk, image data that does not inflate,
// a size beyond the limits) ends the decode with an empty image and the reason, never a crash.
// Limits: at most kMaxImageSide pixels per side and kMaxImagePixels in all (ImageFileCheck.h),
// checked from the header before any pixel memory is taken; an ancillary chunk holds at most
// kMaxPngChunkBytes once inflated, and at most kMaxPngCachedChunks of them are kept.
//
// The picture comes out as JUCE's own loader made it: ARGB (premultiplied) when the file has an
// alpha channel or a transparent colour, RGB otherwise; every depth, colour type and interlace
// method of the format is read. A damaged ancillary chunk is skipped (libpng's warning); a
// damaged critical chunk or image data refuses the whole picture.
//
// Any thread; no state. (A juce::Image is made: JUCE's image classes may be used off the
// message thread.)

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

// The inflated bytes of one ancillary chunk (text, colour profile, ...) libpng keeps at most.
constexpr std::size_t kMaxPngChunkBytes = std::size_t{8} << 20;
// Ancillary chunks of unknown or text kinds libpng keeps at most.
constexpr unsigned kMaxPngCachedChunks = 1000;

// The picture, or an invalid image with `outError` saying why ("not a PNG file",
// "declared size 40000 x 40000 out of range", libpng's own message such as "IDAT: CRC error" or
// "Image width exceeds user limit in IHDR").
juce::Image DecodePng(const void* data, std::size_t size, std::string& outError);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
