// The terminal dialog over one pass, apart from its drawing: work on a
// second thread while keys are kept (the first read, each event applied),
// and the folder shown followed on disk, which returns the events it saw.
// The screen reads the keys and applies the events; this only asks.
#pragma once

#include "terminal/browse/model.h"
#include "terminal/browse/folder_watch.h"
#include "request/record.h"
#include "request/start.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace comdlg {

// Milliseconds on a clock that only goes forward.
long long now_ms();

// What the work on a second thread asks of the terminal.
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

// A second thread that does one piece of work at a time while the
// terminal's keys are read and kept: an Esc among them, or the terminal
// going away, sets the work's stop token, so that a long read gives up.
// Where no thread can be had, work is done at once.
class KeptKeysWorker {
public:
    KeptKeysWorker();
    ~KeptKeysWorker(); // stops the work in hand, waits for it and ends the thread
    KeptKeysWorker(const KeptKeysWorker &) = delete;
    KeptKeysWorker &operator=(const KeptKeysWorker &) = delete;

    // Hands work to the thread; finish waits for it.
    void start(std::function<void()> work, StopToken stop);

    // Waits for the work in hand, keeping the keys typed meanwhile once it
    // has run for alone_ms: keys typed during shorter work are read after it.
    void finish(KeySource &keys, int alone_ms);

private:
    void serve();
    void wait_done();
    std::mutex mutex_;
    std::condition_variable handed_;
    std::function<void()> work_; // handed, not yet taken
    bool quit_ = false;
    StopToken stop_;  // of the work in hand
    bool busy_ = false; // work handed and not yet finished
    std::atomic<bool> done_work_{false}; // orders the work's writes before finish's return
    int done_[2] = {-1, -1};
    std::thread thread_;
};

// Opens the dialog on a second thread, so that the folder's first read
// does not wait for the terminal to be set up.
class Opening {
public:
    Opening(const Request &request, const Start &start);

    // Waits for the first read, keeping the keys typed meanwhile; Esc, or
    // the terminal going away, stops it.
    TerminalDialogState finish(KeySource &keys);

private:
    TerminalDialogState state_;
    StopToken stop_;
    KeptKeysWorker reading_;
};

// Follows the folder shown on disk: through a watch where there is one,
// else by looking at the folder's time every second.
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
    // Between keys: orders the rest of a long list, then sleeps until a key
    // comes, the folder changes or the terminal goes away.
    Woken between_keys(TerminalDialogState &state, KeySource &keys);

private:
    bool wait_for_key(KeySource &keys);
    bool changes_waiting();
    Event changes_seen();
    FolderWatch watch_;
};

} // namespace comdlg
