/*
 * Builds the byte strings that put the terminal's modes back and take them up again, from the
 * terminfo description in use. Each capability goes through tputs into a string instead of onto
 * the terminal. can_place_cursor loads a description only to test it, then frees it; reset_string
 * and resume_string read the one already loaded.
 */
#include "terminal_modes.h"

#include <curses.h>
#include <term.h>

namespace comdlg {

namespace {

bool valid(const char *capability)
{
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability.
    return capability && capability != reinterpret_cast<const char *>(-1);
}

// Target of collect, set only while output_of's tputs runs.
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
    return valid(tigetstr("kmous")) ? "\033[?1000l" : "";
}

std::string cursor_to_row(int row)
{
    const char *cup = tigetstr("cup");
    return valid(cup) ? output_of(tiparm(cup, row, 0)) : "";
}

} // namespace

bool can_place_cursor(int fd)
{
    int status = 0;
    if (setupterm(nullptr, fd, &status) != OK)
        return false;
    bool can = valid(tigetstr("cup"));
    del_curterm(cur_term);
    return can;
}

std::string reset_string(int rows)
{
    // cup counts rows from 0, so 24 rows puts the cursor on row 23 before the alternate screen is
    // left.
    return mouse_off() + cursor_to_row(rows - 1) + capability("sgr0") +
           capability("cnorm") + capability("rmkx") + capability("rmcup");
}

std::string resume_string()
{
    return capability("smkx");
}

} // namespace comdlg
