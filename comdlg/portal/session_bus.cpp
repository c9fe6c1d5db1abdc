#include "portal/session_bus.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace comdlg {

namespace {

// The whole check, handshake and questions, is given up after this.
constexpr std::chrono::milliseconds check_time{250};

// An address value with D-Bus escapes: bytes other than these are %XX.
std::string escaped(std::string_view value)
{
    static const char plain[] = "-_/.\\";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x80 && std::isalnum(byte)) || (c != '\0' && std::strchr(plain, c))) {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

std::optional<std::string> session_address()
{
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return "unix:path=" + escaped(runtime) + "/bus";
    return std::nullopt;
}

uint64_t microseconds(std::chrono::steady_clock::duration duration)
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
}

} // namespace

// Closed without a flush: what waits to be sent to a bus that never
// answered would hold the close for the library's own timeout.
SessionBus::~SessionBus()
{
    if (bus_)
        sd_bus_close_unref(bus_);
}

bool SessionBus::open(std::string &reason)
{
    std::optional<std::string> address = session_address();
    if (!address) {
        reason = "no session bus: neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is set";
        return false;
    }
    return connect(*address, reason);
}

// The client library's time-outs do not cover the handshake: a bus that
// takes the connection and never answers would hold the caller for good.
bool SessionBus::connect(const std::string &address, std::string &reason)
{
    int r = sd_bus_new(&bus_);
    if (r >= 0)
        r = sd_bus_set_address(bus_, address.c_str());
    if (r >= 0)
        r = sd_bus_set_bus_client(bus_, 1);
    if (r >= 0)
        r = sd_bus_set_method_call_timeout(bus_, microseconds(check_time));
    if (r >= 0)
        r = sd_bus_start(bus_);
    auto deadline = std::chrono::steady_clock::now() + check_time;
    while (r >= 0 && sd_bus_is_ready(bus_) <= 0) {
        r = sd_bus_process(bus_, nullptr);
        if (r != 0)
            continue;
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= left.zero()) {
            reason = "the session bus did not answer within " + std::to_string(check_time.count()) + " ms";
            return false;
        }
        r = sd_bus_wait(bus_, microseconds(left));
        r = r == -EINTR ? 0 : r;
    }
    if (r < 0)
        reason = std::string("cannot reach the session bus: ") + std::strerror(-r);
    return r >= 0;
}

} // namespace comdlg
