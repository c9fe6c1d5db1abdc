// The POSIX entry points of the file-open dialog: checks the record as the
// platform does, tries the dialogs in their order, fills the answer.
#include <windows.h>
#include <commdlg.h>

#include "request/answer.h"
#include "dialogs.h"
#include "request/record.h"
#include "request/start.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

DWORD last_error; // what CommDlgExtendedError() gives: the last call's code, 0 after a choice or a cancel

// Under openprobe's own name, as its own lines are, whatever a copy is called.
void say_why(const std::string &reason)
{
    std::fprintf(stderr, "openprobe: %s\n", reason.c_str());
}

DWORD run_dialogs(OPENFILENAMEA &ofn, BOOL &chosen)
{
    comdlg::CheckedRecord checked = comdlg::check_record(ofn);
    if (checked.error)
        return checked.error;
    comdlg::Start start = comdlg::start_of(checked.request);
    comdlg::Dialogs dialogs = comdlg::dialogs_to_try(std::getenv("OPENPROBE_DIALOG"));
    std::vector<std::string> reasons;
    if (dialogs.list.empty())
        reasons.push_back(dialogs.reason);
    for (comdlg::Dialog dialog : dialogs.list) {
        comdlg::Answer answer = dialog(checked.request, start, dialogs.forced);
        switch (answer.kind) {
        case comdlg::Answer::unavailable: reasons.push_back(answer.reason); continue; // each one tried says why
        case comdlg::Answer::cancelled: return 0;
        case comdlg::Answer::failed: say_why(answer.reason); return answer.error;
        case comdlg::Answer::chosen: break;
        }
        DWORD index = checked.request.filters.empty() ? 0 : static_cast<DWORD>(answer.filter + 1);
        DWORD error = comdlg::deliver_choice(ofn, answer.path, index);
        chosen = error == 0;
        return error;
    }
    for (const std::string &reason : reasons)
        say_why(reason);
    return CDERR_INITIALIZATION;
}

} // namespace

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn)
{
    BOOL chosen = FALSE;
    last_error = ofn ? run_dialogs(*ofn, chosen) : CDERR_INITIALIZATION;
    return chosen;
}

DWORD WINAPI CommDlgExtendedError(void)
{
    return last_error;
}
