/*
 * Keeps the terminal usable when a signal arrives mid-dialog. catch_terminal_signals installs
 * end_by_signal for the ending signals and resend_modes for SIGCONT, set_signal_strings fills the
 * bytes those handlers write, and write_before_suspending puts write_then_suspend in front of
 * curses' Ctrl-Z handler. release_terminal_signals undoes all of it. The handlers share the
 * file-scope state below, and every writer changes it only with handled_signals() blocked, so a
 * handler never sees half-copied bytes.
 */
#include "terminal/tty/signals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace comdlg {

namespace {

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int ending_count = sizeof ending_signals / sizeof ending_signals[0];

// What the handlers use, set only while the signals are blocked.
int tty_fd = -1;
termios tty_saved;
// Fixed buffers, because a handler cannot allocate. copy_into cuts longer strings to 1024, 256 and
// 64 bytes.
char reset_bytes[1024], resume_bytes[256];
size_t reset_length = 0, resume_length = 0;

struct sigaction ending_previous[ending_count];
// Only the signals not ignored on entry get the handler, and only those have their action
// restored.
bool ending_caught[ending_count];
struct sigaction resume_previous;
struct sigaction suspend_previous; // curses' own
bool suspend_chained = false;
char suspend_bytes[64];
size_t suspend_length = 0;

// The signals a handler runs with blocked: none of them can interrupt it.
sigset_t handled_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : ending_signals)
        sigaddset(&set, signal);
    // SIGWINCH is blocked as well, so a resize cannot interrupt a handler that is writing.
    for (int signal : {SIGCONT, SIGTSTP, SIGWINCH})
        sigaddset(&set, signal);
    return set;
}

void write_all(const char *bytes, size_t length)
{
    while (length > 0) {
        ssize_t written = write(tty_fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        // Besides an interrupted write, any failure or a zero-byte write gives up rather than
        // looping on a terminal that is gone.
        if (written <= 0)
            return;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// Async-signal-safe only: write, tcsetattr, sigaction, raise.
void end_by_signal(int signal)
{
    write_all(reset_bytes, reset_length);
    tcsetattr(tty_fd, TCSANOW, &tty_saved);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // The signal being handled is blocked, so raise only leaves it pending. Unblocking it below
    // delivers it with the default action, and the process ends as that signal ends it.
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void resend_modes(int)
{
    // A handler can interrupt code that is about to read errno, so errno is put back after the
    // write.
    int saved_errno = errno;
    write_all(resume_bytes, resume_length);
    errno = saved_errno;
}

// Curses suspends the process in its own handler, and puts its handler
// back when the process resumes.
void write_then_suspend(int signal)
{
    int saved_errno = errno;
    write_all(suspend_bytes, suspend_length);
    errno = saved_errno;
    // Called directly, which works because suspend_chained admitted only a plain handler, never
    // SIG_DFL, SIG_IGN or an SA_SIGINFO one.
    suspend_previous.sa_handler(signal);
}

size_t copy_into(const std::string &text, char *buffer, size_t size)
{
    size_t length = std::min(text.size(), size);
    std::copy_n(text.data(), length, buffer);
    return length;
}

} // namespace

void catch_terminal_signals(int fd, const termios &saved)
{
    sigset_t handled = handled_signals(), before;
    sigprocmask(SIG_BLOCK, &handled, &before);
    tty_fd = fd;
    tty_saved = saved;
    struct sigaction action {};
    action.sa_mask = handled;
    action.sa_handler = end_by_signal;
    for (int i = 0; i < ending_count; ++i) {
        sigaction(ending_signals[i], nullptr, &ending_previous[i]);
        ending_caught[i] = ending_previous[i].sa_handler != SIG_IGN;
        if (ending_caught[i])
            sigaction(ending_signals[i], &action, nullptr);
    }
    action.sa_handler = resend_modes;
    // With SA_RESTART, a read interrupted by SIGCONT restarts instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &action, &resume_previous);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void set_signal_strings(const std::string &reset, const std::string &resume)
{
    sigset_t handled = handled_signals(), before;
    sigprocmask(SIG_BLOCK, &handled, &before);
    reset_length = copy_into(reset, reset_bytes, sizeof reset_bytes);
    resume_length = copy_into(resume, resume_bytes, sizeof resume_bytes);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void write_before_suspending(const std::string &bytes)
{
    sigset_t handled = handled_signals(), before;
    sigprocmask(SIG_BLOCK, &handled, &before);
    struct sigaction found;
    sigaction(SIGTSTP, nullptr, &found);
    // Curses may hand a later screen the handler it last saw, ours: the
    // one to chain to is still curses' own, kept from then.
    if (found.sa_handler != write_then_suspend)
        suspend_previous = found;
    void (*handler)(int) = suspend_previous.sa_handler;
    // When curses' handler cannot be chained, SIGTSTP is left alone and no suspend bytes are
    // written.
    suspend_chained = !(suspend_previous.sa_flags & SA_SIGINFO) && handler != SIG_DFL && handler != SIG_IGN;
    if (suspend_chained) {
        suspend_length = copy_into(bytes, suspend_bytes, sizeof suspend_bytes);
        struct sigaction action = suspend_previous;
        action.sa_handler = write_then_suspend;
        sigaction(SIGTSTP, &action, nullptr);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void release_terminal_signals()
{
    if (suspend_chained)
        sigaction(SIGTSTP, &suspend_previous, nullptr);
    suspend_chained = false;
    for (int i = 0; i < ending_count; ++i)
        if (ending_caught[i])
            sigaction(ending_signals[i], &ending_previous[i], nullptr);
    sigaction(SIGCONT, &resume_previous, nullptr);
    // Emptied so that a handler running late writes nothing.
    set_signal_strings("", "");
    tty_fd = -1;
}

} // namespace comdlg
