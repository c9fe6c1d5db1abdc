/*
 * Reads one folder into a Listing. Folders are gathered in one vector and the files the filter
 * takes in another, each is sorted by natural_less, and the files are then moved in after the
 * folders. The comparison walks both names together: runs of digits are compared by value with
 * leading zeros dropped, and other bytes are compared with ASCII letters folded to lower case.
 */
#include "listing.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace comdlg {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

unsigned char fold(char c)
{
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// <0, 0 or >0 as a comes before, with or after b, ignoring case and zeros.
int natural_compare(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Runs of digits compare by their length once leading zeros are gone, then by their
        // digits. For "file2" and "file10", the runs "2" and "10" differ in length, so "file2"
        // comes first.
        if (is_digit(a[i]) && is_digit(b[j])) {
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            size_t end_a = i, end_b = j;
            while (end_a < a.size() && is_digit(a[end_a])) ++end_a;
            while (end_b < b.size() && is_digit(b[end_b])) ++end_b;
            if (end_a - i != end_b - j)
                return end_a - i < end_b - j ? -1 : 1;
            if (int order = a.substr(i, end_a - i).compare(b.substr(j, end_b - j)))
                return order;
            i = end_a;
            j = end_b;
            continue;
        }
        if (fold(a[i]) != fold(b[j]))
            return fold(a[i]) < fold(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name runs out first it sorts first, so "file" comes before "file1". The result is 0
    // only when both names end together.
    return (i < a.size()) - (j < b.size());
}

bool is_folder(int dir_fd, const dirent *entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    // Any other known type is not a folder. A link or an entry of unknown type is looked up with
    // fstatat, which follows links, so a link to a folder counts as a folder and a dangling link
    // counts as a file.
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat info;
    return fstatat(dir_fd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool natural_less(std::string_view a, std::string_view b)
{
    int order = natural_compare(a, b);
    // Names the comparison calls equal, such as "File1" and "file01", are ordered by their raw
    // bytes, so only identical names are equivalent.
    return order != 0 ? order < 0 : a < b;
}

Listing list_folder(const std::string &path, const ListOptions &options)
{
    Listing listing;
    DIR *dir = opendir(path.c_str());
    if (!dir) {
        listing.error = errno;
        return listing;
    }
    std::vector<Entry> files;
    for (;;) {
        errno = 0; // readdir tells its end from its failure only by errno
        const dirent *entry = readdir(dir);
        if (!entry)
            break;
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || (name[0] == '.' && !options.show_hidden))
            continue;
        // Folders are kept whatever the filter says. Only files are tested against it.
        if (is_folder(dirfd(dir), entry))
            listing.entries.push_back({std::string(name), true});
        else if (!options.filter || matches(*options.filter, name))
            files.push_back({std::string(name), false});
    }
    // errno is read before closedir can change it. A nonzero value means readdir failed, not that
    // it reached the end.
    int error = errno;
    closedir(dir);
    if (error) {
        // The partial listing is dropped so that the entries are empty whenever error is set.
        listing.entries.clear();
        listing.error = error;
        return listing;
    }
    auto by_name = [](const Entry &a, const Entry &b) { return natural_less(a.name, b.name); };
    std::sort(listing.entries.begin(), listing.entries.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    listing.entries.insert(listing.entries.end(), std::make_move_iterator(files.begin()),
                           std::make_move_iterator(files.end()));
    return listing;
}

} // namespace comdlg
