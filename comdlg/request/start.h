// Where a dialog starts: the folder it shows first and the home folder.
#pragma once

#include "record.h"

#include <string>

namespace comdlg {

struct Start {
    std::string folder; // absolute: lpstrInitialDir against the current folder, else the current folder
    std::string home;   // what "~" names
};

// From the request, HOME, and the current folder as the user reached it
// (PWD when it names the current folder, through links as shells keep it).
Start start_of(const Request &request);

} // namespace comdlg
