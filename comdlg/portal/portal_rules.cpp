#include "portal/portal_rules.h"

#include "request/printable.h"
#include "request/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace comdlg {

namespace {

// Code points that sd-bus refuses in a string although they are UTF-8.
bool is_noncharacter(char32_t code)
{
    return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

bool bus_takes(std::string_view text)
{
    while (!text.empty()) {
        char32_t code = 0;
        size_t length = decode_utf8(text, code);
        if (length == 0 || code == 0 || is_noncharacter(code))
            return false;
        text.remove_prefix(length);
    }
    return true;
}

bool starts_with(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

} // namespace

std::string parent_window(const char *windowid, bool on_x11)
{
    if (!on_x11 || !windowid || *windowid < '0' || *windowid > '9')
        return "";
    char *end = nullptr;
    errno = 0;
    unsigned long id = std::strtoul(windowid, &end, 10);
    if (*end || errno || id == 0 || id > 0xFFFFFFFFul) // X ids are 32 bits; 0 is no window
        return "";
    char handle[24];
    std::snprintf(handle, sizeof handle, "x11:%lx", id);
    return handle;
}

bool shows_on_x11(const char *wayland_display, const char *display)
{
    return (!wayland_display || !*wayland_display) && display && *display;
}

std::string bus_text(std::string_view text)
{
    return bus_takes(text) ? std::string(text) : printable(text);
}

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
    if (response.code != 1 && response.code != 2)
        return {Outcome::Kind::failed, "the desktop's dialog ended with the unknown response " + std::to_string(response.code)};
    if (!choosers.any)
        return {Outcome::Kind::no_dialog, "the desktop's portal answered without a dialog: no file chooser "
                                    "(org.freedesktop.impl.portal.desktop.*) was on the session bus"};
    if (!choosers.unstartable.empty())
        return {Outcome::Kind::no_dialog, "the desktop's portal answered without a dialog: the file chooser it picks "
                                    "for this desktop (" + printable(choosers.unstartable) +
                                    ") is not on the session bus and cannot be started"};
    return {Outcome::Kind::cancelled, {}};
}

bool is_portal_backend(std::string_view name)
{
    return starts_with(name, "org.freedesktop.impl.portal.desktop.");
}

namespace {

// The items of a ';' list, or of a ':' one.
std::vector<std::string_view> items_of(std::string_view list, char separator)
{
    std::vector<std::string_view> items;
    for (size_t start = 0; start < list.size();) {
        size_t end = std::min(list.find(separator, start), list.size());
        if (end > start)
            items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool same_folded(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A key's value in the file's [portal] group, or "".
std::string_view portal_key(std::string_view text, std::string_view key)
{
    bool in_group = false;
    for (std::string_view line : items_of(text, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line[0] == '[')
            in_group = line == "[portal]";
        else if (in_group && starts_with(line, key) && line.size() > key.size() && line[key.size()] == '=')
            return line.substr(key.size() + 1);
    }
    return {};
}

bool lists(std::string_view list, std::string_view item)
{
    for (std::string_view each : items_of(list, ';'))
        if (same_folded(each, item))
            return true;
    return false;
}

} // namespace

std::optional<PickedChooser> picked_chooser(std::vector<PortalFile> files, std::string_view desktops)
{
    std::sort(files.begin(), files.end(), [](const PortalFile &a, const PortalFile &b) { return a.name < b.name; });
    for (const PortalFile &file : files) {
        std::string_view bus_name = portal_key(file.text, "DBusName");
        if (bus_name.empty() || !lists(portal_key(file.text, "Interfaces"), "org.freedesktop.impl.portal.FileChooser"))
            continue;
        for (std::string_view desktop : items_of(desktops, ':'))
            if (lists(portal_key(file.text, "UseIn"), desktop))
                return PickedChooser{file.name, std::string(bus_name)};
    }
    return std::nullopt;
}

} // namespace comdlg
