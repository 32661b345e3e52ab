#pragma once
// Small text helpers shared by every subsystem.

#include <string>
#include <vector>

namespace Meridane {

// Appends the pieces of `text` to `out`.
// wholeSeparator == false: every character of `separators` separates; the pieces are the
//   maximal runs of other characters, and no empty piece is ever produced.
// wholeSeparator == true: the text is cut at each occurrence of the complete separator
//   text; one occurrence at the very start is skipped, adjacent separators give an empty
//   piece and the piece after the last separator is always appended.
void SplitString(const std::string& text, std::vector<std::string>& out,
                 const std::string& separators, bool wholeSeparator);

// Returns a copy of `text` in which every occurrence of `from` is replaced by `to`. The search
// runs left to right and resumes right after each inserted copy, so inserted text is never
// searched again. An empty `from` matches nothing: the text comes back unchanged.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);

// Converts a narrow path text (UTF-8, the encoding file names use on this platform) to a wide
// string. Bytes that do not form a valid UTF-8 sequence become U+FFFD each; the conversion
// never throws. Where wchar_t has 16 bits, characters beyond the BMP become surrogate pairs.
std::wstring ToWideString(const std::string& text);

}  // namespace Meridane
