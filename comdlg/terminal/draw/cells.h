// Text fitted to a number of terminal cells, never cutting a character.
#pragma once

#include <string>
#include <string_view>

namespace comdlg {

// The longest start of text that fits in cells, never cutting a character.
std::string_view fit_start(std::string_view text, size_t cells);
// The longest end of text that fits in cells, never cutting a character.
std::string_view fit_end(std::string_view text, size_t cells);

// Text made to take exactly cells: padded with spaces, or cut in its middle
// with "..." so that both its start and its end stay readable.
std::string elide_middle(std::string_view text, size_t cells);

// Text padded with spaces to cells, or cut at its end.
std::string pad_or_cut(std::string_view text, size_t cells);

} // namespace comdlg
