#include "dialogs.h"

#ifdef OPENPROBE_TERMINAL
#include "terminal_dialog.h"
#endif

namespace comdlg {

const std::vector<Dialog> &dialogs()
{
    static const std::vector<Dialog> list = {
#ifdef OPENPROBE_TERMINAL
        terminal_dialog,
#endif
    };
    return list;
}

} // namespace comdlg
