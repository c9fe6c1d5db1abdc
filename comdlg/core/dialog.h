// The dialog's state and what each user action does to it. No terminal here:
// the screen turns keys into actions and draws the state.
#pragma once

#include "filter.h"
#include "listing.h"
#include "resolve.h"

#include <string>
#include <vector>

namespace comdlg {

enum class Focus { list, name, types, open, cancel };

enum class Action {
    up, down, page_up, page_down, first, last, // in the list or the types box
    left, right, home, end,                    // in the name box
    backspace, erase, clear_name, insert,      // in the name box
    next_part, previous_part,
    enter, escape, parent, toggle_hidden,
    click, double_click, wheel_up, wheel_down, // row: a list row on screen
};

struct Event {
    Action action;
    std::string text; // insert: the bytes typed
    size_t row = 0;   // click, double_click: the row below the list's top
};

struct DialogState {
    std::string title = "Open";
    std::string folder;
    std::vector<Filter> filters;
    size_t filter = 0;         // the pair shown
    Filter typed_filter;       // a pattern typed in the name box, while it rules
    bool typed_filter_on = false;
    Listing listing;
    size_t selected = 0, top = 0; // the list's cursor and its first row shown
    bool list_has_selection = false;
    std::string name;
    size_t cursor = 0; // a byte offset in name
    Focus focus = Focus::name;
    bool show_hidden = false;
    std::string message; // shown until Enter or Esc
    TypedContext context;
    size_t list_rows = 10; // rows the screen gives the list
};

enum class Outcome { stay, choose, cancel };

struct Step {
    Outcome outcome = Outcome::stay;
    std::string path; // choose: the file
};

// Starts on folder with the pair filter_index names, reading the listing.
DialogState open_dialog(const std::string &folder, std::vector<Filter> filters, size_t filter,
                        TypedContext context);

// The filter that rules the list now.
const Filter *current_filter(const DialogState &state);

Step apply(DialogState &state, const Event &event);

} // namespace comdlg
