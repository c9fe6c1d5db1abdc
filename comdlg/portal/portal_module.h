// The desktop's dialog lives in a module of its own, loaded only where there
// is a display: linking sd-bus into the program would make every start of
// the terminal dialog load libsystemd and the libraries it needs.
#pragma once

#include "dialogs.h"

namespace comdlg {

// The module's one entry, looked up by name.
using PortalEntry = void (*)(const Request *request, const Start *start, Answer *answer);
constexpr char portal_entry[] = "openprobe_portal_dialog";

} // namespace comdlg

extern "C" void openprobe_portal_dialog(const comdlg::Request *request, const comdlg::Start *start,
                                        comdlg::Answer *answer);
