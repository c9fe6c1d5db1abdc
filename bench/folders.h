// The folders measured, built once per run under one temporary folder and
// removed at exit. Each big folder is "entries" inside a small parent, so
// that entering and leaving it can be measured too.
#pragma once

#include <string>

struct TestFolder {
    std::string label;   // as the table names it
    std::string parent;  // a small folder: "entries" and three files
    std::string entries; // the folder of count entries
    size_t count = 0;
    size_t name_bytes = 0; // the names' own bytes, all entries together
};

// count entries: a quarter *.ext (half of those *.EXT), a quarter *.txt, the
// rest *.log and *.dat, and eight or nine folders among the *.dat.
TestFolder plain_folder(size_t count);
// One symbolic link per entry of target, named as its target.
TestFolder link_folder(const TestFolder &target);
