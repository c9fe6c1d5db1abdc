// The dialog's state and what each user action does to it. No terminal here:
// the screen turns keys into actions and draws the state.
#pragma once

#include "filter.h"
#include "listing.h"
#include "record.h"
#include "resolve.h"

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace comdlg {

enum class Focus { list, name, types, open, cancel };

enum class Action {
    none,                                      // does nothing: what a default-made event is
    up, down, page_up, page_down, first, last, // in the list, the types box or its list
    left, right, home, end,                    // in the name box
    backspace, erase, clear_name, insert,      // in the name box; insert in the list jumps
    complete,                                  // the name box's text, as far as the folder allows
    next_part, previous_part,
    enter, escape, parent, toggle_hidden, help,
    redraw,                                    // the screen draws itself again; the state stays
    open_types,                                // the list of filters under "Files of type"
    refresh,                                   // read the folder shown again
    folder_changed,                            // names: what changed on disk; none: read it again if its time moved
    click, double_click,                       // row: a list row on screen
    press,                                     // part: a click on the name box, a button or the types box
    choose_type,                               // row: a type in the open list of types
    wheel_up, wheel_down,
    resize,                                    // screen: the screen's new size
};

// Every focus, in Tab's order.
constexpr Focus focus_order[] = {Focus::list, Focus::name, Focus::types, Focus::open, Focus::cancel};

// How many actions there are: resize stays the last.
constexpr int action_count = static_cast<int>(Action::resize) + 1;

// The screen as the dialog's keys see it; the screen side works it out from
// the terminal's size.
struct Screen {
    int width = 80, height = 24; // in cells
    bool utf8 = true;            // false: only ASCII may be drawn
    size_t list_rows = 16;       // the rows the list shows: a page (16 on 80x24)
    bool too_small = false;      // only a notice is drawn, and keys but Esc do nothing
    bool details = false;        // sizes and dates are shown for the rows on screen
    size_t help_lines = 0;       // the help panel's lines below its title, to scroll through
};

struct Event {
    Action action = Action::none;
    std::string text;          // insert: the bytes typed
    size_t row = 0;            // click, double_click: the row below the list's top; choose_type: the type
    long time_ms = 0;          // insert: when, for typing to jump in the list
    Focus part = Focus::name;  // press
    size_t offset = SIZE_MAX;  // press on the name box: the byte of the name the cursor goes to (past it: its end)
    Screen screen;             // resize
    std::vector<std::string> names; // folder_changed
};

// Events by what they carry.
Event key(Action action);
Event typed(std::string text, long time_ms = 0);
Event on_row(Action action, size_t row);
Event pressed(Focus part);
Event resized(const Screen &screen);
Event changed_on_disk(std::vector<std::string> names = {});

// What a stat of a listed entry gave, for the rows on screen.
struct Details {
    bool known = false;
    long long size = 0;
    time_t modified = 0;
};

struct DialogState {
    std::string title = "Open";
    std::string folder;                 // shown: absolute, normalized, as browsed
    std::vector<Filter> filters;
    size_t filter = 0;                  // the pair shown
    std::optional<Filter> typed_filter; // a pattern typed in the name box, while it rules
    bool show_hidden = false;
    Listing listing;
    // Rows of the list: ".." first in every folder but "/", then the listing.
    size_t selected = 0, top = 0; // the mark's row and the first row shown
    bool list_has_selection = false;
    std::string name;
    size_t cursor = 0;        // a byte offset in name, on a character's start
    bool name_edited = false; // Enter takes the box's text, not the marked entry
    bool name_selected = false; // the mark put the text there: the first character typed replaces it
    std::string completing;   // while set, the list shows only names that start with it
    std::string jump;         // typed in the list to move the mark, and when last
    long jump_ms = 0;
    Focus focus = Focus::name;
    bool types_open = false;  // the list of types, with its mark on a type_choice
    size_t types_mark = 0;
    bool help_shown = false;
    size_t help_top = 0; // the panel's first line shown
    std::string message; // shown until Enter or Esc
    TypedContext context;
    Screen screen;
    Interrupt interrupted; // asked between batches of a long read
    std::map<uint32_t, Details> details; // by item of the folder shown, for rows that were on screen
    struct {
        std::string path;
        std::shared_ptr<const Folder> folder;
    } left; // the folder shown before, kept to go back to it unread
};

enum class Outcome { stay, choose, cancel };

struct Step {
    Outcome outcome = Outcome::stay;
    std::string path; // choose: the file
};

// Starts on folder with the request's first pair, reading the listing; a
// read that interrupted breaks leaves the list empty.
DialogState open_dialog(const Request &request, const std::string &folder, const std::string &home,
                        Interrupt interrupted = {});

// The list is drawn as soon as its first screenful is in order; a screen
// that has time before the next key orders the rest a step at a time, while
// this says there is more.
bool do_some_work(DialogState &state);

// The filter that rules the list now.
const Filter *current_filter(const DialogState &state);

// The types the list of types offers: the typed pattern first while it
// rules, then the request's pairs; and the one in force.
size_t type_count(const DialogState &state);
const Filter &type_choice(const DialogState &state, size_t choice);
size_t type_in_force(const DialogState &state);

// The list's rows: whether row 0 is "..", how many rows, and the entry of a
// row that is not "..".
bool has_parent_row(const DialogState &state);
size_t row_count(const DialogState &state);
Entry row_entry(const DialogState &state, size_t row);

Step apply(DialogState &state, const Event &event);

} // namespace comdlg
