#include "terminal/disk/folder_watch.h"

#include "request/path.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace comdlg {

#ifdef __linux__

FolderWatch open_watch()
{
    FolderWatch watch;
    watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return watch;
}

bool watch_folder(FolderWatch &watch, const std::string &path)
{
    if (path == watch.path)
        return false;
    watch.path = path;
    watch.changed.clear();
    watch.unnamed = false;
    if (watch.fd < 0)
        return false;
    for (int watched : {watch.watch, watch.above})
        if (watched >= 0)
            inotify_rm_watch(watch.fd, watched);
    const uint32_t changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF |
                             IN_MOVE_SELF | IN_ONLYDIR;
    watch.watch = inotify_add_watch(watch.fd, path.c_str(), changes);
    bool gone = watch.watch < 0 && (errno == ENOENT || errno == ENOTDIR);
    // A folder that some process works in (this one, or the shell that
    // started it) tells its own watch nothing of its removal until that
    // process leaves it; the folder above tells. Both masks are kept where
    // the two are one folder (a link to the folder above).
    watch.above = path == "/" ? -1
                              : inotify_add_watch(watch.fd, parent_of(path).c_str(),
                                                  IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR | IN_MASK_ADD);
    return watch.watch >= 0 || gone;
}

namespace {

// Whether an event of the folder above names the folder watched.
bool names_the_folder(const FolderWatch &watch, const inotify_event &event)
{
    return event.wd == watch.above && event.len > 0 && std::string_view(event.name) == last_name(watch.path);
}

} // namespace

bool drain(FolderWatch &watch)
{
    alignas(inotify_event) char events[4096];
    bool any = false;
    for (ssize_t got; (got = read(watch.fd, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            bool ours = event->wd == watch.watch; // not the folder shown before
            if ((event->mask & IN_Q_OVERFLOW) || (ours && event->len == 0) || names_the_folder(watch, *event))
                watch.unnamed = true; // events lost, or the folder itself moved, went or changed its mode
            else if (ours)
                watch.changed.emplace_back(event->name);
            else
                continue;
            any = true;
        }
    }
    return any;
}

#else

FolderWatch open_watch() { return {}; }
bool watch_folder(FolderWatch &watch, const std::string &path)
{
    watch.path = path;
    return false;
}
bool drain(FolderWatch &) { return false; }

#endif

void close_watch(FolderWatch &watch)
{
    if (watch.fd >= 0)
        close(watch.fd);
    watch = {};
}

} // namespace comdlg
