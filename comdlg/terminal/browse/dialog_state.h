// The terminal dialog's state: its parts, as apply() in model.h changes
// them and the parts' own functions work on them.
#pragma once

#include "terminal/browse/event.h"
#include "terminal/browse/help_panel.h"
#include "terminal/browse/list_mark.h"
#include "terminal/browse/name_box.h"
#include "request/resolve.h"
#include "terminal/browse/shown_folder.h"
#include "terminal/browse/types.h"

#include <optional>
#include <string>

namespace comdlg {

// A read a step asked and no event has answered yet, and what its answer
// is for; keys wait meanwhile.
struct Reading {
    enum class For { start, open, pattern, up, complete, again, names, enter } purpose;
    std::string path;
    std::string carried; // start: the note; pattern: the typed pattern; up: the folder left
};

struct TerminalDialogState {
    std::string title = "Open";
    ShownFolder folder;
    TypesBox types;
    // Rows of the list: ".." first in every folder but "/", then the listing.
    ListMark list;
    NameBox name;
    Focus focus = Focus::name;
    HelpPanel help;
    std::string message; // shown until Enter or Esc
    TypedContext context;
    Screen screen;
    std::optional<Reading> reading;
};

} // namespace comdlg
