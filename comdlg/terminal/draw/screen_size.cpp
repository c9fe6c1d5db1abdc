/*
 * Turns a terminal's size into the Screen the dialog's keys see, with the list rows and too-small
 * flag from layout().
 */
#include "terminal/draw/screen_size.h"

#include "terminal/draw/frame.h"
#include "terminal/tunables.h"

#include <algorithm>

namespace comdlg {

Screen screen_of(int width, int height, bool utf8)
{
    Screen screen;
    screen.width = std::max(width, 0);
    screen.height = std::max(height, 0);
    screen.utf8 = utf8;
    Geometry geometry = layout(screen.width, screen.height);
    screen.list_rows = static_cast<size_t>(geometry.list_rows);
    screen.too_small = geometry.too_small;
    screen.details = screen.width >= details_width;
    // Too small, only a notice shows, so help_text() is not asked.
    screen.help_lines = screen.too_small ? 0 : help_text(static_cast<size_t>(screen.width)).size();
    return screen;
}

} // namespace comdlg
