#include "terminal/tty/terminal.h"

#include "terminal/tty/signals.h"
#include "terminal/tty/terminal_modes.h"
#include "terminal/tunables.h"

#include <cerrno>
#include <clocale>
#include <cstring>

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

namespace comdlg {

namespace {

bool opened_before = false; // /dev/tty, by an earlier dialog of this process

std::string no_terminal(const char *what)
{
    return std::string("no terminal: ") + what + ": " + std::strerror(errno);
}

void send(FILE *out, const char *text)
{
    std::fputs(text, out);
    std::fflush(out);
}

// Curses' modes for the dialog; true when the SGR mouse had to be asked for.
bool start_modes(FILE *out)
{
    set_escdelay(key_gap_ms);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    mousemask(BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
    mouseinterval(0);
    bool sgr_requested = needs_sgr_mouse_request();
    if (sgr_requested)
        send(out, sgr_mouse_on);
    send(out, bracketed_paste_on);
    return sgr_requested;
}

} // namespace

Terminal::Terminal()
{
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        unavailable_ = no_terminal("cannot open /dev/tty");
        lost_ = opened_before; // only a hang-up takes the controlling terminal away
        return;
    }
    opened_before = true;
    out_ = fdopen(fd_, "w");
    in_ = fdopen(fcntl(fd_, F_DUPFD_CLOEXEC, 0), "r");
    // Curses needs the user's character set, and nothing else of the locale:
    // loading one category is quicker than loading all.
    locale_ = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!in_ || !out_)
        unavailable_ = no_terminal("cannot open /dev/tty");
    else if (tcgetattr(fd_, &saved_) != 0)
        unavailable_ = no_terminal("/dev/tty");
    else
        unavailable_ = why_no_cursor(fd_);
}

bool Terminal::start()
{
    catch_terminal_signals(fd_, saved_);
    signals_caught_ = true;
    screen_ = newterm(nullptr, out_, in_);
    if (!screen_) {
        unavailable_ = "no terminal: curses cannot start on this terminal";
        return false;
    }
    send(out_, make_room_string(LINES).c_str());
    sgr_requested_ = start_modes(out_);
    // Curses leaves the SGR mouse and bracketed paste on when it suspends, since it never asked for them.
    write_before_suspending(blank_alternate_string() + (sgr_requested_ ? sgr_mouse_off : "") + bracketed_paste_off);
    return true;
}

bool hung_up(int fd)
{
    pollfd wait{fd, POLLIN, 0};
    return poll(&wait, 1, 0) == 1 && (wait.revents & (POLLHUP | POLLERR | POLLNVAL));
}

bool Terminal::gone() const
{
    return fd_ < 0 ? lost_ : hung_up(fd_);
}

int Terminal::input_fd() const
{
    return fileno(in_);
}

Terminal::~Terminal()
{
    if (screen_) {
        send(out_, blank_alternate_string().c_str());
        endwin();
        send(out_, leave_blank_string().c_str());
        delscreen(screen_);
        if (sgr_requested_)
            send(out_, sgr_mouse_off);
        send(out_, bracketed_paste_off);
        tcsetattr(fd_, TCSANOW, &saved_);
    }
    if (signals_caught_)
        release_terminal_signals();
    if (fd_ < 0)
        return;
    std::setlocale(LC_CTYPE, locale_.c_str());
    if (in_)
        fclose(in_);
    if (out_)
        fclose(out_);
    else
        close(fd_);
}

} // namespace comdlg
