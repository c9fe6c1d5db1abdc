// Runs the dialog on the controlling terminal.
#pragma once

#include "dialog.h"

#include <string>

namespace comdlg {

enum class TerminalResult { chosen, cancelled, no_terminal };

// Draws on /dev/tty, never on standard input or output, and leaves the
// terminal as it found it, also when a signal ends the process meanwhile.
TerminalResult run_on_terminal(DialogState &state, std::string &chosen);

} // namespace comdlg
