// A flag that the loop sets and a long read looks at between batches, and
// the count of names the read has so far. Copies share both.
#pragma once

#include "terminal/disk/folder_read.h"

#include <atomic>
#include <memory>

namespace comdlg {

class StopToken {
public:
    bool stop_requested() const { return shared_->stop.load(); }
    void request_stop() const { shared_->stop.store(true); }
    size_t names_read() const { return shared_->names.load(); }
    // What a read asks between batches.
    Interrupt interrupt() const
    {
        return [shared = shared_](size_t names) {
            shared->names.store(names);
            return shared->stop.load();
        };
    }

private:
    struct Shared {
        std::atomic<bool> stop{false};
        std::atomic<size_t> names{0};
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

} // namespace comdlg
