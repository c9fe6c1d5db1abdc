// Follows the folder shown on disk between keys: through a watch where
// there is one, else by looking at the folder's time every second. What it
// sees it returns as events, for the loop to apply.
#pragma once

#include "terminal/browse/event.h"
#include "terminal/screen/folder_watch.h"
#include "terminal/screen/long_work.h"

#include <optional>
#include <string>

namespace comdlg {

class Following {
public:
    Following();
    ~Following();
    Following(const Following &) = delete;
    Following &operator=(const Following &) = delete;

    // After a frame, with no keys kept: starts to watch the folder shown if
    // it is not watched yet; then the change since its read is to be looked
    // for in the folder's time, and that is the event returned.
    std::optional<Event> watch_shown(const std::string &folder);

    enum class Wake { key, changed, hung_up };
    struct Woken {
        Wake wake;
        Event change; // changed: what the watch saw, to be applied before the keys that follow
    };
    // Sleeps until a key comes, the folder changes or the terminal goes away.
    Woken wait(KeySource &keys);

private:
    bool wait_for_key(KeySource &keys);
    bool changes_waiting();
    Event changes_seen();
    FolderWatch watch_;
};

} // namespace comdlg
