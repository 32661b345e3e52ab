#pragma once
// Texts of the UI (UTF-8 std::string, from the description, parameters or other components) as
// JUCE strings. Never throws and never asserts: a byte that does not start a valid UTF-8
// sequence, a truncated or overlong sequence and an encoded surrogate each become U+FFFD, and
// the valid text around them is kept. Any thread.

#include <juce_core/juce_core.h>

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

juce::String Utf8ToJuceString(const std::string& text);

// The text with the ASCII letters a-z in capitals; every other byte (UTF-8 sequences among
// them) unchanged, whatever the process's locale.
std::string AsciiUpperCase(std::string text);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
