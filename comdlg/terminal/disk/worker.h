// Work that can take long (reading a folder) on a second thread, while the
// loop's own thread reads the keys typed meanwhile and keeps them for later.
#pragma once

#include "terminal/disk/stop_token.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace comdlg {

// What the wait for the work asks of the terminal.
class KeySource {
public:
    virtual ~KeySource() = default;
    // Readable when a key is waiting, or the terminal went away.
    virtual int fd() const = 0;
    // Whether a key (or a change of size) comes within ms (0: one is
    // waiting); it stays to be read.
    virtual bool comes_within(int ms) = 0;
    // Reads the keys waiting and keeps them for later; true when one was Esc.
    virtual bool keep_waiting() = 0;
    // The terminal went away: keeps an Esc, since no one is left to answer.
    virtual void keep_escape() = 0;
};

// A second thread that does one piece of work at a time. While the loop
// waits for it, an Esc among the keys, or the terminal going away, sets the
// work's stop token, so that a long read gives up. Where no thread can be
// had, work is done at once.
class LongWork {
public:
    LongWork();
    ~LongWork(); // stops the work in hand, waits for it and ends the thread
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // Hands work to the thread, once the work in hand is done; finish
    // waits for it, or done tells whether it is.
    void start(std::function<void()> work, StopToken stop = {});
    bool done();
    void wait();

    // Waits for the work in hand, keeping the keys typed meanwhile once it
    // has run for alone_ms: keys typed during shorter work are read after it.
    void finish(KeySource &keys, int alone_ms);

private:
    void serve();
    void look_at_keys(KeySource &keys);
    std::mutex mutex_;
    std::condition_variable changed_; // work handed, work done, or the end
    std::function<void()> work_;      // handed, not yet taken
    bool busy_ = false;               // handed and not yet done
    bool quit_ = false;
    StopToken stop_; // of the work in hand
    std::thread thread_;
};

} // namespace comdlg
