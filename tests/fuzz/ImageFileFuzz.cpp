// Feeds arbitrary bytes to the UI's PNG decoder, as a damaged skin picture would reach it: every
// input ends in a picture or a refusal with its reason, never a crash, and no picture is larger
// than the limits. Whatever the check of picture files takes is decoded too.

#include "jucemeridanelib/declarativeui/images/ImageFileCheck.h"
#include "jucemeridanelib/declarativeui/images/PngDecoder.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Meridane::JuceMeridaneLib;
    CheckImageFile(data, size);
    std::string error;
    const juce::Image image = DecodePng(data, size, error);
    if (image.isValid() == !error.empty())
        std::abort();
    if (image.isValid() && (image.getWidth() > static_cast<int>(kMaxImageSide) ||
                            image.getHeight() > static_cast<int>(kMaxImageSide)))
        std::abort();
    return 0;
}
