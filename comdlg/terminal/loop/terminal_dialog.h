// The terminal dialog: draws on the controlling terminal (/dev/tty), never
// on standard input or output, and leaves the terminal as it found it, also
// when a signal ends the process meanwhile. Without a terminal it is not
// available.
#pragma once

#include "dialogs.h"

namespace comdlg {

Answer terminal_dialog(const Request &request, const Start &start, bool forced);

} // namespace comdlg
