#include "terminal/disk/following.h"

#include "terminal/tty/clock.h"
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

Following::Following(LongWork &work) : work_(work), watch_(open_watch()) {}

Following::~Following()
{
    if (setting_up_)
        work_.wait();
    close_watch(watch_);
}

std::optional<Event> Following::start_watching(const std::string &folder)
{
    if (setting_up_)
        return watch_set_up();
    if (folder == watch_.path)
        return std::nullopt;
    setting_up_ = true;
    work_.start([this, folder] { watching_ = watch_folder(watch_, folder); });
    return watch_set_up();
}

// Once the watch is set up, the change since the read is looked for.
std::optional<Event> Following::watch_set_up()
{
    if (!setting_up_ || !work_.done())
        return std::nullopt;
    setting_up_ = false;
    if (!watching_)
        return std::nullopt;
    return changed_on_disk(); // a change since the read shows in the folder's time
}

Following::Woken Following::wait(KeySource &keys)
{
    for (;;) {
        if (!keys.comes_within(0) && !wait_for_key(keys))
            return {Wake::hung_up, {}};
        if (std::optional<Event> set_up = watch_set_up())
            return {Wake::changed, *set_up};
        if (!setting_up_ && changes_waiting())
            return {Wake::changed, changes_seen()};
        if (keys.comes_within(0))
            return {Wake::key, {}};
    }
}

// Sleeps until a key comes (a change of size counts), the folder shown
// changes or the terminal goes away (false). Curses turns a change of size
// into a key only while it reads, hence the short waits in turn with the watch.
bool Following::wait_for_key(KeySource &keys)
{
    for (long long looked = now_ms();;) {
        if (keys.comes_within(setting_up_ ? keys_look_ms : key_wait_ms))
            return true;
        if (hung_up(keys.fd()))
            return false;
        if (setting_up_) {
            if (work_.done())
                return true;
            continue;
        }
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
