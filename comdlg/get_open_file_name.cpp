// The POSIX entry points of the file-open dialog: checks the record as the
// platform does, runs the terminal dialog, fills the answer.
#include <windows.h>
#include <commdlg.h>

#include "answer.h"
#include "path.h"
#include "record.h"
#include "terminal_dialog.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

DWORD last_error;

std::string start_folder(const OPENFILENAMEA &ofn, const std::string &home)
{
    char here[4096];
    std::string cwd = getcwd(here, sizeof here) ? here : "/";
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir)
        return comdlg::absolute_path(ofn.lpstrInitialDir, cwd, home);
    return cwd;
}

DWORD run_dialog(OPENFILENAMEA &ofn, BOOL &chosen)
{
    if (DWORD error = comdlg::check_record(ofn))
        return error;
    std::vector<comdlg::Filter> filters = *comdlg::parse_filters(ofn.lpstrFilter);
    size_t filter = comdlg::initial_filter(ofn.nFilterIndex, filters.size());
    const char *home_variable = std::getenv("HOME");
    std::string home = home_variable ? home_variable : "/";
    comdlg::TypedContext context{"", home, "", ofn.lpstrDefExt ? ofn.lpstrDefExt : "", ofn.Flags};
    comdlg::DialogState state = comdlg::open_dialog(start_folder(ofn, home), std::move(filters), filter, context);
    if (ofn.lpstrTitle)
        state.title = ofn.lpstrTitle;

    std::string path;
    switch (comdlg::run_on_terminal(state, path)) {
    case comdlg::TerminalResult::no_terminal: return CDERR_INITIALIZATION;
    case comdlg::TerminalResult::cancelled: return 0;
    case comdlg::TerminalResult::chosen: break;
    }
    DWORD index = state.filters.empty() ? 0 : static_cast<DWORD>(state.filter + 1);
    DWORD error = comdlg::deliver_choice(ofn, path, index);
    chosen = error == 0;
    return error;
}

} // namespace

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn)
{
    BOOL chosen = FALSE;
    last_error = ofn ? run_dialog(*ofn, chosen) : CDERR_INITIALIZATION;
    return chosen;
}

DWORD WINAPI CommDlgExtendedError(void)
{
    return last_error;
}
