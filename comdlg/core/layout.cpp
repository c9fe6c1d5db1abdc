/*
 * Places the dialog's rows on a screen. The list takes all but eight rows, and the foot, name,
 * types, buttons and help rows follow it one below the other.
 */
#include "layout.h"

namespace comdlg {

Geometry layout(int width, int height)
{
    Geometry geometry;
    // Below the minimum size only too_small is set and every other field keeps its default. At
    // height 12, list_rows is 4.
    if (width < min_width || height < min_height) {
        geometry.too_small = true;
        return geometry;
    }
    geometry.list_rows = height - 8;
    geometry.foot_row = geometry.list_top + geometry.list_rows;
    geometry.name_row = geometry.foot_row + 1;
    geometry.types_row = geometry.name_row + 1;
    geometry.buttons_row = geometry.types_row + 1;
    geometry.help_row = geometry.buttons_row + 1;
    geometry.field_width = width - geometry.field_column - 1;
    return geometry;
}

} // namespace comdlg
