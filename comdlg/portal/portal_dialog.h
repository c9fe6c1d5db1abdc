// The desktop's own file-open dialog, through the FileChooser portal on the
// session bus. Without a display, a bus or a portal it is not available.
#pragma once

#include "dialogs.h"

namespace comdlg {

Answer portal_dialog(const Request &request, const Start &start);

} // namespace comdlg
