// Where each part of the dialog sits on a screen of a given size.
#pragma once

#include "dialog.h"

namespace comdlg {

struct Geometry {
    bool too_small = false;       // below min_width x min_height: only a notice
    int list_top = 3, list_rows = 1;
    int foot_row = 0; // below the list: how many entries it shows
    int name_row = 0, types_row = 0, buttons_row = 0;
    int field_column = 15, field_width = 0; // the boxes' '[' and their width with both brackets
    int open_column = 15, cancel_column = 25;
    static constexpr int open_width = 8, cancel_width = 10;
};

Geometry layout(int width, int height);

// The screen as the dialog's keys see it, for a terminal of this size.
Screen screen_of(int width, int height, bool utf8 = true);

} // namespace comdlg
