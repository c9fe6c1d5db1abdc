// The desktop's dialog as the module shows it: pass after pass through the
// portal, until an answer.
#pragma once

#include "dialogs.h"

namespace comdlg {

// Shows the desktop's dialog through the portal (in the module).
Answer show_portal_dialog(const Request &request, const Start &start);

} // namespace comdlg
