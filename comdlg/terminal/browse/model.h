// The terminal dialog's state and what each user action does to it. No terminal here:
// the screen turns keys into actions and draws the view of it that view.h hands out.
#pragma once

#include "terminal/browse/event.h"
#include "terminal/browse/help_panel.h"
#include "terminal/browse/list_view.h"
#include "terminal/browse/name_box.h"
#include "request/record.h"
#include "request/resolve.h"
#include "terminal/browse/shown_folder.h"
#include "terminal/browse/types.h"

#include <string>

namespace comdlg {

struct TerminalDialogState {
    std::string title = "Open";
    ShownFolder folder;
    TypesList types;
    // Rows of the list: ".." first in every folder but "/", then the listing.
    ListView list;
    NameBox name;
    Focus focus = Focus::name;
    HelpPanel help;
    std::string message; // shown until Enter or Esc
    TypedContext context;
    Screen screen;
};

// How an event leaves the terminal dialog: still up, a file chosen, or cancelled.
enum class TerminalOutcome { stay, choose, cancel };

// What apply() returns: the outcome, and the file when one is chosen.
struct TerminalStep {
    TerminalOutcome outcome = TerminalOutcome::stay;
    std::string path; // choose: the file
};

// Starts on folder with the request's first pair, reading the listing; a
// read that stop stops leaves the list empty. The state keeps stop for its
// later reads.
TerminalDialogState start_terminal_dialog(const Request &request, const std::string &folder,
                                          const std::string &home, StopToken stop = {});

// The list is drawn as soon as its first screenful is in order; a screen
// that has time before the next key orders the rest a step at a time, while
// this says there is more.
bool order_more_rows(TerminalDialogState &state);

// What an event does to the dialog: the one way the state changes.
TerminalStep apply(TerminalDialogState &state, const Event &event);

} // namespace comdlg
