// The terminal the dialog draws on, from opening /dev/tty to giving it back
// as it was: its character set, curses and the dialog's modes, and the
// signal handlers that put it back when a signal ends the process.
#pragma once

#include <cstdio>
#include <string>

#include <termios.h>

struct screen; // curses' SCREEN

namespace comdlg {

// Whether the terminal open on fd hung up.
bool hung_up(int fd);

class Terminal {
public:
    // Opens /dev/tty and takes the user's character set; unavailable() says
    // why the dialog cannot be drawn.
    Terminal();
    // Ends curses, restores the modes, the signals' actions and the locale,
    // and closes /dev/tty: whatever was set up.
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    // Empty while the terminal can be used; else one sentence saying why not.
    const std::string &unavailable() const { return unavailable_; }

    // The terminal went away (closed, its window killed): it hung up under
    // the dialog, or /dev/tty no longer opens where an earlier dialog of
    // this process had it.
    bool gone() const;

    // Catches the signals and starts curses with the dialog's modes; false
    // (and unavailable() set) when curses cannot start here.
    bool start();

    int input_fd() const;
    bool utf8() const { return utf8_; }
    bool sgr_requested() const { return sgr_requested_; } // the SGR mouse had to be asked for

private:
    int fd_ = -1;
    FILE *out_ = nullptr, *in_ = nullptr;
    std::string locale_; // LC_CTYPE before
    bool utf8_ = false;
    termios saved_{};
    bool signals_caught_ = false;
    struct screen *screen_ = nullptr;
    bool sgr_requested_ = false;
    bool lost_ = false; // /dev/tty did not open, and did for an earlier dialog
    std::string unavailable_;
};

} // namespace comdlg
