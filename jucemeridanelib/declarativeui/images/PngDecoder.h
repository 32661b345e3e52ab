#pragma once
// The UI's own PNG decoder: the bytes of a PNG file into a juce::Image, through the system's
// libpng with its errors caught.
//
// JUCE's PNG loader over the system's libpng does not survive an error of libpng (its error
// handler returns into libpng, which then aborts or reads on), so the UI decodes its pictures
// here: every libpng error (a truncated file, a damaged chunk, image data that does not inflate,
// a size beyond the limits) ends the decode with an empty image and the reason, never a crash.
// Before libpng reads anything, every chunk must lie within the file, none but the image data
// may be larger than kMaxPngChunkBytes, and IEND must end the file's chunks (libpng takes the
// memory a chunk declares before reading it). Limits: at most kMaxImageSide pixels per side and
// kMaxImagePixels in all (ImageFileCheck.h),
// checked from the header before any pixel memory is taken, as is a file too short to hold the
// declared size's image data (deflate shrinks data at most about 1032 times), so a small damaged
// file never takes much memory; an ancillary chunk holds at most kMaxPngChunkBytes once
// inflated, and at most kMaxPngCachedChunks of them are kept.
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

// The bytes of one chunk other than image data, as stored and once inflated (text, colour
// profile, ...), at most.
constexpr std::size_t kMaxPngChunkBytes = std::size_t{8} << 20;
// Ancillary chunks of unknown or text kinds libpng keeps at most.
constexpr unsigned kMaxPngCachedChunks = 1000;

// The picture, or an invalid image with `outError` saying why ("not a PNG file",
// "declared size 40000 x 40000 out of range", libpng's own message such as "IDAT: CRC error" or
// "Image width exceeds user limit in IHDR").
juce::Image DecodePng(const void* data, std::size_t size, std::string& outError);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
