// Where a dialog starts: the folder it shows first and the home folder.
#pragma once

#include "request/record.h"

#include <string>

namespace comdlg {

struct Start {
    std::string folder; // absolute: lpstrInitialDir against the current folder, else the current folder
    std::string home;   // what "~" names; empty when nothing does
    std::string note;   // why the folder is not the current one, which is gone, for the dialog to say; often empty
};

// From the request, HOME (else the account's home in the password
// database), and the current folder as the user reached it
// (PWD when it names the current folder, through links as shells keep it).
// A current folder deleted since: the nearest folder above it that is
// still there, with a note that names the one gone.
Start start_of(const Request &request);

} // namespace comdlg
