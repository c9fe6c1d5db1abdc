// The terminal dialog's state and what each user action does to it. No terminal here:
// the screen turns keys into actions and draws the view of it that view.h hands out.
#pragma once

#include "terminal/browse/dialog_state.h"
#include "terminal/browse/reads.h"
#include "request/record.h"
#include "request/start.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace comdlg {

// How an event leaves the terminal dialog: still up, a file chosen, or cancelled.
enum class TerminalOutcome { stay, choose, cancel };

// A row whose details (size, time) a step wants: a stat of path, answered
// with a details_seen event.
struct RowLook {
    uint32_t item;
    std::string path;
};

// What apply() returns: the outcome, the file when one is chosen, and the
// disk work the dialog asks while it stays. A read asked is answered by a
// folder_read event; until then the keys wait.
struct TerminalStep {
    TerminalOutcome outcome = TerminalOutcome::stay;
    std::string path; // choose: the file
    std::optional<FolderRead> read;
    std::vector<RowLook> look_at;
};

TerminalStep cancelling();
TerminalStep choosing(std::string path);

// Starts on the start folder with the request's first pair; the step asks
// the start folder's read. A read given up leaves the list empty.
TerminalStep start_terminal_dialog(TerminalDialogState &state, const Request &request, const Start &start);

// The list is drawn as soon as its first screenful is in order; while this
// says there is more, the time before the next key is for an order_more
// event, which orders a step of the rest, then of the whole folder.
bool rows_left_to_order(const TerminalDialogState &state);

// Whether the folder shown stays what the list shows while the read asked
// goes on: it is that folder read again (F5, a change the watch saw), so a
// frame need not wait for the answer.
bool shown_while_read(const TerminalDialogState &state);

// What an event does to the dialog: the one way the state changes.
TerminalStep apply(TerminalDialogState &state, const Event &event);

} // namespace comdlg
