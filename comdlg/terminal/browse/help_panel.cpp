#include "terminal/browse/help_panel.h"

#include "terminal/tunables.h"

#include <algorithm>

namespace comdlg {

HelpPage help_page(size_t lines, int height)
{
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
    long page_rows = static_cast<long>(page.rows), last = static_cast<long>(page.last_top), delta = 0;
    if (last == 0) {
        help.open = false;
        return;
    }
    switch (event.action) {
    case Action::up: delta = -1; break;
    case Action::down: delta = 1; break;
    case Action::wheel_up: delta = -wheel_step; break;
    case Action::wheel_down: delta = wheel_step; break;
    case Action::page_up: delta = -page_rows; break;
    case Action::page_down: delta = page_rows; break;
    case Action::home:
    case Action::first: delta = -last; break;
    case Action::end:
    case Action::last: delta = last; break;
    default: help.open = false; return;
    }
    help.top = static_cast<size_t>(std::clamp(static_cast<long>(help.top) + delta, 0L, last));
}

} // namespace comdlg
