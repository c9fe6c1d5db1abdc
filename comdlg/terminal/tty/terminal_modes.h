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

// While the dialog is up the terminal marks a paste's start and end, so
// that its text is read as text; a terminal that cannot ignores the request.
extern const char bracketed_paste_on[], bracketed_paste_off[];

// A terminal without an alternate screen shows the dialog over what it
// showed before: that is first scrolled into the terminal's history, and
// the dialog leaves a blank screen, the cursor at its top left, for what
// is written next. Both are empty where there is an alternate screen.
std::string make_room_string(int rows);
std::string leave_blank_string();

// Where there is an alternate screen, what blanks it before it is left.
// tmux shrinks that screen back to the size it had when the dialog took it
// as the dialog leaves it, and a row wider than that wraps and pushes the
// dialog's rows into the history above the shell. Empty rows wrap into
// nothing.
std::string blank_alternate_string();

// What endwin sends, ready for a signal handler: mouse reports and bracketed paste off, the
// alternate screen blanked, the cursor to the last of rows, plain
// attributes, the cursor shown, the keypad and the screen back to normal.
std::string reset_string(int rows, bool sgr_requested);

// What a resumed process must send again: curses sends the keypad mode only
// when it next reads a key, and knows nothing of bracketed paste.
std::string resume_string(bool sgr_requested);

} // namespace comdlg
