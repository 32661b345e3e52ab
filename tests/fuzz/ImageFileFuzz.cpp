// Feeds arbitrary bytes to the check of picture files. Whatever the check takes must decode in
// JUCE without a crash, at most at the size its header declares.

#include "jucemeridanelib/declarativeui/images/ImageFileCheck.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Meridane::JuceMeridaneLib;
    if (!CheckImageFile(data, size).empty())
        return 0;
    const juce::Image image = juce::ImageFileFormat::loadFrom(data, size);
    if (image.isValid() && (image.getWidth() > static_cast<int>(kMaxImageSide) ||
                            image.getHeight() > static_cast<int>(kMaxImageSide)))
        std::abort();
    return 0;
}
