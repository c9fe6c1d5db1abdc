// Owners of sd-bus's references, so that no path leaks one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <systemd/sd-bus.h>

namespace comdlg {

struct MessageUnref {
    void operator()(sd_bus_message *m) const { sd_bus_message_unref(m); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// A match or a pending call: unreffing it ends it.
struct SlotUnref {
    void operator()(sd_bus_slot *slot) const { sd_bus_slot_unref(slot); }
};
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;

class BusError {
public:
    BusError() = default;
    ~BusError() { sd_bus_error_free(&error_); }
    BusError(const BusError &) = delete;
    BusError &operator=(const BusError &) = delete;

    sd_bus_error *get() { return &error_; }
    const char *name() const { return error_.name; }
    const char *message() const { return error_.message; }

private:
    sd_bus_error error_{}; // no error yet, as SD_BUS_ERROR_NULL
};

// Reads an array of strings ("as") from where the message stands, adding
// each to strings; sd-bus's negative error where it cannot.
int read_strings(sd_bus_message *m, std::vector<std::string> &strings);

} // namespace comdlg
