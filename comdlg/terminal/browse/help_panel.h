// The help panel: every key, over the whole dialog, scrolled when taller
// than the screen.
#pragma once

#include "terminal/browse/event.h"

#include <cstddef>

namespace comdlg {

struct HelpPanel {
    bool open = false;
    size_t top = 0; // the panel's first line shown
};

// How the panel's lines page on a screen of a height: the lines shown
// below its title, and the last first line, from which the end shows.
struct HelpPage {
    size_t rows;
    size_t last_top;
};
HelpPage help_page(size_t lines, int height);

// Shows the panel from its first line.
void open_help(HelpPanel &help);

// A key while the panel is shown: arrows, pages and the wheel scroll a
// panel of lines taller than the screen, any other key closes it.
void help_key(HelpPanel &help, const Event &event, size_t lines, int height);

} // namespace comdlg
