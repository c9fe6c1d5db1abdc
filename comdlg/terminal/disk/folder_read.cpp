#include "terminal/disk/folder_read.h"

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

// Looks up the given items on a thread a core: one call waits on the
// disk or the kernel's locks, so several keep the cores busy. The calling
// thread checks for a key that breaks the read, and the others stop with
// it; true when they stopped.
bool look_up_all(int dir_fd, Folder &folder, const std::vector<uint32_t> &items, bool untyped,
                 const Interrupt &interrupted)
{
    size_t threads = std::min<size_t>(std::max(1U, std::thread::hardware_concurrency()), items.size() / 1024 + 1);
    std::atomic<bool> stopped{false};
    auto work = [&](size_t first) {
        for (size_t i = first, done = 1; i < items.size() && !stopped; i += threads, ++done) {
            look_up(dir_fd, folder, folder.items[items[i]], untyped);
            if (first == 0 && interrupted && done % lookups_per_check == 0 && interrupted(folder.items.size()))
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
        stopped = interrupted && folder->items.size() % read_batch == 0 && interrupted(folder->items.size());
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

NamesFound look_up_names(const std::string &path, const std::vector<std::string> &names)
{
    NamesFound found;
    found.names = names;
    Descriptor dir{open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    struct stat info;
    if (dir.fd < 0 || fstat(dir.fd, &info) != 0) {
        found.error = errno;
        return found;
    }
    found.now.modified = info.st_mtim; // taken before the names are looked at: a later change moves it on
    std::unordered_set<std::string_view> seen;
    for (const std::string &name : names)
        if (seen.insert(name).second)
            add_as_found(dir.fd, found.now, name);
    return found;
}

Details details_of(const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0 || lstat(path.c_str(), &info) == 0)
        return {true, static_cast<long long>(info.st_size), info.st_mtim.tv_sec};
    return {true};
}

} // namespace comdlg
