// What the portal's Response signal says, read from its message.
#pragma once

#include "portal/portal_filters.h"

#include <cstdint>
#include <optional>
#include <string>

#include <systemd/sd-bus.h>

namespace comdlg {

// What one Response says: taken whole, or refused with the reason.
struct Response {
    uint32_t code = 2;                  // 0 chosen, 1 Cancel, 2 closed
    std::optional<std::string> path;    // the one local file its URIs name
    std::optional<PortalFilter> filter; // the filter in force as it came back, when it has our form
    std::string fault;                  // not empty: the answer cannot be taken, and why
};

// Reads a Response of any content: its code, then of its results the URIs
// (one file URI of this machine is a choice, none is nothing named) and
// the filter in force; other results, as choices, are skipped. A message
// of another form, a result of the wrong type or given twice, more than
// one URI or one that names no local file are a fault.
Response read_response(sd_bus_message *m);

} // namespace comdlg
