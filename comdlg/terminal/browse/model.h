// The terminal dialog's state and what each user action does to it. No terminal here:
// the screen turns keys into actions and draws the view of it that view.h hands out.
#pragma once

#include "terminal/browse/dialog_state.h"
#include "request/record.h"
#include "request/start.h"

#include <string>

namespace comdlg {

// How an event leaves the terminal dialog: still up, a file chosen, or cancelled.
enum class TerminalOutcome { stay, choose, cancel };

// What apply() returns: the outcome, and the file when one is chosen.
struct TerminalStep {
    TerminalOutcome outcome = TerminalOutcome::stay;
    std::string path; // choose: the file
};

// Starts on the start folder with the request's first pair, reading the
// listing with read (at once without one), which the state keeps for its
// later reads; a read given up leaves the list empty.
TerminalDialogState start_terminal_dialog(const Request &request, const Start &start, FolderReader read = {});

// The list is drawn as soon as its first screenful is in order; while this
// says there is more, the time before the next key is for an order_more
// event, which orders a step of the rest, then of the whole folder.
bool rows_left_to_order(const TerminalDialogState &state);

// What an event does to the dialog: the one way the state changes.
TerminalStep apply(TerminalDialogState &state, const Event &event);

} // namespace comdlg
