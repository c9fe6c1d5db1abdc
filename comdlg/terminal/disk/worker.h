// A thread for the disk's long work (a folder's read, a watch
// set up), a job at a time in the order handed. Its fd becomes readable
// once a job is done, so the loop waits for it beside the terminal. Where
// no thread can be had, a job is done at once.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace comdlg {

class Worker {
public:
    Worker();
    ~Worker(); // does the jobs handed, then ends the thread
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    void hand(std::function<void()> job);
    // Readable once a job is done; take_done empties it.
    int done_fd() const { return done_[0]; }
    void take_done();
    // Returns once every job handed is done.
    void finish_all();

private:
    void serve();
    std::mutex mutex_;
    std::condition_variable changed_; // a job handed, one done, or the end
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool quit_ = false;
    int done_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace comdlg
