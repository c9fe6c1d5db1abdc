// The desktop's own file-open dialog, through the FileChooser portal on the
// session bus. Where there is no display or no portal it is not available.
#pragma once

#include "dialogs.h"

namespace comdlg {

Answer portal_dialog(const Request &request, const Start &start);

} // namespace comdlg
