/*
 * Keeps the help panel's scroll position: help_page works out the rows shown and the furthest
 * first line, and help_key scrolls within them or closes the panel.
 */
#include "terminal/browse/help_panel.h"

#include <algorithm>

namespace comdlg {

HelpPage help_page(size_t lines, int height)
{
    // One row is kept for the title; max keeps at least one row on a tiny screen. With 30 lines at
    // height 11: 10 rows, last_top 20.
    size_t rows = static_cast<size_t>(std::max(1, height - 1));
    return {rows, lines > rows ? lines - rows : 0};
}

void open_help(HelpPanel &help)
{
    help.open = true;
    help.top = 0;
}

void help_key(HelpPanel &help, const Event &event, size_t lines, int height)
{
    HelpPage page = help_page(lines, height);
    long last = static_cast<long>(page.last_top);
    Action action = event.action == Action::home ? Action::first : event.action == Action::end ? Action::last : event.action;
    bool scrolls = is_navigation(action) || action == Action::wheel_up || action == Action::wheel_down;
    // A panel that fits whole closes on any key.
    if (last == 0 || !scrolls) {
        help.open = false;
        return;
    }
    long delta = navigation_delta(action, static_cast<long>(page.rows), last);
    // From top 15, page_down with 10 rows clamps 25 down to 20.
    help.top = static_cast<size_t>(std::clamp(static_cast<long>(help.top) + delta, 0L, last));
}

} // namespace comdlg
