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

}  // namespace Meridane
