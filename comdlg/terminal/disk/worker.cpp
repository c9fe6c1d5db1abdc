/*
 * Runs handed jobs one at a time, in order, on one thread, and writes a byte to a nonblocking pipe
 * after each so the loop's wait on done_fd wakes. mutex_ guards jobs_, busy_ and quit_; changed_
 * wakes serve on a new job or on quit, and wakes finish_all on each job's end.
 */
#include "terminal/disk/worker.h"

#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace comdlg {

Worker::Worker()
{
    // On failure both ends stay -1, and no job's end is ever noted.
    if (pipe2(done_, O_NONBLOCK | O_CLOEXEC) != 0)
        done_[0] = done_[1] = -1;
    try {
        thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error &) {
        // no thread: jobs are done at once
    }
}

Worker::~Worker()
{
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    for (int fd : done_)
        if (fd >= 0)
            close(fd);
}

void Worker::hand(std::function<void()> job)
{
    if (!thread_.joinable()) {
        job();
        if (done_[1] >= 0)
            (void)!write(done_[1], "", 1);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void Worker::take_done()
{
    char notes[64];
    while (done_[0] >= 0 && read(done_[0], notes, sizeof notes) > 0)
        continue;
}

void Worker::finish_all()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // busy_ counts too, because a job taken off jobs_ is still running.
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

// Each job is done outside the lock; the end waits for the jobs handed.
void Worker::serve()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // This returns only once jobs_ is empty, so quit still waits for the jobs already handed.
        changed_.wait(lock, [this] { return !jobs_.empty() || quit_; });
        if (jobs_.empty())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        if (done_[1] >= 0)
            (void)!write(done_[1], "", 1);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace comdlg
