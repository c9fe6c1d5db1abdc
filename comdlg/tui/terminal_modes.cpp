#include "terminal_modes.h"

#include <curses.h>
#include <term.h>

namespace comdlg {

namespace {

bool valid(const char *capability)
{
    return capability && capability != reinterpret_cast<const char *>(-1);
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

} // namespace comdlg
