#include "terminal/disk/worker.h"

#include "terminal/tunables.h"

#include <chrono>
#include <system_error>
#include <utility>

#include <poll.h>

namespace comdlg {

LongWork::LongWork()
{
    try {
        thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error &) {
        // no thread: work is done at once
    }
}

LongWork::~LongWork()
{
    if (!thread_.joinable())
        return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (busy_)
            stop_.request_stop();
        changed_.wait(lock, [this] { return !busy_; });
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void LongWork::start(std::function<void()> work, StopToken stop)
{
    if (!thread_.joinable()) {
        work();
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
        work_ = std::move(work);
        stop_ = std::move(stop);
        busy_ = true;
    }
    changed_.notify_all();
}

bool LongWork::done()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !busy_;
}

void LongWork::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
}

void LongWork::finish(KeySource &keys, int alone_ms)
{
    auto done = [this] { return !busy_; };
    std::unique_lock<std::mutex> lock(mutex_);
    if (changed_.wait_for(lock, std::chrono::milliseconds(alone_ms), done))
        return;
    while (!changed_.wait_for(lock, std::chrono::milliseconds(keys_look_ms), done)) {
        if (stop_.stop_requested())
            continue;
        lock.unlock();
        look_at_keys(keys);
        lock.lock();
    }
}

// Keeps the keys waiting; an Esc among them, or a terminal gone, stops the work.
void LongWork::look_at_keys(KeySource &keys)
{
    pollfd wait{keys.fd(), POLLIN, 0};
    if (poll(&wait, 1, 0) != 1)
        return;
    // A terminal that went away reads as ready too: its hang-up comes first.
    if (wait.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        keys.keep_escape();
        stop_.request_stop();
    } else if (keys.keep_waiting()) {
        stop_.request_stop();
    }
}

// The work ends one way: done under the lock, and the waiting side told.
void LongWork::serve()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return work_ || quit_; });
            if (!work_)
                return;
            work = std::move(work_);
            work_ = nullptr;
        }
        work();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
        }
        changed_.notify_all();
    }
}

} // namespace comdlg
