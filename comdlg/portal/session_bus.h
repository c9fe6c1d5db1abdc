// A connection to the session bus that gives up quickly where there is no
// desktop, as a terminal user must not wait for a dialog they never see.
#pragma once

#include <string>

#include <systemd/sd-bus.h>

namespace comdlg {

// Owns a connection.
class SessionBus {
public:
    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    // Connects and checks that the desktop's portal is there or can be
    // started; false with the reason when not.
    bool open_to_portal(std::string &reason);
    sd_bus *get() const { return bus_; }

private:
    bool connect(const std::string &address, std::string &reason);
    bool portal_on_bus(std::string &reason);
    sd_bus *bus_ = nullptr;
};

extern const char portal_name[]; // the portal's well-known name

} // namespace comdlg
