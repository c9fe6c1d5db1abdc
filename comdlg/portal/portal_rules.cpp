/*
 * Decides, without a bus, what is sent to the portal and what its answers mean: the parent window
 * handle, text the bus accepts, faults classified from D-Bus error names, and a Response read
 * together with what the bus said of its choosers. response_outcome checks a fault, then success,
 * then a lost chooser, then the code, then whether any chooser could have drawn the dialog, so an
 * earlier case hides a later one.
 */
#include "portal/portal_rules.h"

#include "request/printable.h"
#include "request/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace comdlg {

namespace {

// Code points that sd-bus refuses in a string although they are UTF-8.
bool is_noncharacter(char32_t code)
{
    // Noncharacters are U+FDD0 to U+FDEF and the last two code points of each plane: 0x1FFFF &
    // 0xFFFE is 0xFFFE.
    return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

bool bus_takes(std::string_view text)
{
    while (!text.empty()) {
        char32_t code = 0;
        size_t length = decode_utf8(text, code);
        // A length of 0 is invalid UTF-8; a NUL is refused too, as a bus string cannot hold one.
        if (length == 0 || code == 0 || is_noncharacter(code))
            return false;
        text.remove_prefix(length);
    }
    return true;
}

bool starts_with(std::string_view text, std::string_view start)
{
    // substr clips to the text's length, so a start longer than the text simply fails to match.
    return text.substr(0, start.size()) == start;
}

// "(name, from file) is not on the session bus and cannot be started"
std::string missing_clause(const MissingChooser &missing)
{
    return "(" + printable(missing.pick.bus_name) + ", from " + printable(missing.pick.from) + ") " +
           (missing.on_bus ? "serves no org.freedesktop.impl.portal.FileChooser"
                           : "is not on the session bus and cannot be started");
}

const char *rule_said(PickRule rule)
{
    return rule == PickRule::use_in ? "portals up to 1.16 pick " : "portals from 1.17 pick ";
}

// Where the portal's version is not known, each of its rules' picks.
std::string missing_said(const std::vector<MissingChooser> &missing)
{
    // One rule's pick is told alone; several are joined, each after the version range whose rule
    // picks it.
    if (missing.size() == 1)
        return "the file chooser it picks for this desktop " + missing_clause(missing[0]);
    std::string said = "no file chooser it may pick for this desktop is there";
    for (size_t i = 0; i < missing.size(); ++i)
        said += (i ? "; " : ": ") + std::string(rule_said(missing[i].rule)) + missing_clause(missing[i]);
    return said;
}

} // namespace

std::string parent_window(const char *windowid, bool on_x11)
{
    // The first character must be a digit, since strtoul would also take leading space or a sign.
    if (!on_x11 || !windowid || *windowid < '0' || *windowid > '9')
        return "";
    char *end = nullptr;
    errno = 0;
    unsigned long id = std::strtoul(windowid, &end, 10);
    if (*end || errno || id == 0 || id > 0xFFFFFFFFul) // X ids are 32 bits; 0 is no window
        return "";
    char handle[24];
    // WINDOWID "41943047" gives "x11:2800007"; the longest handle, "x11:ffffffff", fits the
    // buffer.
    std::snprintf(handle, sizeof handle, "x11:%lx", id);
    return handle;
}

bool shows_on_x11(const char *wayland_display, const char *display)
{
    // An empty WAYLAND_DISPLAY counts as none, so X11 is chosen when only DISPLAY is set and
    // non-empty.
    return (!wayland_display || !*wayland_display) && display && *display;
}

std::string bus_text(std::string_view text)
{
    return bus_takes(text) ? std::string(text) : printable(text);
}

// Unknown service and no owner map to no_portal, spawn errors to cannot_start, an unknown method,
// interface or object to no_chooser, timeouts to timed_out, and anything else to refused.
CallFault call_fault(std::string_view name)
{
    if (name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner")
        return CallFault::no_portal;
    if (starts_with(name, "org.freedesktop.DBus.Error.Spawn."))
        return CallFault::cannot_start;
    if (name == "org.freedesktop.DBus.Error.UnknownMethod" || name == "org.freedesktop.DBus.Error.UnknownInterface" ||
        name == "org.freedesktop.DBus.Error.UnknownObject")
        return CallFault::no_chooser;
    if (name == "org.freedesktop.DBus.Error.Timeout" || name == "org.freedesktop.DBus.Error.NoReply" ||
        name == "org.freedesktop.DBus.Error.TimedOut")
        return CallFault::timed_out;
    return CallFault::refused;
}

std::string fault_reason(CallFault fault, std::string_view message)
{
    switch (fault) {
    case CallFault::no_portal: return "no desktop portal on the session bus";
    case CallFault::cannot_start: return "the desktop's portal cannot start: " + printable(message);
    case CallFault::no_chooser: return "the desktop's portal has no file chooser: its backend cannot start";
    case CallFault::timed_out:
        return "the desktop's portal did not answer within " + std::to_string(call_seconds) + " s";
    case CallFault::refused: break;
    }
    return "the desktop's portal refused the dialog: " + printable(message);
}

bool means_unavailable(CallFault fault)
{
    return fault != CallFault::refused;
}

Outcome response_outcome(const Response &response, const Choosers &choosers)
{
    if (!response.fault.empty())
        return {Outcome::Kind::failed, response.fault};
    if (response.code == 0) // Return with nothing named: the platform's dialog stays
        return {response.path ? Outcome::Kind::chosen : Outcome::Kind::ask_again, {}};
    if (!choosers.lost.empty()) // the portal answers a backend's end as it answers Escape
        return {Outcome::Kind::failed, "the desktop's file chooser (" + printable(choosers.lost) +
                                     ") ended while its dialog was open"};
    // Code 1 is a cancel and 2 an end in some other way; both may still be no dialog when no
    // chooser could have drawn one.
    if (response.code != 1 && response.code != 2)
        return {Outcome::Kind::failed, "the desktop's dialog ended with the unknown response " + std::to_string(response.code)};
    if (!choosers.any)
        return {Outcome::Kind::no_dialog, "the desktop's portal answered without a dialog: no file chooser "
                                    "(org.freedesktop.impl.portal.desktop.*) was on the session bus"};
    if (!choosers.missing.empty())
        return {Outcome::Kind::no_dialog, "the desktop's portal answered without a dialog: " + missing_said(choosers.missing)};
    return {Outcome::Kind::cancelled, {}};
}

bool is_portal_backend(std::string_view name)
{
    return starts_with(name, "org.freedesktop.impl.portal.desktop.");
}

bool drew_the_dialog(std::string_view lost, const std::vector<std::string> &owned)
{
    if (is_portal_backend(lost))
        return true;
    return lost == gnome_file_manager &&
           std::find(owned.begin(), owned.end(), "org.freedesktop.impl.portal.desktop.gnome") != owned.end();
}

} // namespace comdlg
