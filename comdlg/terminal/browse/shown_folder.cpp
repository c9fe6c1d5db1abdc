#include "terminal/browse/shown_folder.h"

#include "request/printable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace comdlg {

bool has_parent_row(const ShownFolder &folder)
{
    return folder.path != "/";
}

size_t row_count(const ShownFolder &folder)
{
    return folder.listing.size() + has_parent_row(folder);
}

Entry row_entry(const ShownFolder &folder, size_t row)
{
    return folder.listing[row - has_parent_row(folder)];
}

std::string path_in(const ShownFolder &folder, std::string_view name)
{
    return folder.path + (folder.path == "/" ? "" : "/") + std::string(name);
}

ListOptions list_options(const ShownFolder &folder, const Filter *filter)
{
    return {filter, folder.show_hidden, folder.completing};
}

std::shared_ptr<const Folder> read_as_shown(const ShownFolder &folder, const std::string &path)
{
    return folder.read ? folder.read(path) : read_folder(path);
}

std::shared_ptr<const Folder> read_or_left(const ShownFolder &folder, const std::string &path)
{
    if (folder.left.folder && folder.left.path == path && unchanged(*folder.left.folder, path))
        return folder.left.folder;
    return read_as_shown(folder, path);
}

void show_listing(ShownFolder &folder, Listing listing)
{
    if (listing.folder != folder.listing.folder)
        folder.details.clear();
    folder.listing = std::move(listing);
}

void order_rows(ShownFolder &folder, size_t rows)
{
    if (rows == all_rows)
        order_rest(folder.listing);
    else if (rows > has_parent_row(folder))
        order_at_least(folder.listing, rows - has_parent_row(folder));
}

std::optional<size_t> row_named(ShownFolder &folder, std::string_view name)
{
    order_rest(folder.listing);
    for (size_t i = 0; i < folder.listing.size(); ++i)
        if (folder.listing[i].name == name)
            return i + has_parent_row(folder);
    return std::nullopt;
}

void look_at_rows(ShownFolder &folder, size_t top, size_t rows)
{
    bool parent = has_parent_row(folder);
    size_t end = std::min(top + rows, std::min(row_count(folder), folder.listing.ordered + parent));
    for (size_t row = std::max<size_t>(top, parent); row < end; ++row) {
        uint32_t item = folder.listing.shown[row - parent];
        Details &details = folder.details[item];
        if (details.known)
            continue;
        struct stat info;
        std::string path = path_in(folder, entry_of(*folder.listing.folder, item).name);
        if (stat(path.c_str(), &info) == 0 || lstat(path.c_str(), &info) == 0)
            details = {true, static_cast<long long>(info.st_size), info.st_mtim.tv_sec};
        else
            details.known = true;
    }
}

void keep_details(ShownFolder &folder, const FolderUpdate &update)
{
    std::map<uint32_t, Details> details;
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
    return error == ENOENT || error == ENOTDIR;
}

} // namespace comdlg
