// The terminal when signals come mid-dialog: an ending signal puts it back
// as it was before the process ends as that signal ends it; a stopped
// process that resumes sends again what curses would send only later.
#pragma once

#include <string>

#include <termios.h>

namespace comdlg {

// Catches the ending signals (those not inherited as ignored) and SIGCONT;
// fd is the terminal and saved its settings before the dialog.
void catch_terminal_signals(int fd, const termios &saved);

// What the handlers write to the terminal: on an ending signal, and on resuming.
void set_signal_strings(const std::string &reset, const std::string &resume);

// Once curses has its handler for Ctrl-Z (SIGTSTP), writes these bytes
// to the terminal before that handler gives the terminal back.
void write_before_suspending(const std::string &bytes);

// Gives the caught signals their former actions back.
void release_terminal_signals();

} // namespace comdlg
