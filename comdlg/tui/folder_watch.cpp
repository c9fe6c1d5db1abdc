/*
 * Watches the folder shown through inotify on Linux. open_watch makes a nonblocking descriptor,
 * follow moves its one watch to a new path, and drain empties the queued events and says whether
 * any came. close_watch closes the descriptor and resets the struct. Elsewhere, fd stays -1 and
 * drain never reports a change.
 */
#include "folder_watch.h"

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

void follow(FolderWatch &watch, const std::string &path)
{
    // A failed inotify_init1 leaves fd negative. Following the path already watched keeps the
    // existing watch.
    if (watch.fd < 0 || path == watch.path)
        return;
    if (watch.watch >= 0)
        inotify_rm_watch(watch.fd, watch.watch);
    const uint32_t changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF |
                             IN_MOVE_SELF | IN_ONLYDIR;
    watch.watch = inotify_add_watch(watch.fd, path.c_str(), changes);
    watch.path = path;
}

bool drain(FolderWatch &watch)
{
    alignas(inotify_event) char events[4096];
    bool changed = false;
    // Reads until the nonblocking descriptor has nothing left; the events' contents are not looked
    // at.
    while (read(watch.fd, events, sizeof events) > 0)
        changed = true;
    return changed;
}

#else

FolderWatch open_watch() { return {}; }
void follow(FolderWatch &watch, const std::string &path) { watch.path = path; }
bool drain(FolderWatch &) { return false; }

#endif

void close_watch(FolderWatch &watch)
{
    if (watch.fd >= 0)
        close(watch.fd);
    watch = {};
}

} // namespace comdlg
