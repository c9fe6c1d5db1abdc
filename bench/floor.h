// What a floor program does: the dialog's own work on a folder, done
// minimally, and nothing else. Written apart from comdlg/ so that the floor
// does not share the dialog's code, only its rules: dot-files hidden,
// folders kept whatever the filter, files kept by a case-insensitive suffix,
// folders first, then files, in natural case-insensitive order.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace floor_work {

using Clock = std::chrono::steady_clock;

// All names of a folder in one arena, each with its kind.
struct Names {
    std::string arena; // every name followed by a NUL
    struct Item {
        uint32_t offset;
        uint32_t length;
        bool folder;
        bool link;
    };
    std::vector<Item> items;
    size_t all = 0; // every entry read but "." and "..", dot-files too

    const char *name(const Item &item) const { return arena.data() + item.offset; }
};

constexpr size_t read_buffer_size = 1 << 20;

// The kernel's record of one entry; its NUL-terminated name follows type.
struct linux_dirent64 {
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    const char *name() const { return reinterpret_cast<const char *>(&type + 1); }
};

// Calls each(entry) for every entry of the folder; false if it cannot be read.
template <typename Each> bool read_folder(int fd, Each each)
{
    static char buffer[read_buffer_size];
    for (;;) {
        long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (long at = 0; at < got;) {
            auto *entry = reinterpret_cast<linux_dirent64 *>(buffer + at);
            each(*entry);
            at += entry->length;
        }
    }
}

inline unsigned char lower(char byte)
{
    unsigned char c = static_cast<unsigned char>(byte);
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

inline bool has_suffix(const char *name, uint32_t length, const std::string &suffix)
{
    if (length < suffix.size())
        return false;
    const char *tail = name + length - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i)
        if (lower(tail[i]) != lower(suffix[i]))
            return false;
    return true;
}

inline bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// Digit runs compare as numbers, other bytes with ASCII case folded; names
// equal so (case, leading zeros) fall back to their bytes.
inline bool natural_before(const char *a, uint32_t na, const char *b, uint32_t nb)
{
    uint32_t i = 0, j = 0;
    while (i < na && j < nb) {
        if (digit(a[i]) && digit(b[j])) {
            while (i < na && a[i] == '0')
                ++i;
            while (j < nb && b[j] == '0')
                ++j;
            uint32_t start_a = i, start_b = j;
            while (i < na && digit(a[i]))
                ++i;
            while (j < nb && digit(b[j]))
                ++j;
            if (i - start_a != j - start_b)
                return i - start_a < j - start_b;
            if (int order = std::memcmp(a + start_a, b + start_b, i - start_a))
                return order < 0;
            continue;
        }
        if (lower(a[i]) != lower(b[j]))
            return lower(a[i]) < lower(b[j]);
        ++i;
        ++j;
    }
    if ((i < na) != (j < nb))
        return j < nb;
    int order = std::memcmp(a, b, std::min(na, nb));
    return order != 0 ? order < 0 : na < nb;
}

// Whether each of the given items leads to a folder, one fstatat each, on
// as many threads as there are cores: one call waits on the kernel's locks,
// so several keep the cores busy.
inline void look_up(int fd, Names &names, const std::vector<size_t> &unsure)
{
    size_t threads = std::min<size_t>(std::max(1U, std::thread::hardware_concurrency()), unsure.size() / 1024 + 1);
    auto work = [&](size_t first) {
        for (size_t i = first; i < unsure.size(); i += threads) {
            Names::Item &item = names.items[unsure[i]];
            struct stat info;
            item.folder = fstatat(fd, names.name(item), &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work, t);
    work(0);
    for (std::thread &helper : helpers)
        helper.join();
}

// Every name but the dot-files that the filter keeps (folders always), with
// its kind; an empty suffix keeps all. Links and entries of unknown type are
// kept until the read is done and they are looked up.
inline bool read_names(int fd, const std::string &suffix, Names &names)
{
    std::vector<size_t> unsure;
    bool read = read_folder(fd, [&](const linux_dirent64 &entry) {
        const char *name = entry.name();
        if (name[0] == '.') {
            names.all += name[1] != '\0' && (name[1] != '.' || name[2] != '\0');
            return;
        }
        ++names.all;
        uint32_t length = static_cast<uint32_t>(std::strlen(name));
        bool folder = entry.type == DT_DIR;
        if (entry.type == DT_LNK || entry.type == DT_UNKNOWN)
            unsure.push_back(names.items.size());
        else if (!folder && !has_suffix(name, length, suffix))
            return;
        names.items.push_back({static_cast<uint32_t>(names.arena.size()), length, folder, entry.type == DT_LNK});
        names.arena.append(name, length + 1);
    });
    if (unsure.empty())
        return read;
    look_up(fd, names, unsure);
    names.items.erase(std::remove_if(names.items.begin(), names.items.end(),
                                     [&](const Names::Item &item) {
                                         return !item.folder && !has_suffix(names.name(item), item.length, suffix);
                                     }),
                      names.items.end());
    return read;
}

inline std::vector<Names::Item> kept(const Names &names, const std::string &suffix)
{
    std::vector<Names::Item> items;
    for (const Names::Item &item : names.items)
        if (item.folder || has_suffix(names.name(item), item.length, suffix))
            items.push_back(item);
    return items;
}

inline auto list_order(const Names &names)
{
    return [&names](const Names::Item &x, const Names::Item &y) {
        if (x.folder != y.folder)
            return x.folder;
        return natural_before(names.name(x), x.length, names.name(y), y.length);
    };
}

// Folders first, then files, each in natural order.
inline void order(const Names &names, std::vector<Names::Item> &items)
{
    std::sort(items.begin(), items.end(), list_order(names));
}

// Only the first count in that order, the rest after them unordered: the
// folders are put first, then only the part that holds the first count is
// sorted, partly.
inline void order_first(const Names &names, std::vector<Names::Item> &items, size_t count)
{
    auto files = std::partition(items.begin(), items.end(), [](const Names::Item &item) { return item.folder; });
    auto partly = [&](std::vector<Names::Item>::iterator from, std::vector<Names::Item>::iterator to, size_t first) {
        std::partial_sort(from, from + static_cast<long>(std::min(first, static_cast<size_t>(to - from))), to,
                          list_order(names));
    };
    size_t folders = static_cast<size_t>(files - items.begin());
    partly(items.begin(), files, count);
    if (count > folders)
        partly(files, items.end(), count - folders);
}

// 1234567 as "1,234,567".
inline std::string with_commas(size_t n)
{
    std::string digits = std::to_string(n);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

inline double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One line, written after the work: its own time (ms), the count kept,
// and the first and last of the first `ordered` entries, which only the
// ordered list knows.
inline void report(double ms, const Names &names, const std::vector<Names::Item> &items, size_t ordered)
{
    ordered = std::min(ordered, items.size());
    std::printf("%f %zu %s %s\n", ms, items.size(), ordered == 0 ? "" : names.name(items.front()),
                ordered == 0 ? "" : names.name(items[ordered - 1]));
    std::fflush(stdout);
}

} // namespace floor_work
