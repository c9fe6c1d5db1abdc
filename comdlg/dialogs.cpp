#include "dialogs.h"

#ifdef OPENPROBE_PORTAL
#include "portal/portal_dialog.h"
#endif
#ifdef OPENPROBE_TERMINAL
#include "terminal/loop/terminal_dialog.h"
#endif

#include "request/printable.h"

#include <cstring>

namespace comdlg {

namespace {

struct Named {
    const char *name;
    Dialog show;
};

// In the order they are tried: the desktop's own first, where there is one.
// A vector, as a build may have none.
const std::vector<Named> every_dialog = {
#ifdef OPENPROBE_PORTAL
    {"portal", portal_dialog},
#endif
#ifdef OPENPROBE_TERMINAL
    {"terminal", terminal_dialog},
#endif
};

// What OPENPROBE_DIALOG takes: "auto" and the name of every dialog here.
std::string accepted_values()
{
    std::string list = "auto";
    for (const Named &dialog : every_dialog)
        list += ", " + std::string(dialog.name);
    return list;
}

} // namespace

Dialogs dialogs_to_try(const char *choice)
{
    Dialogs dialogs;
    bool all = !choice || !*choice || std::strcmp(choice, "auto") == 0;
    for (const Named &dialog : every_dialog)
        if (all || std::strcmp(choice, dialog.name) == 0)
            dialogs.list.push_back(dialog.show);
    dialogs.forced = !all;
    if (dialogs.list.empty() && !all)
        dialogs.reason = "OPENPROBE_DIALOG '" + printable(choice) + "' names no dialog of this build (it takes: " +
                         accepted_values() + ")";
    else if (dialogs.list.empty())
        dialogs.reason = "this build has no file-open dialog";
    return dialogs;
}

} // namespace comdlg
