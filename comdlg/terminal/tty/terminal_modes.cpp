/*
 * Turns the terminal description that curses has loaded into ready byte strings for the dialog's
 * setup, teardown and resume, and checks whether a TERM can place the cursor at all. Each
 * capability is tested by valid, which rejects both the null and the (char *)-1 that tigetstr
 * returns for an absent or non-string name, and is expanded by output_of, which runs tputs into a
 * string rather than to the terminal. Apart from why_no_cursor, which loads and frees its own
 * description, every function reads the current terminal, so curses must have set one up first.
 */
#include "terminal/tty/terminal_modes.h"

#include "request/printable.h"

#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <term.h>

namespace comdlg {

const char sgr_mouse_on[] = "\033[?1006h", sgr_mouse_off[] = "\033[?1006l";
const char bracketed_paste_on[] = "\033[?2004h", bracketed_paste_off[] = "\033[?2004l";

namespace {

bool valid(const char *capability)
{
    return capability && capability != reinterpret_cast<const char *>(-1);
}

// Where collect appends while output_of runs: the tputs callback takes no context argument, so the
// target string is passed through this global and reset to null afterwards.
std::string *collected;

int collect(int c)
{
    collected->push_back(static_cast<char>(c));
    return c;
}

// A string's bytes with its padding done; "" for one the description lacks.
std::string output_of(const char *capability)
{
    std::string bytes;
    if (valid(capability)) {
        collected = &bytes;
        // An affected-line count of 1 makes tputs compute padding for a single line.
        tputs(capability, 1, collect);
        collected = nullptr;
    }
    return bytes;
}

std::string capability(const char *name) { return output_of(tigetstr(name)); }

std::string mouse_off()
{
    const char *xm = tigetstr("XM");
    if (valid(xm))
        return output_of(tiparm(xm, 0));
    // Without XM, a description that has kmous gets a fixed turn-off sequence; one with neither
    // gets nothing.
    return valid(tigetstr("kmous")) ? "\033[?1000l" : "";
}

bool has_alternate_screen()
{
    const char *smcup = tigetstr("smcup");
    // An empty smcup counts as no alternate screen.
    return valid(smcup) && *smcup;
}

std::string cursor_to_row(int row)
{
    const char *cup = tigetstr("cup");
    // The row is zero-based and the column is 0. reset_string passes rows - 1, so on 24 rows the
    // cursor goes to row 23, the last.
    return valid(cup) ? output_of(tiparm(cup, row, 0)) : "";
}

} // namespace

std::string why_no_cursor(int fd)
{
    const char *term = std::getenv("TERM");
    if (!term)
        return "no terminal: TERM is not set";
    if (!*term)
        return "no terminal: TERM is empty";
    std::string named = "TERM '" + printable(term) + "'";
    int status = 0;
    // The status tells the failures apart: 0 means the TERM is unknown, a negative value means
    // there is no database, and anything else means a terminal that loaded but cannot be used.
    if (setupterm(nullptr, fd, &status) != OK) {
        if (status == 0)
            return "no terminal: " + named + " is not in the terminal database";
        if (status < 0)
            return "no terminal: the terminal database cannot be found";
        return "no terminal: " + named + " cannot place the cursor";
    }
    bool can = valid(tigetstr("cup"));
    // The description is loaded only for this check and is freed before returning, whatever the
    // answer.
    del_curterm(cur_term);
    return can ? "" : "no terminal: " + named + " cannot place the cursor";
}

bool needs_sgr_mouse_request()
{
    const char *kmous = tigetstr("kmous"), *xm = tigetstr("XM");
    // Only a kmous exactly equal to this prefix counts as the X10 mouse; a longer or different
    // value does not.
    bool x10 = valid(kmous) && std::strcmp(kmous, "\033[M") == 0;
    // An XM that mentions 1006, the mode number in sgr_mouse_on, already switches to SGR, so no
    // extra request is needed.
    return x10 && !(valid(xm) && std::strstr(xm, "1006"));
}

std::string make_room_string(int rows)
{
    return has_alternate_screen() ? "" : std::string(static_cast<size_t>(rows), '\n');
}

std::string leave_blank_string()
{
    return has_alternate_screen() ? "" : capability("clear");
}

std::string blank_alternate_string()
{
    return has_alternate_screen() ? capability("clear") : "";
}

std::string reset_string(int rows, bool sgr_requested)
{
    // The order matters: the alternate screen is blanked and the cursor moved while it is still
    // shown, and rmcup comes last to leave it. sgr_mouse_off is sent only when the caller sent
    // sgr_mouse_on.
    return mouse_off() + (sgr_requested ? sgr_mouse_off : "") + bracketed_paste_off + blank_alternate_string() +
           cursor_to_row(rows - 1) + capability("sgr0") + capability("cnorm") + capability("rmkx") +
           capability("rmcup");
}

std::string resume_string(bool sgr_requested)
{
    return capability("smkx") + (sgr_requested ? sgr_mouse_on : "") + bracketed_paste_on;
}

} // namespace comdlg
