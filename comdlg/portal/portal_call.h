// One OpenFile call to the portal, and the wait for the Response that ends it.
#pragma once

#include "portal/bus_owners.h"
#include "portal/portal_filters.h"
#include "portal/portal_rules.h"
#include "portal/response.h"

#include <optional>
#include <string>
#include <vector>

namespace comdlg {

// What one showing of the dialog is asked for, as the bus takes it.
struct Showing {
    std::string parent; // parent_window
    std::string title;
    std::vector<PortalFilter> filters;
    size_t filter = 0; // the one in force
    std::string folder;
};

// One request to the portal: the matches that listen for it and what they
// brought. It stays where it is made, as the matches point to it.
struct Waiting {
    Waiting() = default;
    Waiting(const Waiting &) = delete;
    Waiting &operator=(const Waiting &) = delete;

    std::string handle; // the request's object, where its Response comes from
    std::string portal; // the portal's unique name: only it may answer
    bool answered = false;
    bool portal_gone = false;
    Response response;
    std::string lost_chooser; // a backend, or GNOME's file manager, whose name lost its owner meanwhile
    Slot on_response, on_owners;
};

struct CallResult {
    std::optional<CallFault> fault; // none: the portal took the call
    std::string reason;
};

// Asks the portal for the dialog; waiting listens for its answer from now on.
CallResult send_open_file(sd_bus *bus, const Showing &showing, Waiting &waiting);

struct WaitResult {
    std::optional<Response> response; // none: the answer cannot come
    Choosers choosers;                // what the bus said of the backends meanwhile
    std::string reason;
};

// Until the dialog is done, the portal goes away or the bus fails.
WaitResult wait_for_response(sd_bus *bus, Waiting &waiting);

// Tells the portal to drop a request that it has not answered, so that its
// dialog does not come up later beside another one.
void close_request(sd_bus *bus, const std::string &handle);

} // namespace comdlg
