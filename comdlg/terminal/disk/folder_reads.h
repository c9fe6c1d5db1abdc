// The reads a step asks, done on the worker and answered with a
// folder_read event; or done at once, as the tests' driver does.
#pragma once

#include "terminal/browse/event.h"
#include "terminal/browse/reads.h"
#include "terminal/disk/folder_read.h"
#include "terminal/disk/stop_token.h"
#include "terminal/disk/worker.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace comdlg {

// Does what a read asks, at once; a lookup given up has no resolution.
FolderAnswer perform(const FolderRead &read, const Interrupt &interrupted = {});

// The details a step asks of the rows on screen, as the event that brings them.
struct RowLook;
Event look_at(const std::vector<RowLook> &rows);

class FolderReads {
public:
    explicit FolderReads(Worker &worker) : worker_(worker) {}
    ~FolderReads(); // gives the read in hand up, and waits for it
    FolderReads(const FolderReads &) = delete;
    FolderReads &operator=(const FolderReads &) = delete;

    // Starts a read; the one before is answered first.
    void start(FolderRead read, long long now_ms);
    bool pending() const { return pending_; }
    // Whether the work pending is Enter's lookup, not a folder's read.
    bool looking_up() const { return looking_up_; }
    // Esc, or the terminal gone: the read in hand gives up.
    void stop() const { stop_.request_stop(); }
    size_t names_read() const { return stop_.names_read(); }
    long long started_ms() const { return started_ms_; }
    // The answer, once the worker has it.
    std::optional<Event> answer();

private:
    struct Slot {
        std::mutex mutex;
        std::optional<FolderAnswer> answer;
    };
    Worker &worker_;
    StopToken stop_;
    std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
    bool pending_ = false;
    bool looking_up_ = false;
    long long started_ms_ = 0;
};

} // namespace comdlg
