// The one interface between the entry point and a dialog, and the dialogs
// this build has, in the order they are tried.
#pragma once

#include "request/record.h"
#include "request/start.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace comdlg {

// What a dialog hands back. No dialog's own state crosses here.
struct Answer {
    enum Kind { chosen, cancelled, unavailable, failed };
    Kind kind = unavailable; // unavailable: not here (no terminal, say); the next dialog is tried
    std::string path;        // chosen: the full path
    size_t filter = 0;       // chosen: the 0-based pair in force
    DWORD error = 0;         // failed: its CDERR_* or FNERR_* code
    std::string reason;      // failed, unavailable: one sentence saying why, for standard error
};

// Each answer with what it carries.
inline Answer chosen(std::string path, size_t filter)
{
    Answer answer;
    answer.kind = Answer::chosen;
    answer.path = std::move(path);
    answer.filter = filter;
    return answer;
}

inline Answer cancelled()
{
    Answer answer;
    answer.kind = Answer::cancelled;
    return answer;
}

inline Answer unavailable(std::string reason)
{
    Answer answer;
    answer.kind = Answer::unavailable;
    answer.reason = std::move(reason);
    return answer;
}

inline Answer failed(DWORD error, std::string reason)
{
    Answer answer;
    answer.kind = Answer::failed;
    answer.error = error;
    answer.reason = std::move(reason);
    return answer;
}

// Shows a dialog for a checked request and returns once the user is done.
// Forced: the user asked for this dialog alone, so it shows where it can
// even where it would rather leave the place to the next one.
using Dialog = Answer (*)(const Request &request, const Start &start, bool forced);

struct Dialogs {
    std::vector<Dialog> list; // in the order they are tried
    bool forced = false;      // the list is the one dialog the user named
    std::string reason;       // when empty: why, for standard error
};

// Every dialog of this build, or only the one choice names ("portal",
// "terminal"; none or "auto": every one).
Dialogs dialogs_to_try(const char *choice);

} // namespace comdlg
