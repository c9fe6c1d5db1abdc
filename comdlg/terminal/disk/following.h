// Follows the folder shown on disk: through a watch where there is one,
// else by looking at the folder's time every second. What it sees it
// returns as events, for the loop to apply. A watch is set up on the
// worker, as the kernel walks the folder's entries it holds.
#pragma once

#include "terminal/browse/event.h"
#include "terminal/disk/folder_watch.h"
#include "terminal/disk/worker.h"

#include <atomic>
#include <optional>
#include <string>

namespace comdlg {

class Following {
public:
    explicit Following(Worker &worker);
    ~Following(); // waits for a watch being set up
    Following(const Following &) = delete;
    Following &operator=(const Following &) = delete;

    // Starts to watch the folder shown, unless it is watched or being set up.
    void watch(const std::string &folder);
    // Readable when the watch saw a change; -1 while there is none to wait on.
    int fd() const;
    // Once the watch is set up: the change since the read, to be looked for
    // in the folder's time.
    std::optional<Event> set_up();
    // What the watch saw since the last look.
    std::optional<Event> changes();
    // Without a watch: a look at the folder's time, once a second.
    std::optional<Event> look_again(long long now_ms);
    // How long the loop may wait before look_again has one.
    int wait_ms(long long now_ms) const;

private:
    Worker &worker_;
    FolderWatch watch_; // the worker's while a watch is set up
    bool setting_up_ = false;
    std::atomic<bool> set_up_{false};
    bool watching_ = false;
    long long looked_ms_ = 0;
};

} // namespace comdlg
