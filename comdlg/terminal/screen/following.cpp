#include "terminal/screen/following.h"

#include "terminal/screen/clock.h"
#include "terminal/tunables.h"

#include <utility>

#include <poll.h>

namespace comdlg {

namespace {

bool hung_up(int fd)
{
    pollfd wait{fd, POLLIN, 0};
    return poll(&wait, 1, 0) == 1 && (wait.revents & (POLLHUP | POLLERR | POLLNVAL));
}

} // namespace

Following::Following() : watch_(open_watch()) {}

Following::~Following()
{
    close_watch(watch_);
}

std::optional<Event> Following::watch_shown(const std::string &folder)
{
    if (!follow(watch_, folder))
        return std::nullopt;
    return changed_on_disk(); // a change since the read shows in the folder's time
}

Following::Woken Following::wait(KeySource &keys)
{
    if (!keys.comes_within(0) && !wait_for_key(keys))
        return {Wake::hung_up, {}};
    if (changes_waiting())
        return {Wake::changed, changes_seen()};
    return {Wake::key, {}};
}

// Sleeps until a key comes (a change of size counts), the folder shown
// changes or the terminal goes away (false). Curses turns a change of size
// into a key only while it reads, hence the short waits in turn with the watch.
bool Following::wait_for_key(KeySource &keys)
{
    for (long long looked = now_ms();;) {
        if (keys.comes_within(key_wait_ms))
            return true;
        if (hung_up(keys.fd()))
            return false;
        if (drain(watch_))
            return true;
        if (watch_.fd < 0 && now_ms() - looked >= look_again_ms) {
            watch_.unnamed = true; // the folder's time tells
            return true;
        }
    }
}

bool Following::changes_waiting()
{
    return drain(watch_) || !watch_.changed.empty() || watch_.unnamed;
}

// What the watch saw since the last look.
Event Following::changes_seen()
{
    Event changed = changed_on_disk();
    if (!watch_.unnamed) // else changes were missed: the folder's time tells
        changed.names = std::move(watch_.changed);
    watch_.changed.clear();
    watch_.unnamed = false;
    return changed;
}

} // namespace comdlg
