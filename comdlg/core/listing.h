// Reading one folder for the dialog's list.
#pragma once

#include "filter.h"

#include <string>
#include <string_view>
#include <vector>

namespace comdlg {

struct Entry {
    std::string name;
    bool folder = false;
};

struct Listing {
    std::vector<Entry> entries; // folders first, then files, each in natural order
    int error = 0;              // errno of a folder that could not be read; entries then empty
};

struct ListOptions {
    const Filter *filter = nullptr; // files it does not take are left out; none takes all
    bool show_hidden = false;       // names starting with '.'
};

// Natural, case-insensitive order: "file2" before "file10". Names equal but
// for case, or for leading zeros, fall back to their bytes.
bool natural_less(std::string_view a, std::string_view b);

// Lists a folder with the entry types readdir gives; only links and entries
// of unknown type are looked up, to tell folders from files.
Listing list_folder(const std::string &path, const ListOptions &options);

} // namespace comdlg
