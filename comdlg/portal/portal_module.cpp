/*
 * Exports the module's C entry, which shows the portal dialog and writes its Answer.
 */
#include "portal/portal_module.h"

#include "portal/show_portal_dialog.h"

extern "C" __attribute__((visibility("default"))) void
openprobe_portal_dialog(const comdlg::Request *request, const comdlg::Start *start, comdlg::Answer *answer)
{
    *answer = comdlg::show_portal_dialog(*request, *start);
}
