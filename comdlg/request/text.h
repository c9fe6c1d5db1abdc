// UTF-8 text as the screen measures it: code points, terminal cells and the
// characters a cursor steps over.
#pragma once

#include <string>
#include <string_view>

namespace comdlg {

// The length of the UTF-8 sequence that starts text and its code point, or 0
// when those bytes are not valid UTF-8 (overlong forms and surrogates included).
size_t decode_utf8(std::string_view text, char32_t &code);

// Cells a printable code point takes: 0 for combining marks, 2 for wide
// (East Asian) ones, 1 for the rest; -1 for what is not printable.
int cell_width(char32_t code);

// Unicode's format characters (zero-width space, joiners, BOM, bidirectional
// controls and the rest of the class): invisible, so never shown raw.
bool is_format(char32_t code);

// Cells taken by valid UTF-8 text of printable code points.
size_t text_cells(std::string_view text);

// Where the character before or after byte offset at begins. A character is
// a base and the combining marks after it; a byte that is not UTF-8 is one.
size_t previous_character(std::string_view text, size_t at);
size_t next_character(std::string_view text, size_t at);

} // namespace comdlg
