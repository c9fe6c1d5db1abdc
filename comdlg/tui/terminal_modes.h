// What the dialog reads from the terminal description besides what curses
// does with it.
#pragma once

namespace comdlg {

// TERM names a terminal whose cursor can be placed anywhere on the screen.
bool can_place_cursor(int fd);

} // namespace comdlg
