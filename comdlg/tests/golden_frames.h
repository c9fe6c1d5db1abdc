// Frames written out once, for the frame's tests and the whole program's:
// each row as a terminal shows it, trailing blanks left out.
#pragma once

#include <string>
#include <vector>

namespace golden {

// At 40x12 the help panel's last page: each key's words wrapped under it.
inline const std::vector<std::string> help_40x12_last_page = {
    " Keys, lines 35-45 of 45; PgUp/PgDn",
    " Ctrl-L            redraw the screen",
    " F1                this help",
    " ? (in the list)   this help",
    " Esc               cancel; first closes",
    "                   a message, this help",
    "                   or a list",
    " click             mark an entry, place",
    "                   the cursor, list",
    "                   types, press a button",
    " double-click      open the entry",
    " wheel             scroll the list",
};

// The rows with the first one, the panel's title, in reverse video between
// '«' and '»' (its last blank is the title's own).
inline std::vector<std::string> title_reversed(std::vector<std::string> rows)
{
    rows[0] = "\xc2\xab" + rows[0] + " \xc2\xbb";
    return rows;
}

} // namespace golden
