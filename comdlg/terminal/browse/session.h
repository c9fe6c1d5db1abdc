// The terminal dialog over one pass, apart from its drawing: the first read
// on a second thread, the folder shown followed on disk, and what a long
// read asks between batches. The screen reads the keys; this only asks.
#pragma once

#include "dialog.h"
#include "folder_watch.h"
#include "record.h"
#include "start.h"

#include <atomic>
#include <thread>

namespace comdlg {

// Milliseconds on a clock that only goes forward.
long long now_ms();

// What the browsing side asks of the terminal.
class Keys {
public:
    virtual ~Keys() = default;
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

// Opens the dialog on a second thread, so that the folder's first read
// does not wait for the terminal to be set up.
class Opening {
public:
    Opening(const Request &request, const Start &start);
    ~Opening();
    Opening(const Opening &) = delete;
    Opening &operator=(const Opening &) = delete;

    // Waits for the first read, keeping the keys typed meanwhile; Esc, or
    // the terminal going away, stops it. Later reads ask keys between batches.
    DialogState finish(Keys &keys);

private:
    void join();
    DialogState state_;
    std::atomic<bool> stop_{false};
    int done_[2] = {-1, -1};
    std::thread reader_;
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
    // it is not watched yet. True when that changed the state.
    bool watch_shown(DialogState &state);

    enum class Wake { key, changed, hung_up };
    // Between keys: orders the rest of a long list, then sleeps until a key
    // comes, the folder changes (shown before the keys that follow: changed)
    // or the terminal goes away.
    Wake between_keys(DialogState &state, Keys &keys);

private:
    bool wait_for_key(Keys &keys);
    bool changes_waiting();
    void show_changes(DialogState &state);
    FolderWatch watch_;
};

} // namespace comdlg
