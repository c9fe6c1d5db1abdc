// The dialog's view as lines of text for its screen, and where its parts are.
#pragma once

#include "terminal/browse/view.h"
#include "terminal/geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace comdlg {

struct FrameLine {
    std::string text; // printable UTF-8 (ASCII on an ASCII screen), at most the screen's width in cells
    size_t reverse_from = 0, reverse_to = 0; // bytes of text drawn in reverse video
};

struct Frame {
    std::vector<FrameLine> lines; // one a screen row
    int cursor_row = -1, cursor_column = -1; // in cells; -1: no cursor shown
    Geometry geometry;
    int types_list_top = -1; // the open list of filters: its first row and how many
    int types_list_rows = 0;
    bool help = false;       // the panel of keys covers the dialog
    std::vector<size_t> name_offsets; // cell by cell of the name box: the byte of the name a click there puts the cursor at
};

Frame render(const DialogView &view);

// The help panel's lines below its title on a screen this wide: a key's
// words wrap under the words of the line above.
std::vector<std::string> help_text(size_t width);

// What a click on a screen cell means, given the frame it was made on.
std::optional<Event> click_at(const Frame &frame, int row, int column, bool twice);

} // namespace comdlg
