// The dialog's state as lines of text for a screen of a given size.
#pragma once

#include "dialog.h"

#include <string>
#include <vector>

namespace comdlg {

struct FrameLine {
    std::string text;              // UTF-8 without controls
    size_t reverse_from = 0, reverse_to = 0; // code points drawn in reverse video
};

struct Frame {
    std::vector<FrameLine> lines;
    int cursor_row = -1, cursor_column = -1; // -1: no cursor shown
};

constexpr int min_width = 40, min_height = 12;

// Rows the list gets on a screen of this height.
size_t list_rows_for(int height);

Frame render(const DialogState &state, int width, int height);

} // namespace comdlg
