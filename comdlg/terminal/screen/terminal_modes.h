// What the dialog reads from the terminal description besides what curses
// does with it.
#pragma once

#include <string>

namespace comdlg {

// Empty when TERM names a terminal whose cursor can be placed anywhere on
// the screen; else one sentence saying why not.
std::string why_no_cursor(int fd);

// The description names the X10 mouse only. Terminals that know the SGR
// encoding, which reaches every column, switch to it when asked; others
// ignore the request.
bool needs_sgr_mouse_request();
extern const char sgr_mouse_on[], sgr_mouse_off[];

// What endwin sends, ready for a signal handler: mouse reports off, the
// cursor to the last of rows, plain attributes, the cursor shown, the keypad
// and the screen back to normal.
std::string reset_string(int rows, bool sgr_requested);

// What a resumed process must send again: curses sends the keypad mode only
// when it next reads a key.
std::string resume_string(bool sgr_requested);

} // namespace comdlg
