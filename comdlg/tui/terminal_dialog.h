// Runs the dialog on the controlling terminal.
#pragma once

#include "dialog.h"

#include <functional>
#include <string>

namespace comdlg {

enum class TerminalResult { chosen, cancelled, no_terminal };

// Opens the dialog once the terminal is set up (open_state is handed what a long
// read of a folder asks whether to stop: Esc) and runs it; state is the
// dialog as it ended. Draws on /dev/tty, never on standard input or output,
// and leaves the terminal as it found it, also when a signal ends the
// process meanwhile.
TerminalResult run_on_terminal(const std::function<DialogState(Interrupt)> &open_state, DialogState &state,
                               std::string &chosen);

} // namespace comdlg
