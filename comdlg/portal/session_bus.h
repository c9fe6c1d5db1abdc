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

    // Connects; false with the reason when there is no bus to reach. Whether
    // the portal is there the first call tells: asking first would cost
    // every dialog, and a display without a portal, a round trip more.
    bool open(std::string &reason);
    sd_bus *get() const { return bus_; }

private:
    bool connect(const std::string &address, std::string &reason);
    sd_bus *bus_ = nullptr;
};

} // namespace comdlg
