// The dialog's state and what each user action does to it. No terminal here:
// the screen turns keys into actions and draws the state.
#pragma once

#include "filter.h"
#include "listing.h"
#include "record.h"
#include "resolve.h"

#include <optional>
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
    resize,                                    // width, height: the screen's new size
};

struct Event {
    Action action;
    std::string text;         // insert: the bytes typed
    size_t row = 0;           // click, double_click: the row below the list's top
    int width = 0, height = 0; // resize
};

// The screen the dialog is drawn on.
struct Screen {
    int width = 80, height = 24;
    bool utf8 = true; // false: only ASCII may be drawn
};

struct DialogState {
    std::string title = "Open";
    std::string folder;                 // shown: absolute, normalized, as browsed
    std::vector<Filter> filters;
    size_t filter = 0;                  // the pair shown
    std::optional<Filter> typed_filter; // a pattern typed in the name box, while it rules
    bool show_hidden = false;
    Listing listing;
    size_t selected = 0, top = 0; // the list's mark and its first row shown
    bool list_has_selection = false;
    std::string name;
    size_t cursor = 0;        // a byte offset in name, on a character's start
    bool name_edited = false; // Enter takes the box's text, not the marked entry
    Focus focus = Focus::name;
    std::string message; // shown until Enter or Esc
    TypedContext context;
    Screen screen;
    Interrupt interrupted; // asked between batches of a long read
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

// The list is drawn as soon as its first screenful is in order; this puts
// the rest in order, for a screen that has time before the next key.
void finish_work(DialogState &state);

// The filter that rules the list now.
const Filter *current_filter(const DialogState &state);

Step apply(DialogState &state, const Event &event);

} // namespace comdlg
