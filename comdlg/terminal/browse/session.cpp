#include "terminal/browse/session.h"

#include "terminal/tunables.h"

#include <cerrno>
#include <chrono>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace comdlg {

namespace {

bool hung_up(int fd)
{
    pollfd wait{fd, POLLIN, 0};
    return poll(&wait, 1, 0) == 1 && (wait.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Opens on the start folder; a start that is not where the user was says why.
TerminalDialogState open_at(const Request &request, const Start &start, StopToken stop = {})
{
    TerminalDialogState state = start_terminal_dialog(request, start.folder, start.home, std::move(stop));
    if (state.message.empty())
        state.message = start.note;
    return state;
}

} // namespace

long long now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

KeptKeysWorker::KeptKeysWorker()
{
    if (pipe2(done_, O_CLOEXEC) == 0)
        thread_ = std::thread([this] { serve(); });
}

KeptKeysWorker::~KeptKeysWorker()
{
    if (busy_) {
        stop_.request_stop();
        wait_done();
    }
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        handed_.notify_one();
        thread_.join();
    }
    for (int end : done_)
        if (end >= 0)
            close(end);
}

void KeptKeysWorker::start(std::function<void()> work, StopToken stop)
{
    if (!thread_.joinable()) {
        work();
        return;
    }
    stop_ = std::move(stop);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work_ = std::move(work);
    }
    busy_ = true;
    handed_.notify_one();
}

void KeptKeysWorker::finish(KeySource &keys, int alone_ms)
{
    if (!busy_)
        return;
    pollfd first{done_[0], POLLIN, 0};
    if (alone_ms > 0)
        poll(&first, 1, alone_ms);
    while (!first.revents) {
        bool stopped = stop_.stop_requested();
        pollfd wait[2] = {{done_[0], POLLIN, 0}, {keys.fd(), POLLIN, 0}};
        if (poll(wait, stopped ? 1 : 2, -1) < 0)
            continue; // a signal
        if (wait[0].revents)
            break;
        // A terminal that went away reads as ready too: its hang-up comes first.
        if (wait[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            keys.keep_escape();
            stop_.request_stop();
        } else if (wait[1].revents & POLLIN) {
            if (keys.keep_waiting())
                stop_.request_stop();
        }
    }
    wait_done();
}

// Takes the byte the thread writes when the work in hand is done.
void KeptKeysWorker::wait_done()
{
    char end;
    while (read(done_[0], &end, 1) < 0 && errno == EINTR)
        continue;
    // Taking this round's mark, and leaving none for the next, orders what
    // the work wrote before everything from here on.
    done_work_.exchange(false, std::memory_order_acquire);
    busy_ = false;
}

void KeptKeysWorker::serve()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            handed_.wait(lock, [this] { return work_ || quit_; });
            if (!work_)
                return;
            work = std::move(work_);
            work_ = nullptr;
        }
        work();
        done_work_.store(true, std::memory_order_release);
        char end = 0;
        while (write(done_[1], &end, 1) < 0 && errno == EINTR)
            continue;
    }
}

Opening::Opening(const Request &request, const Start &start)
{
    reading_.start([this, &request, start] { state_ = open_at(request, start, stop_); }, stop_);
}

TerminalDialogState Opening::finish(KeySource &keys)
{
    reading_.finish(keys, 0);
    TerminalDialogState state = std::move(state_);
    state.folder.stop.reset(); // an Esc that stopped the first read stops no later one
    return state;
}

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

Following::Woken Following::between_keys(TerminalDialogState &state, KeySource &keys)
{
    // The time before the next key orders the rest of a long list, a step at a time.
    while (!keys.comes_within(0) && order_more_rows(state))
        continue;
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
