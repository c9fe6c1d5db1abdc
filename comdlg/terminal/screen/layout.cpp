/*
 * Places the dialog's rows on a screen: layout() stacks the foot, name, types and buttons rows
 * under the list, and screen_of() turns that into the Screen the keys see.
 */
#include "layout.h"

#include "frame.h"
#include "tunables.h"

#include <algorithm>

namespace comdlg {

Geometry layout(int width, int height)
{
    Geometry geometry;
    if (width < min_width || height < min_height) {
        geometry.too_small = true;
        return geometry;
    }
    // Eight rows are not the list's: on 24 rows the list has 16, foot 19, name 20, types 21,
    // buttons 22.
    geometry.list_rows = height - 8;
    geometry.foot_row = geometry.list_top + geometry.list_rows;
    geometry.name_row = geometry.foot_row + 1;
    geometry.types_row = geometry.name_row + 1;
    geometry.buttons_row = geometry.types_row + 1;
    geometry.field_width = width - geometry.field_column - 1;
    return geometry;
}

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
    screen.help_lines = screen.too_small ? 0 : help_text(static_cast<size_t>(screen.width)).size();
    return screen;
}

} // namespace comdlg
