// The name box: the text typed, or put there by the list's mark, and its cursor.
#pragma once

#include "terminal/browse/event.h"

#include <string>

namespace comdlg {

struct NameBox {
    std::string text;
    size_t cursor = 0;     // a byte offset in text, on a character's start
    bool edited = false;   // Enter takes the box's text, not the marked entry
    bool selected = false; // the mark put the text there: the first character typed replaces it
    bool climbed = false;  // going up put the text there, untouched since: Backspace goes up again
};

// Puts text in the box with the cursor at its end: typed (edited), or
// the mark's, which the first character typed replaces.
void set_text(NameBox &box, std::string text, bool edited);

// An editing key: moves the cursor or changes the text; true when the
// text was edited.
bool edit(NameBox &box, const Event &event);

// What a paste types in the box: its first line that is not empty. A line
// break never acts as Enter, and the lines after it are left out, as the
// platform's one-line box takes a paste.
std::string pasted_line(const std::string &pasted);

// A click in the box: the cursor on the start of the character at offset
// (past the end: at the end).
void put_cursor(NameBox &box, size_t offset);

} // namespace comdlg
