/*
 * Edits the name box's text and byte cursor. set_text fills it, edit applies one key, put_cursor
 * places a click, and pasted_line cuts a paste down to one line. Any key or click clears the
 * selected and climbed flags, and a selected text gives way to the first character typed.
 */
#include "terminal/browse/name_box.h"

#include "request/text.h"

#include <algorithm>
#include <utility>

namespace comdlg {

// Only a non-empty text that was not typed is marked selected, so an empty box has nothing for
// typing to replace.
void set_text(NameBox &box, std::string text, bool edited)
{
    box.text = std::move(text);
    box.cursor = box.text.size();
    box.edited = edited;
    box.selected = !edited && !box.text.empty();
    box.climbed = false;
}

bool edit(NameBox &box, const Event &event)
{
    std::string &text = box.text;
    size_t &cursor = box.cursor;
    // Only an insert replaces a selected text. Moves and deletions act on the text as it stands
    // once the flags drop.
    if (event.action == Action::insert && box.selected) {
        text.clear();
        cursor = 0;
    }
    box.selected = box.climbed = false;
    switch (event.action) {
    case Action::left: cursor = previous_character(text, cursor); return false;
    case Action::right: cursor = next_character(text, cursor); return false;
    case Action::home: cursor = 0; return false;
    case Action::end: cursor = text.size(); return false;
    case Action::backspace: {
        size_t from = previous_character(text, cursor);
        text.erase(from, cursor - from);
        cursor = from;
        break;
    }
    case Action::erase: text.erase(cursor, next_character(text, cursor) - cursor); break;
    case Action::clear_name: text.clear(); cursor = 0; break;
    case Action::insert:
        text.insert(cursor, event.text);
        cursor += event.text.size();
        break;
    // A key that is not an edit still clears selected and climbed, but leaves the text and the
    // edited flag alone.
    default: return false;
    }
    box.edited = true;
    return true;
}

std::string pasted_line(const std::string &pasted)
{
    // Leading line breaks are skipped. "\r\nab\ncd" gives start 2 and a break at 4, so the result
    // is "ab". A paste made only of breaks gives "".
    size_t start = pasted.find_first_not_of("\r\n");
    if (start == std::string::npos)
        return "";
    return pasted.substr(start, pasted.find_first_of("\r\n", start) - start);
}

void put_cursor(NameBox &box, size_t offset)
{
    box.cursor = std::min(offset, box.text.size());
    // An offset inside a character is stepped forward to the next start and then back again.
    if (box.cursor < box.text.size()) // on the start of the character it falls in
        box.cursor = previous_character(box.text, next_character(box.text, box.cursor));
    box.selected = box.climbed = false;
}

} // namespace comdlg
