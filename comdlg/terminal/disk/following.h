// Follows the folder shown on disk between keys: through a watch where
// there is one, else by looking at the folder's time every second. What it
// sees it returns as events, for the loop to apply. A watch is set up on
// the second thread, as the kernel walks the folder's entries it holds.
#pragma once

#include "terminal/browse/event.h"
#include "terminal/disk/folder_watch.h"
#include "terminal/disk/worker.h"

#include <optional>
#include <string>

namespace comdlg {

class Following {
public:
    explicit Following(LongWork &work);
    ~Following(); // waits for a watch being set up
    Following(const Following &) = delete;
    Following &operator=(const Following &) = delete;

    // After a frame, with no keys kept: starts to watch the folder shown if
    // it is not watched yet. Once it is, the change since its read is to be
    // looked for in the folder's time, and that is the event returned.
    std::optional<Event> start_watching(const std::string &folder);

    enum class Wake { key, changed, hung_up };
    struct Woken {
        Wake wake;
        Event change; // changed: what the watch saw, to be applied before the keys that follow
    };
    // Sleeps until a key comes, the folder changes or the terminal goes away.
    Woken wait(KeySource &keys);

private:
    bool wait_for_key(KeySource &keys);
    std::optional<Event> watch_set_up();
    bool changes_waiting();
    Event changes_seen();
    LongWork &work_;
    FolderWatch watch_; // the second thread's while a watch is set up
    bool setting_up_ = false, watching_ = false;
};

} // namespace comdlg
