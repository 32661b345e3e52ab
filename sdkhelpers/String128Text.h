#pragma once
// Conversions between the VST3 interfaces' UTF-16 texts (TChar, String128) and the framework's
// UTF-8 std::string. Lenient both ways: an unpaired surrogate or a malformed UTF-8 sequence
// becomes U+FFFD instead of failing, so a host's odd name never stops an operation.
// Any thread; nothing is shared.

#include "pluginterfaces/vst/vsttypes.h"

#include <cstddef>
#include <string>

namespace Steinberg {
namespace Vst {

// The text up to its terminator or `maxUnits` UTF-16 units, whichever comes first.
std::string String128ToUtf8(const TChar* text, size_t maxUnits = 128);

// Writes `text` into `out` (`outUnits` units, at least 1), cut at a whole character so that
// the terminator fits; the rest of `out` is zeros.
void Utf8ToString128(const std::string& text, TChar* out, size_t outUnits = 128);

}  // namespace Vst
}  // namespace Steinberg
