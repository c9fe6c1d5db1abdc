// Where each part of the dialog sits on a screen of a given size: the one
// place that knows its rows. The frame draws into them, clicks are read
// from them, and the model's page is their list.
#pragma once

#include "terminal/tunables.h"

namespace comdlg {

struct Geometry {
    bool too_small = false; // below min_width x min_height: only a notice
    int title_row = 0, folder_row = 1, rule_row = 2;
    int list_top = 3, list_rows = 1;
    int foot_row = 0; // below the list: how many entries it shows
    int name_row = 0, types_row = 0, buttons_row = 0, hint_row = 0;
    int field_column = 15, field_width = 0; // the boxes' '[' and their width with both brackets
    int open_column = 15, cancel_column = 25;
    static constexpr int open_width = 8, cancel_width = 10;
};

constexpr Geometry layout(int width, int height)
{
    Geometry geometry;
    if (width < min_width || height < min_height) {
        geometry.too_small = true;
        return geometry;
    }
    geometry.list_rows = height - 8;
    geometry.foot_row = geometry.list_top + geometry.list_rows;
    geometry.name_row = geometry.foot_row + 1;
    geometry.types_row = geometry.name_row + 1;
    geometry.buttons_row = geometry.types_row + 1;
    geometry.hint_row = geometry.buttons_row + 1;
    geometry.field_width = width - geometry.field_column - 1;
    return geometry;
}

} // namespace comdlg
