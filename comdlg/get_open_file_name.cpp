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

#include <sys/stat.h>
#include <unistd.h>

namespace {

DWORD last_error;

// The current folder as the user reached it: PWD when it names the current
// folder (through links, as shells keep it), else the physical path.
std::string current_folder()
{
    const char *pwd = std::getenv("PWD");
    struct stat logical, here;
    if (pwd && pwd[0] == '/' && stat(pwd, &logical) == 0 && stat(".", &here) == 0 &&
        logical.st_dev == here.st_dev && logical.st_ino == here.st_ino)
        return comdlg::normalize(pwd);
    char path[4096];
    return getcwd(path, sizeof path) ? path : "/";
}

std::string start_folder(const comdlg::Request &request, const std::string &home)
{
    std::string cwd = current_folder();
    if (!request.initial_folder.empty())
        return comdlg::absolute_path(request.initial_folder, cwd, home);
    return cwd;
}

DWORD run_dialog(OPENFILENAMEA &ofn, BOOL &chosen)
{
    comdlg::CheckedRecord checked = comdlg::check_record(ofn);
    if (checked.error)
        return checked.error;
    const char *home_variable = std::getenv("HOME");
    std::string home = home_variable ? home_variable : "/";
    auto open = [&](comdlg::Interrupt interrupted) {
        return comdlg::open_dialog(checked.request, start_folder(checked.request, home), home, std::move(interrupted));
    };
    comdlg::DialogState state;
    std::string path;
    switch (comdlg::run_on_terminal(open, state, path)) {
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
