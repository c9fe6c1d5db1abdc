// Where a dialog starts: the folder it shows first and the home folder.
#pragma once

#include "request/record.h"

#include <string>

namespace comdlg {

struct Start {
    std::string folder; // absolute: lpstrInitialDir against the current folder, else the current folder
    std::string home;   // what "~" names; empty when nothing does
    std::string note;   // why the folder is "/" and not the current one, for the dialog to say; often empty
};

// From the request, HOME (else the account's home in the password
// database), and the current folder as the user reached it
// (PWD when it names the current folder, through links as shells keep it);
// "/" with a note when the current folder has no path (deleted).
Start start_of(const Request &request);

} // namespace comdlg
