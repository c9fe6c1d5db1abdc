// What the user does, as the dialog's model takes it: an action and what it
// carries. The screen side makes events from keys and clicks.
#pragma once

#include "terminal/browse/folder.h"
#include "terminal/geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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
    order_more,                                // no key yet: a step of ordering the rest of a long list
    click, double_click,                       // row: a list row on screen
    press,                                     // part: a click on the name box, a button or the types box
    choose_type,                               // row: a type in the open list of types
    wheel_up, wheel_down,
    paste,                                     // text: what the terminal pasted, line breaks and all
    folder_read,                               // answer: a read a step asked, done
    details_seen,                              // details: what the rows a step named hold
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
    size_t list_rows = static_cast<size_t>(layout(width, height).list_rows); // the rows the list shows: a page
    bool too_small = layout(width, height).too_small; // only a notice is drawn, and keys but Esc do nothing
    bool details = false;        // sizes and dates are shown for the rows on screen
    size_t help_lines = 0;       // the help panel's lines below its title, to scroll through
};

struct FolderAnswer;

struct Event {
    Action action = Action::none;
    std::string text;          // insert: the bytes typed; paste: the bytes pasted
    size_t row = 0;            // click, double_click: the row below the list's top; choose_type: the type
    long time_ms = 0;          // insert: when, for typing to jump in the list
    Focus part = Focus::name;  // press
    size_t offset = SIZE_MAX;  // press on the name box: the byte of the name the cursor goes to (past it: its end)
    Screen screen;             // resize
    std::vector<std::string> names; // folder_changed
    std::shared_ptr<FolderAnswer> answer; // folder_read
    std::vector<std::pair<uint32_t, Details>> details; // details_seen: by item of the folder shown
};

// Whether an action moves a mark: up, down, a page, to the first or the last.
bool is_navigation(Action action);

// How far a navigation key (or a step of the wheel) moves a mark, with
// page rows to a page and all more than there are rows.
long navigation_delta(Action action, long page, long all);

// Events by what they carry.
Event key(Action action);
Event typed(std::string text, long time_ms = 0);
Event pasted(std::string text);
Event on_row(Action action, size_t row);
Event pressed(Focus part);
Event resized(const Screen &screen);
Event changed_on_disk(std::vector<std::string> names = {});
Event folder_read(FolderAnswer answer);
Event details_seen(std::vector<std::pair<uint32_t, Details>> details);

} // namespace comdlg
