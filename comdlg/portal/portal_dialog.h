// The desktop's own file-open dialog, through the FileChooser portal on the
// session bus. Without a display, a bus or a portal it is not available, nor
// in an ssh session unless forced.
#pragma once

#include "dialogs.h"

namespace comdlg {

Answer portal_dialog(const Request &request, const Start &start, bool forced);

} // namespace comdlg
