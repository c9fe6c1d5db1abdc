// What the screen draws of the terminal dialog, and no more: the model
// hands it out, the frame turns it into lines. A view points into the state
// it was made of and is good only while that state is left as it was.
#pragma once

#include "terminal/browse/event.h"
#include "terminal/browse/listing.h"
#include "terminal/browse/shown_folder.h"
#include "request/filter.h"

#include <optional>
#include <string_view>
#include <vector>

namespace comdlg {

struct TerminalDialogState;

// A row of the list on screen.
struct ViewRow {
    bool parent = false;             // ".."; else entry
    Entry entry;
    std::optional<Details> details;  // its size and time, once looked up
    bool marked = false;
};

struct DialogView {
    Screen screen;
    std::string_view title;
    std::string_view folder;        // the path after "Look in:"
    std::vector<ViewRow> rows;      // the list's rows on screen, from its first shown
    bool nothing_here = false;      // the folder shows no rows at all
    bool mark_on_screen = false;    // the list's mark is on a row of the screen
    size_t listed = 0, read = 0;    // the foot's counts: entries listed, of those read
    std::string_view completing;    // while set, the foot tells it in place of the filter
    const Filter *filter = nullptr; // the filter in force; none: all files
    std::string_view name;          // the name box
    size_t name_cursor = 0;         // a byte of name
    bool name_selected = false;     // the mark put the name there
    bool name_climbed = false;      // going up put it there: Backspace goes up again
    bool types_open = false;        // the list of types, with type_mark on one of type_choices
    std::vector<std::string_view> type_choices;
    size_t type_mark = 0;
    Focus focus = Focus::name;
    std::string_view message;       // none when empty
    bool help = false;              // the help panel, from its line help_top
    size_t help_top = 0;
    // A read that takes long: the foot tells the folder and the names read
    // so far in place of the counts.
    std::string_view reading;       // the folder being read; none when empty
    std::optional<size_t> names_read; // set by the loop once the read has taken long
};

DialogView view_of(const TerminalDialogState &state);

} // namespace comdlg
