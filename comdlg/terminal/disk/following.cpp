/*
 * Keeps watch on the folder shown and turns what it sees into changed_on_disk events. watch hands
 * watch_folder to the worker, and while that runs watch_ is the worker's. Meanwhile the other
 * methods return nothing or -1, until set_up sees set_up_ and takes it back. Without inotify,
 * look_again makes an event every look_again_ms instead.
 */
#include "terminal/disk/following.h"

#include "terminal/tunables.h"

#include <algorithm>
#include <utility>

namespace comdlg {

Following::Following(Worker &worker) : worker_(worker), watch_(open_watch()) {}

Following::~Following()
{
    // The worker's closure captures this, so a setup still in flight must end first.
    if (setting_up_)
        worker_.finish_all();
    close_watch(watch_);
}

void Following::watch(const std::string &folder)
{
    // A request made while a setup is in flight is dropped, not queued.
    if (setting_up_ || folder == watch_.path)
        return;
    setting_up_ = true;
    set_up_ = false;
    worker_.hand([this, folder] {
        watching_ = watch_folder(watch_, folder);
        // Stored after watching_, so a loop that sees set_up_ true reads the result.
        set_up_ = true;
    });
}

int Following::fd() const
{
    return setting_up_ ? -1 : watch_.fd;
}

std::optional<Event> Following::set_up()
{
    if (!setting_up_ || !set_up_)
        return std::nullopt;
    setting_up_ = false;
    if (!watching_)
        return std::nullopt;
    return changed_on_disk(); // a change since the read shows in the folder's time
}

std::optional<Event> Following::changes()
{
    // This goes on even when drain reads nothing, as long as names or unnamed changes are left
    // from before.
    if (setting_up_ || (!drain(watch_) && watch_.changed.empty() && !watch_.unnamed))
        return std::nullopt;
    Event changed = changed_on_disk();
    if (!watch_.unnamed) // else changes were missed: the folder's time tells
        changed.names = std::move(watch_.changed);
    watch_.changed.clear();
    watch_.unnamed = false;
    return changed;
}

std::optional<Event> Following::look_again(long long now_ms)
{
    if (setting_up_ || watch_.fd >= 0 || now_ms - looked_ms_ < look_again_ms)
        return std::nullopt;
    looked_ms_ = now_ms;
    return changed_on_disk();
}

int Following::wait_ms(long long now_ms) const
{
    if (watch_.fd >= 0)
        return key_wait_ms;
    // With the next look due in 300 ms and key_wait_ms larger, the wait is 300; once the look is
    // overdue, it is 0.
    return static_cast<int>(std::clamp<long long>(looked_ms_ + look_again_ms - now_ms, 0, key_wait_ms));
}

} // namespace comdlg
