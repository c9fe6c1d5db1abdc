// A flag that the side waiting for the user sets and a long read looks at
// between batches. Copies share the flag.
#pragma once

#include "terminal/browse/listing.h"

#include <atomic>
#include <memory>

namespace comdlg {

class StopToken {
public:
    bool stop_requested() const { return flag_->load(); }
    void request_stop() const { flag_->store(true); }
    void reset() const { flag_->store(false); }
    // What a read asks between batches.
    Interrupt interrupt() const
    {
        return [flag = flag_] { return flag->load(); };
    }

private:
    std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace comdlg
