#include "terminal/browse/listing.h"

#include "terminal/tunables.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace comdlg {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes in order as unsigned, so that UTF-8 comes after ASCII.
unsigned char folded_byte(char c)
{
    return static_cast<unsigned char>(fold(c));
}

// Where the comparison of a and b can start: the end of their common bytes,
// moved back to the start of the number it falls in. The bytes before
// compare equal however they are read.
size_t common_start(std::string_view a, std::string_view b)
{
    size_t most = std::min(a.size(), b.size()), at = 0;
    while (at < most && a[at] == b[at])
        ++at;
    while (at > 0 && is_digit(a[at - 1]))
        --at;
    return at;
}

// <0, 0 or >0 as a comes before, with or after b, ignoring case and zeros.
int natural_compare(std::string_view a, std::string_view b)
{
    size_t i = common_start(a, b), j = i;
    while (i < a.size() && j < b.size()) {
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
        if (folded_byte(a[i]) != folded_byte(b[j]))
            return folded_byte(a[i]) < folded_byte(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    return (i < a.size()) - (j < b.size());
}

EntryType type_of(unsigned char d_type)
{
    switch (d_type) {
    case DT_DIR: return EntryType::folder;
    case DT_LNK: return EntryType::link;
    case DT_FIFO: return EntryType::fifo;
    case DT_SOCK: return EntryType::socket;
    case DT_CHR:
    case DT_BLK: return EntryType::device;
    default: return EntryType::file;
    }
}

EntryType type_of_mode(mode_t mode)
{
    if (S_ISDIR(mode)) return EntryType::folder;
    if (S_ISLNK(mode)) return EntryType::link;
    if (S_ISFIFO(mode)) return EntryType::fifo;
    if (S_ISSOCK(mode)) return EntryType::socket;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return EntryType::device;
    return EntryType::file;
}

// Whether an entry of the given type is a folder or a link to one.
bool leads_to_folder(int dir_fd, const char *name, EntryType type)
{
    struct stat info;
    return type == EntryType::folder ||
           (type == EntryType::link && fstatat(dir_fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode));
}

// Learns what an entry of unknown type is, and whether a link leads to a folder.
void look_up(int dir_fd, const Folder &folder, Folder::Item &item, bool untyped)
{
    std::string name(folder.names, item.name, item.length);
    struct stat info;
    if (untyped && fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        item.type = type_of_mode(info.st_mode);
    item.folder = leads_to_folder(dir_fd, name.c_str(), item.type);
}

// Looks up the given items on a few threads at once: one call waits on the
// disk or the kernel's locks, so several keep the cores busy. The calling
// thread checks for a key that breaks the read, and the others stop with
// it; true when they stopped.
bool look_up_all(int dir_fd, Folder &folder, const std::vector<uint32_t> &items, bool untyped,
                 const Interrupt &interrupted)
{
    size_t threads = std::min<size_t>(4, items.size() / 1024 + 1);
    std::atomic<bool> stopped{false};
    auto work = [&](size_t first) {
        for (size_t i = first, done = 1; i < items.size() && !stopped; i += threads, ++done) {
            look_up(dir_fd, folder, folder.items[items[i]], untyped);
            if (first == 0 && interrupted && done % lookups_per_check == 0 && interrupted())
                stopped = true;
        }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work, t);
    work(0);
    for (std::thread &helper : helpers)
        helper.join();
    return stopped;
}

// A folder's size in bytes bounds its names' bytes on the common file
// systems, and its entries' count by their least record (12 bytes). Room
// reserved so is never copied as the read grows, and costs no memory until
// written; a folder bigger than it said grows as usual.
void reserve_for(Folder &folder, off_t size)
{
    size_t bytes = static_cast<size_t>(std::clamp<off_t>(size, 0, off_t{1} << 28));
    folder.names.reserve(bytes);
    folder.items.reserve(bytes / 12);
}

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Calls each(name, d_type) for every entry of an open folder, until it
// returns false; returns 0, or the errno of a failed read.
#ifdef __linux__
// The entries in a piece that getdents64 filled; false when each stopped.
template <typename Each> bool each_in(const char *piece, ssize_t bytes, Each &each)
{
    for (ssize_t at = 0; at < bytes;) {
        const auto *entry = reinterpret_cast<const dirent64 *>(piece + at);
        at += entry->d_reclen;
        if (!each(std::string_view(entry->d_name), entry->d_type))
            return false;
    }
    return true;
}

// A big folder is read a piece ahead on a second thread: the kernel fills
// one buffer while the names of the other are taken.
template <typename Each> int each_entry_ahead(int fd, size_t size, Each &each)
{
    struct Piece {
        std::unique_ptr<char[]> bytes;
        ssize_t got = 0;
        int error = 0;
        bool full = false;
    };
    Piece pieces[2] = {{std::unique_ptr<char[]>(new char[size])}, {std::unique_ptr<char[]>(new char[size])}};
    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    std::thread reader([&] {
        for (size_t i = 0;; i ^= 1) {
            std::unique_lock<std::mutex> held(lock);
            changed.wait(held, [&] { return stop || !pieces[i].full; });
            if (stop)
                return;
            held.unlock();
            ssize_t got = getdents64(fd, pieces[i].bytes.get(), size);
            int error = got < 0 ? errno : 0;
            held.lock();
            pieces[i].got = got;
            pieces[i].error = error;
            pieces[i].full = true;
            changed.notify_all();
            if (got <= 0)
                return;
        }
    });
    int result = 0;
    for (size_t i = 0;; i ^= 1) {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return pieces[i].full; });
        held.unlock();
        if (pieces[i].got <= 0) {
            result = pieces[i].error;
            break;
        }
        if (!each_in(pieces[i].bytes.get(), pieces[i].got, each))
            break;
        held.lock();
        pieces[i].full = false;
        changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> held(lock);
        stop = true;
    }
    changed.notify_all();
    reader.join();
    return result;
}

// Reads in large pieces: each call walks the kernel's index of a hashed
// folder anew, so a big folder reads faster in fewer calls. The folder's
// size in bytes tells how large a piece is worth having.
template <typename Each> int each_entry(int fd, size_t size, Each each)
{
    if (size > read_piece)
        return each_entry_ahead(fd, read_piece, each);
    size = std::max<size_t>(size, 32768);
    std::unique_ptr<char[]> buffer(new char[size]);
    for (;;) {
        ssize_t got = getdents64(fd, buffer.get(), size);
        if (got <= 0)
            return got < 0 ? errno : 0;
        if (!each_in(buffer.get(), got, each))
            return 0;
    }
}
#else
template <typename Each> int each_entry(int fd, size_t, Each each)
{
    DIR *dir = fdopendir(dup(fd));
    if (!dir)
        return errno;
    for (;;) {
        errno = 0; // readdir tells its end from its failure only by errno
        const dirent *entry = readdir(dir);
        if (!entry || !each(std::string_view(entry->d_name), entry->d_type))
            break;
    }
    int error = errno;
    closedir(dir);
    return error;
}
#endif

} // namespace

void add_entry(Folder &folder, std::string_view name, EntryType type, bool is_folder)
{
    folder.items.push_back({static_cast<uint32_t>(folder.names.size()), static_cast<uint8_t>(name.size()), type,
                            is_folder});
    folder.names.append(name);
}

Entry entry_of(const Folder &folder, size_t item)
{
    const Folder::Item &it = folder.items[item];
    return {std::string_view(folder.names).substr(it.name, it.length), it.folder, it.type};
}

namespace {

// The kernel's own file systems make entries without touching their
// folders' times.
bool is_timed(int dir_fd)
{
#ifdef __linux__
    struct statfs info;
    if (fstatfs(dir_fd, &info) != 0)
        return true;
    switch (info.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case BPF_FS_MAGIC: return false;
    default: return true;
    }
#else
    (void)dir_fd;
    return true;
#endif
}

} // namespace

std::shared_ptr<const Folder> read_folder(const std::string &path, const Interrupt &interrupted)
{
    auto folder = std::make_shared<Folder>();
    Descriptor dir{open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    struct stat info;
    if (dir.fd < 0 || fstat(dir.fd, &info) != 0) {
        folder->error = errno;
        return folder;
    }
    folder->modified = info.st_mtim;
    folder->timed = is_timed(dir.fd);
    reserve_for(*folder, info.st_size);
    std::vector<uint32_t> links, untyped;
    bool stopped = false;
    int error = each_entry(dir.fd, static_cast<size_t>(info.st_size), [&](std::string_view name, unsigned char type) {
        if (name == "." || name == "..")
            return true;
        if (type == DT_LNK)
            links.push_back(static_cast<uint32_t>(folder->items.size()));
        else if (type == DT_UNKNOWN)
            untyped.push_back(static_cast<uint32_t>(folder->items.size()));
        add_entry(*folder, name, type_of(type), type == DT_DIR);
        stopped = interrupted && folder->items.size() % read_batch == 0 && interrupted();
        return !stopped;
    });
    if (!stopped && !error)
        stopped = look_up_all(dir.fd, *folder, links, false, interrupted) ||
                  look_up_all(dir.fd, *folder, untyped, true, interrupted);
    if (stopped || error) {
        *folder = {}; // nothing of a broken read is shown
        folder->interrupted = stopped;
        folder->error = error;
    }
    return folder;
}

bool unchanged(const Folder &folder, const std::string &path)
{
    struct stat info;
    return folder.error == 0 && !folder.interrupted && folder.timed && stat(path.c_str(), &info) == 0 &&
           info.st_mtim.tv_sec == folder.modified.tv_sec && info.st_mtim.tv_nsec == folder.modified.tv_nsec;
}

namespace {

// Adds name as the folder holds it now, if it holds it; a name that can be
// no entry of it is left out.
void add_as_found(int dir_fd, Folder &folder, const std::string &name)
{
    struct stat info;
    if (name.empty() || name.size() > 255 || name == "." || name == ".." || name.find('/') != std::string::npos ||
        fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    EntryType type = type_of_mode(info.st_mode);
    add_entry(folder, name, type, leads_to_folder(dir_fd, name.c_str(), type));
}

} // namespace

uint32_t FolderUpdate::item(uint32_t old) const
{
    auto at = std::lower_bound(dropped.begin(), dropped.end(), old);
    if (at != dropped.end() && *at == old)
        return gone;
    return old - static_cast<uint32_t>(at - dropped.begin());
}

namespace {

// Drops the given items (ascending), keeping the others in order.
void drop_items(Folder &folder, const std::vector<uint32_t> &dropped)
{
    auto next = dropped.begin();
    size_t to = 0;
    for (uint32_t from = 0; from < folder.items.size(); ++from) {
        if (next != dropped.end() && *next == from)
            ++next;
        else
            folder.items[to++] = folder.items[from];
    }
    folder.items.resize(to);
}

// Moves the names still used to the arena's start, once the dropped ones
// outweigh them. Items are in the order of their names, so each moves down.
void compact_names(Folder &folder)
{
    size_t used = 0;
    for (const Folder::Item &item : folder.items)
        used += item.length;
    if (folder.names.size() <= 2 * used + 4096)
        return;
    uint32_t to = 0;
    for (Folder::Item &item : folder.items) {
        folder.names.replace(to, item.length, folder.names, item.name, item.length);
        item.name = to;
        to += item.length;
    }
    folder.names.resize(to);
}

} // namespace

FolderUpdate update_folder(std::shared_ptr<const Folder> old, const std::string &path,
                           const std::vector<std::string> &names)
{
    FolderUpdate update;
    Descriptor dir{open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    struct stat info;
    if (dir.fd < 0 || fstat(dir.fd, &info) != 0) {
        update.error = errno;
        update.folder = std::move(old);
        return update;
    }
    std::unordered_set<std::string_view> changed(names.begin(), names.end());
    for (uint32_t item = 0; item < old->items.size(); ++item)
        if (changed.count(entry_of(*old, item).name))
            update.dropped.push_back(item);
    // Changing a folder in place touches no new memory, which a big one would.
    std::shared_ptr<Folder> folder =
        old.use_count() == 1 ? std::const_pointer_cast<Folder>(old) : std::make_shared<Folder>(*old);
    folder->modified = info.st_mtim; // taken before the names are looked at: a later change moves it on
    drop_items(*folder, update.dropped);
    compact_names(*folder);
    update.first_added = static_cast<uint32_t>(folder->items.size());
    for (std::string_view name : changed)
        add_as_found(dir.fd, *folder, std::string(name));
    update.folder = std::move(folder);
    return update;
}

namespace {

auto by_name(const Folder &folder)
{
    return [&folder](uint32_t a, uint32_t b) {
        return natural_less(entry_of(folder, a).name, entry_of(folder, b).name);
    };
}

// Puts the first `count` of [from, to) in order, the rest after them.
void order_first(const Folder &folder, std::vector<uint32_t>::iterator from, std::vector<uint32_t>::iterator to,
                 size_t count)
{
    if (count >= static_cast<size_t>(to - from))
        std::sort(from, to, by_name(folder));
    else
        std::partial_sort(from, from + static_cast<long>(count), to, by_name(folder));
}

size_t folders_in(const Listing &listing)
{
    return static_cast<size_t>(
        std::partition_point(listing.listed.begin(), listing.listed.end(),
                             [&](uint32_t item) { return listing.folder->items[item].folder; }) -
        listing.listed.begin());
}

} // namespace

bool starts_with_folded(std::string_view name, std::string_view prefix)
{
    if (prefix.size() > name.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (fold(name[i]) != fold(prefix[i]))
            return false;
    return true;
}

namespace {

bool hidden_shown(const ListOptions &options)
{
    return options.show_hidden || (!options.prefix.empty() && options.prefix[0] == '.');
}

} // namespace

Takes::Takes(const ListOptions &options)
    : hidden_(hidden_shown(options)), prefix_(options.prefix), matches_(options.filter)
{
}

bool Takes::operator()(const Entry &entry) const
{
    if (entry.name[0] == '.' && !hidden_)
        return false;
    if (!prefix_.empty())
        return starts_with_folded(entry.name, prefix_);
    return entry.folder || matches_(entry.name);
}

namespace {

} // namespace

Listing show_folder(std::shared_ptr<const Folder> folder, const ListOptions &options, size_t first)
{
    Listing listing;
    std::vector<uint32_t> files;
    Takes takes(options);
    for (uint32_t item = 0; item < folder->items.size(); ++item) {
        Entry entry = entry_of(*folder, item);
        if (takes(entry))
            (entry.folder ? listing.listed : files).push_back(item);
    }
    size_t folders = listing.listed.size();
    order_first(*folder, listing.listed.begin(), listing.listed.end(), first);
    if (first > folders)
        order_first(*folder, files.begin(), files.end(), first - folders);
    listing.listed.insert(listing.listed.end(), files.begin(), files.end());
    listing.ordered = std::min(first, listing.listed.size());
    listing.folder = std::move(folder);
    return listing;
}

namespace {

// Folders first, then names in order: the order of the whole list.
auto in_list_order(const Folder &folder)
{
    return [&folder, by = by_name(folder)](uint32_t a, uint32_t b) {
        bool folder_a = folder.items[a].folder, folder_b = folder.items[b].folder;
        return folder_a != folder_b ? folder_a : by(a, b);
    };
}

} // namespace

namespace {

// Whether the slice a comes after b, for a heap whose top is the least.
auto slice_after(const Listing &listing)
{
    return [&rest = listing.ordering.rest, order = in_list_order(*listing.folder)](const Listing::Slice &a,
                                                                                  const Listing::Slice &b) {
        return order(rest[b.next], rest[a.next]);
    };
}

// Once every slice is sorted, the rest is copied out of listed, a part a
// step (new memory is slow to touch the first time), to be merged back
// into it row by row; the last part makes the heap of the slices.
void copy_rest(Listing &listing)
{
    auto &step = listing.ordering;
    size_t total = listing.listed.size() - step.from;
    if (step.rest.empty())
        step.rest.reserve(total);
    auto from = listing.listed.begin() + static_cast<long>(step.from + step.rest.size());
    step.rest.insert(step.rest.end(), from, from + static_cast<long>(std::min(touch_step, total - step.rest.size())));
    if (step.rest.size() < total)
        return;
    for (size_t next = 0; next < step.rest.size(); next += order_step)
        step.slices.push_back({next, std::min(next + order_step, step.rest.size())});
    std::make_heap(step.slices.begin(), step.slices.end(), slice_after(listing));
}

// Merges the least entries of the slices into the rows in order until
// count are; all merged, the steps are over.
void merge_until(Listing &listing, size_t count)
{
    auto &step = listing.ordering;
    auto after = slice_after(listing);
    while (listing.ordered < count && !step.slices.empty()) {
        std::pop_heap(step.slices.begin(), step.slices.end(), after);
        Listing::Slice &least = step.slices.back();
        listing.listed[listing.ordered++] = step.rest[least.next++];
        if (least.next < least.end)
            std::push_heap(step.slices.begin(), step.slices.end(), after);
        else
            step.slices.pop_back();
    }
    if (step.slices.empty()) {
        listing.ordered = listing.listed.size();
        step = {};
    }
}

// Puts listed[ordered, count) in order, the rest after it unordered.
void order_first_of_rest(Listing &listing, size_t count)
{
    auto begin = listing.listed.begin();
    std::partial_sort(begin + static_cast<long>(listing.ordered), begin + static_cast<long>(count),
                      listing.listed.end(), in_list_order(*listing.folder));
    listing.ordered = count;
}

} // namespace

namespace {

// Takes entries from the whole order until count are listed, looking at
// `most` entries at most; once every entry was looked at, the taking ends.
void take(Listing &listing, size_t count, size_t most)
{
    auto &taking = listing.taking;
    const std::vector<uint32_t> &order = *taking.order;
    size_t end = order.size() - taking.next > most ? taking.next + most : order.size();
    while (listing.listed.size() < count && taking.next < end) {
        uint32_t item = order[taking.next++];
        if ((*taking.takes)(entry_of(*listing.folder, item)))
            listing.listed.push_back(item);
    }
    listing.ordered = listing.listed.size();
    if (taking.next == order.size())
        taking = {};
}

} // namespace

Listing take_in_order(std::shared_ptr<const Folder> folder, std::shared_ptr<const std::vector<uint32_t>> order,
                      const ListOptions &options, size_t first)
{
    Listing listing;
    listing.folder = std::move(folder);
    listing.taking.order = std::move(order);
    listing.taking.takes.emplace(options);
    take(listing, first, SIZE_MAX);
    return listing;
}

bool left_to_order(const Listing &listing)
{
    return listing.ordered < listing.listed.size() || listing.taking.order;
}

// The rest, listed[ordered, end), follows every ordered entry, so it is put in
// order by itself: each step sorts one slice, copies a part of the rest, or
// merges a few hundred rows, so that a key waits for little.
bool order_more(Listing &listing)
{
    if (listing.taking.order) {
        take(listing, SIZE_MAX, take_step);
        return listing.taking.order != nullptr;
    }
    auto &step = listing.ordering;
    size_t end = listing.listed.size();
    if (listing.ordered >= end)
        return false;
    if (step.sorted < listing.ordered) // the first step
        step.from = step.sorted = listing.ordered;
    if (step.sorted < end) {
        size_t to = std::min(step.sorted + order_step, end);
        auto at = [&](size_t index) { return listing.listed.begin() + static_cast<long>(index); };
        std::sort(at(step.sorted), at(to), in_list_order(*listing.folder));
        step.sorted = to;
    } else if (step.slices.empty()) {
        copy_rest(listing);
    } else {
        merge_until(listing, listing.ordered + merge_step);
    }
    if (listing.ordered >= end) {
        step = {};
        return false;
    }
    return true;
}

void order_at_least(Listing &listing, size_t count)
{
    if (listing.taking.order)
        take(listing, count, SIZE_MAX);
    count = std::min(count, listing.listed.size());
    if (count <= listing.ordered)
        return;
    if (!listing.ordering.slices.empty()) {
        merge_until(listing, count);
        return;
    }
    order_first_of_rest(listing, count);
    listing.ordering = {}; // the slices start again on what is left
}

void order_rest(Listing &listing)
{
    while (order_more(listing))
        continue;
}

void update_listing(Listing &listing, const FolderUpdate &update, const ListOptions &options)
{
    size_t kept = 0;
    for (uint32_t item : listing.listed)
        if (uint32_t now = update.item(item); now != FolderUpdate::gone)
            listing.listed[kept++] = now;
    listing.listed.resize(kept);
    listing.folder = update.folder;
    const Folder &folder = *update.folder;
    Takes takes(options);
    for (uint32_t item = update.first_added; item < folder.items.size(); ++item) {
        Entry entry = entry_of(folder, item);
        if (!takes(entry))
            continue;
        auto files = listing.listed.begin() + static_cast<long>(folders_in(listing));
        auto from = entry.folder ? listing.listed.begin() : files, to = entry.folder ? files : listing.listed.end();
        listing.listed.insert(std::lower_bound(from, to, item, by_name(folder)), item);
    }
    listing.ordered = listing.listed.size();
}

bool natural_less(std::string_view a, std::string_view b)
{
    int order = natural_compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

} // namespace comdlg
