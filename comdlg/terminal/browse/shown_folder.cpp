/*
 * Maps the folder shown onto list rows, with ".." first everywhere but "/", and orders it in
 * steps. The listing is ordered first, then a separate ordering of every item of the folder, which
 * list_shown reuses when that same read is listed again. Details looked up for rows are kept by
 * item, carried across updates by their new items, and dropped when another folder's listing is
 * shown.
 */
#include "terminal/browse/shown_folder.h"

#include "request/path.h"
#include "request/printable.h"
#include "terminal/tunables.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

namespace comdlg {

namespace {

const Entry parent_entry{"..", true, EntryType::folder};

bool has_parent_row(const ShownFolder &folder)
{
    return folder.path != "/";
}

} // namespace

size_t row_count(const ShownFolder &folder)
{
    // The bool adds one for the ".." row: "/a" with 3 listed entries has 4 rows.
    return folder.listing.size() + has_parent_row(folder);
}

FolderRow row_at(const ShownFolder &folder, size_t row)
{
    if (has_parent_row(folder) && row == 0)
        return {true, parent_entry};
    // Past "..", each row shifts down by one: row 1 of "/a" is listed[0].
    uint32_t item = folder.listing.listed[row - has_parent_row(folder)];
    return {false, entry_of(*folder.listing.folder, item), item};
}

size_t rows_in_order(const ShownFolder &folder)
{
    // The ".." row always counts as ordered; the total is capped at row_count.
    return std::min(row_count(folder), folder.listing.ordered + has_parent_row(folder));
}

std::string path_in(const ShownFolder &folder, std::string_view name)
{
    return join_path(folder.path, name);
}

ListOptions list_options(const ShownFolder &folder, const Filter *filter)
{
    return {filter, folder.show_hidden, folder.completing};
}

std::shared_ptr<const Folder> left_at(const ShownFolder &folder, const std::string &path)
{
    return folder.left.path == path ? folder.left.folder : nullptr;
}

void show_listing(ShownFolder &folder, Listing listing)
{
    // Details are keyed by item of one folder object, so they hold only while the listing keeps
    // that same folder pointer.
    if (listing.folder != folder.listing.folder)
        folder.details.clear();
    folder.listing = std::move(listing);
}

void order_rows(ShownFolder &folder, size_t rows)
{
    // A count covering only ".." orders nothing. Otherwise ".." is taken off, so 5 rows under "/a"
    // orders 4 entries.
    if (rows == all_rows)
        order_rest(folder.listing);
    else if (rows > has_parent_row(folder))
        order_at_least(folder.listing, rows - has_parent_row(folder));
}

namespace {

bool whole_in_order(const ShownFolder &folder)
{
    return folder.whole.in_order && folder.whole.of == folder.listing.folder;
}

} // namespace

bool rows_left_to_order(const ShownFolder &folder)
{
    // More is left while the listing has rows out of order, or while a folder is listed whose
    // whole order was not finished for that very folder.
    return left_to_order(folder.listing) || (folder.listing.folder && !whole_in_order(folder));
}

void order_a_step(ShownFolder &folder)
{
    if (left_to_order(folder.listing)) {
        order_more(folder.listing);
        return;
    }
    auto &whole = folder.whole;
    if (!folder.listing.folder || whole_in_order(folder))
        return;
    // Compared by pointer, so a new read of the same path throws away the partial whole order.
    if (whole.of != folder.listing.folder) { // a folder read anew, or changed: its order starts again
        whole = {};
        whole.of = folder.listing.folder;
        whole.ordering.folder = whole.of;
        whole.ordering.listed.reserve(whole.of->items.size());
    }
    std::vector<uint32_t> &items = whole.ordering.listed; // every item, numbered a part a step, then sorted
    // Items are numbered touch_step at a time to bound each step's work. With 10 items and a step
    // of 4, three calls fill 0–3, 4–7 and 8–9, and only the next call starts sorting.
    if (size_t numbered = items.size(); numbered < whole.of->items.size()) {
        items.resize(std::min(whole.of->items.size(), numbered + touch_step));
        std::iota(items.begin() + static_cast<long>(numbered), items.end(), static_cast<uint32_t>(numbered));
        return;
    }
    // Once order_more reports nothing left, the sorted items are moved into in_order, which marks
    // the whole order as done.
    if (!order_more(whole.ordering))
        whole.in_order = std::make_shared<const std::vector<uint32_t>>(std::move(whole.ordering.listed));
}

Listing list_shown(const ShownFolder &folder, std::shared_ptr<const Folder> read, const ListOptions &options,
                   size_t first)
{
    // The whole order is used only when it was made from this same read object; otherwise the read
    // is listed from scratch.
    if (folder.whole.in_order && folder.whole.of == read)
        return take_in_order(std::move(read), folder.whole.in_order, options, first);
    return list_folder(std::move(read), options, first);
}

std::optional<size_t> row_named(ShownFolder &folder, std::string_view name)
{
    // ".." is checked apart from the entries, since no entry carries that name; at "/" it has no
    // row.
    if (name == parent_entry.name) // no entry of a folder is named so
        return has_parent_row(folder) ? std::optional<size_t>(0) : std::nullopt;
    // While the listing is taken in order, one more row is ordered at a time until the name turns
    // up or the listing runs out. Otherwise the whole listing is ordered and searched.
    for (size_t i = 0; folder.listing.taking.order; ++i) { // rows in order as taken: taken until the name comes
        if (i == folder.listing.size())
            order_at_least(folder.listing, i + 1);
        if (i == folder.listing.size())
            return std::nullopt;
        if (folder.listing[i].name == name)
            return i + has_parent_row(folder);
    }
    order_rest(folder.listing);
    for (size_t i = 0; i < folder.listing.size(); ++i)
        if (folder.listing[i].name == name)
            return i + has_parent_row(folder);
    return std::nullopt;
}

std::vector<uint32_t> rows_to_look_at(const ShownFolder &folder, size_t top, size_t rows)
{
    std::vector<uint32_t> items;
    // Only rows already in order are looked at, clipped to the range asked.
    size_t end = std::min(top + rows, rows_in_order(folder));
    for (size_t row = top; row < end; ++row) {
        FolderRow at = row_at(folder, row);
        auto seen = folder.details.find(at.item);
        // ".." has no item to look up, and entries whose details are known are skipped, so only
        // missing ones are asked for.
        if (!at.parent && (seen == folder.details.end() || !seen->second.known))
            items.push_back(at.item);
    }
    return items;
}

void keep_details_seen(ShownFolder &folder, const std::vector<std::pair<uint32_t, Details>> &seen)
{
    for (const auto &[item, details] : seen)
        folder.details[item] = details;
}

void keep_details(ShownFolder &folder, const FolderUpdate &update)
{
    std::map<uint32_t, Details> details;
    // Items the update reports gone lose their details; the rest move to their new item numbers.
    for (const auto &[item, seen] : folder.details)
        if (uint32_t now = update.item(item); now != FolderUpdate::gone)
            details.emplace(now, seen);
    folder.details = std::move(details);
}

std::string cannot_read(const ShownFolder &folder, int error)
{
    return "Cannot read " + printable(folder.path) + ": " + std::strerror(error);
}

bool is_gone(int error)
{
    // ENOENT and ENOTDIR both mean the path no longer names a folder; any other error counts as a
    // folder that cannot be read.
    return error == ENOENT || error == ENOTDIR;
}

} // namespace comdlg
