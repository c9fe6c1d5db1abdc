// The folder shown: its path, its listing as the list shows it, and what
// was looked up of the rows on screen.
#pragma once

#include "request/filter.h"
#include "terminal/browse/listing.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace comdlg {

struct ShownFolder {
    std::string path; // absolute, normalized, as browsed
    Listing listing;
    // Every entry of the folder, put in order in steps once the listing is:
    // then a filter switch takes its first rows from in_order at once.
    struct {
        Listing ordering;
        std::shared_ptr<const Folder> of;
        std::shared_ptr<const std::vector<uint32_t>> in_order;
    } whole;
    bool show_hidden = false;
    std::string completing; // while set, the list shows only names that start with it
    std::map<uint32_t, Details> details; // by item of the folder, for rows that were on screen
    struct {
        std::string path;
        std::shared_ptr<const Folder> folder;
    } left; // the folder shown before, kept to go back to it unread
};

// A row of the list: ".." first in every folder but "/", then the entries
// of the listing.
struct FolderRow {
    bool parent = false; // "..", whose entry names the folder above
    Entry entry;
    uint32_t item = 0; // an entry's item of the folder
};

// The list's rows: how many, row i (below row_count), and how many from
// the first are in order to be drawn.
size_t row_count(const ShownFolder &folder);
FolderRow row_at(const ShownFolder &folder, size_t row);
size_t rows_in_order(const ShownFolder &folder);

// The path of an entry of the folder shown.
std::string path_in(const ShownFolder &folder, std::string_view name);

// What the listing takes of a folder under a filter.
ListOptions list_options(const ShownFolder &folder, const Filter *filter);

// The folder left, to be given back unread when path still holds it.
std::shared_ptr<const Folder> left_at(const ShownFolder &folder, const std::string &path);

// Shows a listing; details of another folder go.
void show_listing(ShownFolder &folder, Listing listing);

// Puts the list's first rows (".." counted) in order, or all of them.
constexpr size_t all_rows = SIZE_MAX;
void order_rows(ShownFolder &folder, size_t rows);

// Whether a step of ordering is left to do: the listing's, then the whole
// folder's; order_a_step does the next.
bool rows_left_to_order(const ShownFolder &folder);
void order_a_step(ShownFolder &folder);

// The listing of the folder shown under options, its first `first` rows in
// order; from the whole order at once when it is there.
Listing list_shown(const ShownFolder &folder, std::shared_ptr<const Folder> read, const ListOptions &options,
                   size_t first);

// The row of a name in the list (".." too), if it is there; an entry's
// orders the whole list.
std::optional<size_t> row_named(ShownFolder &folder, std::string_view name);

// The entries of rows [top, top + rows) whose details are not known yet,
// by item, and the details found of them.
std::vector<uint32_t> rows_to_look_at(const ShownFolder &folder, size_t top, size_t rows);
void keep_details_seen(ShownFolder &folder, const std::vector<std::pair<uint32_t, Details>> &seen);

// Keeps the details of the items an update kept, under their new items.
void keep_details(ShownFolder &folder, const FolderUpdate &update);

// The message for a folder shown that can no longer be read.
std::string cannot_read(const ShownFolder &folder, int error);

// A folder that is gone shows no rows to choose; one that can no longer be
// read keeps the list as it was read.
bool is_gone(int error);

} // namespace comdlg
