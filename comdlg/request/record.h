// Whether the dialog can honour a request record at all, and what it asks.
#pragma once

#include "request/filter.h"

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

namespace comdlg {

// What a record asks of the dialog, read once.
struct Request {
    std::vector<Filter> filters;
    size_t filter = 0;              // the 0-based pair nFilterIndex names
    std::string title = "Open";     // lpstrTitle when given
    std::string initial_folder;     // lpstrInitialDir; may be empty
    std::string default_extension;  // lpstrDefExt; may be empty
    DWORD flags = 0;
};

struct CheckedRecord {
    DWORD error = 0; // the extended error to report; Request is then empty
    Request request;
};

CheckedRecord check_record(const OPENFILENAMEA &ofn);

} // namespace comdlg
