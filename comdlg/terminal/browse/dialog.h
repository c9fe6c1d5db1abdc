// The dialog's state and what each user action does to it. No terminal here:
// the screen turns keys into actions and draws the state.
#pragma once

#include "event.h"
#include "filter.h"
#include "help_panel.h"
#include "list_view.h"
#include "listing.h"
#include "name_box.h"
#include "record.h"
#include "resolve.h"
#include "types.h"

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace comdlg {

// What a stat of a listed entry gave, for the rows on screen.
struct Details {
    bool known = false;
    long long size = 0;
    time_t modified = 0;
};

struct DialogState {
    std::string title = "Open";
    std::string folder;                 // shown: absolute, normalized, as browsed
    TypesList types;
    bool show_hidden = false;
    Listing listing;
    // Rows of the list: ".." first in every folder but "/", then the listing.
    ListView list;
    NameBox name;
    std::string completing;   // while set, the list shows only names that start with it
    Focus focus = Focus::name;
    bool types_open = false;  // the list of types, with its mark on a type_choice
    size_t types_mark = 0;
    HelpPanel help;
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

// The list's rows: whether row 0 is "..", how many rows, and the entry of a
// row that is not "..".
bool has_parent_row(const DialogState &state);
size_t row_count(const DialogState &state);
Entry row_entry(const DialogState &state, size_t row);

Step apply(DialogState &state, const Event &event);

} // namespace comdlg
