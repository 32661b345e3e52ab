#pragma once
// Whether the bytes of a picture file are worth decoding: a first look, without decoding, that
// refuses most damaged files with a clear reason before the UI's own PNG decoder (PngDecoder.h,
// which survives whatever passes here too) takes them:
// - PNG: the signature, an IHDR chunk first with a sane size (1 ... kMaxImageSide pixels per
//   side, at most kMaxImagePixels in all) and valid depth, colour type and interlace method,
//   then every chunk within the file with its CRC, at least one IDAT, and IEND last; the image
//   data itself is inflated once, by the decoder, which refuses it when it is damaged;
// - JPEG and GIF: refused. JUCE's GIF decoder and the JPEG library under JUCE's JPEG decoder
//   read outside their buffers on damaged image data, which no look at the file short of
//   decoding it can rule out; the skin's pictures are PNG, rendered from SVG at build time.
// - anything else, or a file larger than kMaxImageFileBytes: refused (JUCE reads no other kind).
// A picture that fails is a missing picture for the UI (MeridaneImageManager logs it).
//
// Any thread; no state.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

// Pixels per side of the largest picture taken (a knob strip of many frames is tall).
constexpr std::uint32_t kMaxImageSide = 32768;
// Pixels of the largest picture taken: 64 Mi (256 MiB decoded).
constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 26;
// The largest picture file taken: 64 MiB.
constexpr std::size_t kMaxImageFileBytes = std::size_t{64} << 20;

// Empty when the bytes are a picture JUCE may decode; otherwise why not ("truncated chunk",
// "declared size 100000 x 100000 out of range", ...).
std::string CheckImageFile(const void* data, std::size_t size);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
