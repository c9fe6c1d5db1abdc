#include "portal/portal_call.h"

#include "request/path.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <dirent.h>

#include <unistd.h>

namespace comdlg {

namespace {

const char portal_name[] = "org.freedesktop.portal.Desktop";
const char portal_path[] = "/org/freedesktop/portal/desktop";

int append_filter(sd_bus_message *m, const PortalFilter &filter)
{
    int r = sd_bus_message_open_container(m, 'r', "sa(us)");
    if (r >= 0)
        r = sd_bus_message_append(m, "s", filter.name.c_str());
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'a', "(us)");
    for (size_t i = 0; r >= 0 && i < filter.globs.size(); ++i)
        r = sd_bus_message_append(m, "(us)", 0u, filter.globs[i].c_str());
    if (r >= 0)
        r = sd_bus_message_close_container(m);
    if (r >= 0)
        r = sd_bus_message_close_container(m);
    return r;
}

// Opens the dict entry key, a variant of the given type; the caller closes both.
int open_option(sd_bus_message *m, const char *key, const char *type)
{
    int r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0)
        r = sd_bus_message_append(m, "s", key);
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'v', type);
    return r;
}

int close_option(sd_bus_message *m)
{
    int r = sd_bus_message_close_container(m);
    return r >= 0 ? sd_bus_message_close_container(m) : r;
}

int append_options(sd_bus_message *m, const std::string &token, const Showing &showing)
{
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    if (r >= 0 && (r = open_option(m, "handle_token", "s")) >= 0 &&
        (r = sd_bus_message_append(m, "s", token.c_str())) >= 0)
        r = close_option(m);
    if (r >= 0 && (r = open_option(m, "multiple", "b")) >= 0 && (r = sd_bus_message_append(m, "b", 0)) >= 0)
        r = close_option(m);
    // The platform's dialog's button, with its mnemonic.
    if (r >= 0 && (r = open_option(m, "accept_label", "s")) >= 0 && (r = sd_bus_message_append(m, "s", "_Open")) >= 0)
        r = close_option(m);
    const std::vector<PortalFilter> &filters = showing.filters;
    if (r >= 0 && !filters.empty()) {
        if ((r = open_option(m, "filters", "a(sa(us))")) >= 0)
            r = sd_bus_message_open_container(m, 'a', "(sa(us))");
        for (size_t i = 0; r >= 0 && i < filters.size(); ++i)
            r = append_filter(m, filters[i]);
        if (r >= 0 && (r = sd_bus_message_close_container(m)) >= 0)
            r = close_option(m);
        if (r >= 0 && (r = open_option(m, "current_filter", "(sa(us))")) >= 0 &&
            (r = append_filter(m, filters[showing.filter])) >= 0)
            r = close_option(m);
    }
    // A path of bytes, NUL-terminated.
    if (r >= 0 && (r = open_option(m, "current_folder", "ay")) >= 0 &&
        (r = sd_bus_message_append_array(m, 'y', showing.folder.c_str(), showing.folder.size() + 1)) >= 0)
        r = close_option(m);
    if (r >= 0)
        r = sd_bus_message_close_container(m);
    return r;
}

int on_response(sd_bus_message *m, void *data, sd_bus_error *)
{
    auto &waiting = *static_cast<Waiting *>(data);
    const char *sender = sd_bus_message_get_sender(m);
    const char *path = sd_bus_message_get_path(m);
    if (waiting.answered || waiting.portal.empty() || !sender || waiting.portal != sender || !path ||
        waiting.handle != path)
        return 0; // not from the portal, or not for this request
    waiting.response = read_response(m);
    waiting.answered = true;
    return 0;
}

// The portal going, or one of its backends: the bus says so before the
// portal answers for a backend that went.
int on_owner_changed(sd_bus_message *m, void *data, sd_bus_error *)
{
    auto &waiting = *static_cast<Waiting *>(data);
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0)
        return 0;
    if (!waiting.portal.empty() && waiting.portal == old_owner)
        waiting.portal_gone = true;
    if (is_portal_backend(name) && *old_owner && !*new_owner)
        waiting.lost_chooser = name;
    return 0;
}

std::string sender_part(const char *unique)
{
    std::string part = unique[0] == ':' ? unique + 1 : unique;
    for (char &c : part)
        c = c == '.' ? '_' : c;
    return part;
}

std::string new_token()
{
    static unsigned count = 0;
    return "openprobe" + std::to_string(getpid()) + "_" + std::to_string(++count);
}

int watch_handle(sd_bus *bus, Waiting &waiting)
{
    sd_bus_slot *slot = nullptr;
    int r = sd_bus_match_signal(bus, &slot, nullptr, waiting.handle.c_str(), "org.freedesktop.portal.Request",
                                "Response", on_response, &waiting);
    waiting.on_response.reset(slot);
    return r;
}

int watch_owners(sd_bus *bus, Waiting &waiting)
{
    sd_bus_slot *slot = nullptr;
    int r = sd_bus_match_signal(bus, &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "NameOwnerChanged", on_owner_changed, &waiting);
    waiting.on_owners.reset(slot);
    return r;
}

int new_open_file(sd_bus *bus, Message &call, const std::string &token, const Showing &showing)
{
    sd_bus_message *m = nullptr;
    int r = sd_bus_message_new_method_call(bus, &m, portal_name, portal_path, "org.freedesktop.portal.FileChooser",
                                           "OpenFile");
    call.reset(m);
    if (r >= 0)
        r = sd_bus_message_append(m, "ss", showing.parent.c_str(), showing.title.c_str());
    if (r >= 0)
        r = append_options(m, token, showing);
    return r;
}

std::string bus_failure(int r)
{
    return std::string("the session bus failed: ") + std::strerror(-r);
}

CallResult call_failed(int r, const BusError &error)
{
    if (!error.name())
        return {CallFault::refused, "the desktop's portal refused the dialog: " + std::string(std::strerror(-r))};
    CallFault fault = call_fault(error.name());
    return {fault, fault_reason(fault, error.message() ? error.message() : error.name())};
}

// Very old portals choose the request's object themselves.
CallResult take_handle(sd_bus *bus, sd_bus_message *reply, Waiting &waiting)
{
    const char *handle = nullptr;
    int r = sd_bus_message_read(reply, "o", &handle);
    if (r >= 0) {
        const char *sender = sd_bus_message_get_sender(reply);
        waiting.portal = sender ? sender : "";
        if (waiting.handle != handle) {
            waiting.handle = handle;
            r = watch_handle(bus, waiting);
        }
    }
    if (r < 0)
        return {CallFault::refused, bus_failure(r)};
    return {};
}

// The names the bus lists by one of its methods; a bus that does not say
// lists none.
std::vector<std::string> bus_names(sd_bus *bus, const char *method)
{
    BusError error;
    sd_bus_message *reply = nullptr;
    int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                               error.get(), &reply, "");
    Message owned_reply(reply);
    char **names = nullptr;
    if (r >= 0)
        r = sd_bus_message_read_strv(reply, &names);
    std::vector<std::string> listed;
    for (char **name = names; r >= 0 && name && *name; ++name)
        listed.emplace_back(*name);
    for (char **name = names; name && *name; ++name)
        std::free(*name);
    std::free(names);
    return listed;
}

bool ends_with(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string env(const char *name, const char *otherwise = "")
{
    const char *value = std::getenv(name);
    return value && *value ? value : otherwise;
}

// The names in a folder that end so; none where it cannot be read.
std::vector<std::string> names_ending(const std::string &folder, const std::string &end)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(folder.c_str()), closedir);
    for (dirent *entry = dir ? readdir(dir.get()) : nullptr; entry; entry = readdir(dir.get()))
        if (ends_with(entry->d_name, end))
            names.emplace_back(entry->d_name);
    return names;
}

// Whether a portals.conf may choose the portal's backends: newer portals
// read them before the .portal files' own rule.
bool portals_conf_found()
{
    std::string folders = env("XDG_CONFIG_HOME", (env("HOME") + "/.config").c_str()) + ":" +
                          env("XDG_CONFIG_DIRS", "/etc/xdg") + ":" + env("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    for (size_t start = 0; start < folders.size();) {
        size_t end = std::min(folders.find(':', start), folders.size());
        std::string folder = folders.substr(start, end - start) + "/xdg-desktop-portal";
        start = end + 1;
        if (!names_ending(folder, "portals.conf").empty())
            return true;
    }
    return false;
}

std::vector<PortalFile> portal_files(const std::string &folder)
{
    std::vector<PortalFile> files;
    for (std::string &name : names_ending(folder, ".portal")) {
        std::ifstream in(join_path(folder, name));
        std::ostringstream text;
        text << in.rdbuf();
        files.push_back({std::move(name), text.str()});
    }
    return files;
}

bool listed(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The chooser that the portal's .portal files pick for this desktop, when
// its name is not among those owned and the bus cannot start it: no dialog
// can have come from it. Not said where a portals.conf may pick another,
// or where the bus does not say what it can start.
std::string unstartable_chooser(sd_bus *bus, const std::vector<std::string> &owned)
{
    if (portals_conf_found())
        return {};
    std::optional<PickedChooser> pick =
        picked_chooser(portal_files(env("XDG_DESKTOP_PORTAL_DIR", "/usr/share/xdg-desktop-portal/portals")),
                       env("XDG_CURRENT_DESKTOP"));
    if (!pick || listed(owned, pick->bus_name))
        return {};
    std::vector<std::string> startable = bus_names(bus, "ListActivatableNames");
    if (startable.empty() || listed(startable, pick->bus_name))
        return {};
    return pick->bus_name + ", from " + pick->file;
}

// What the bus says of the choosers after a cancel, which may be one that
// none drew. A bus that does not list its names (one that answers lists
// its own at least) is taken to have one, so that a cancel stays one.
Choosers choosers_after_cancel(sd_bus *bus, std::string lost)
{
    Choosers choosers{std::move(lost), true, {}};
    if (!choosers.lost.empty())
        return choosers;
    std::vector<std::string> owned = bus_names(bus, "ListNames");
    choosers.any = owned.empty() || std::any_of(owned.begin(), owned.end(), [](const std::string &name) {
                       return is_portal_backend(name);
                   });
    if (choosers.any && !owned.empty())
        choosers.unstartable = unstartable_chooser(bus, owned);
    return choosers;
}

} // namespace

CallResult send_open_file(sd_bus *bus, const Showing &showing, Waiting &waiting)
{
    const char *unique = nullptr;
    int r = sd_bus_get_unique_name(bus, &unique);
    if (r < 0)
        return {CallFault::refused, bus_failure(r)};
    std::string token = new_token();
    waiting.handle = std::string(portal_path) + "/request/" + sender_part(unique) + "/" + token;
    // The answer may come before the call returns: listen first.
    r = watch_handle(bus, waiting);
    if (r >= 0)
        r = watch_owners(bus, waiting);
    if (r < 0)
        return {CallFault::refused, bus_failure(r)};
    Message call;
    BusError error;
    sd_bus_message *reply = nullptr;
    r = new_open_file(bus, call, token, showing);
    if (r >= 0)
        r = sd_bus_call(bus, call.get(), call_seconds * 1'000'000ull, error.get(), &reply);
    Message owned_reply(reply);
    if (r < 0)
        return call_failed(r, error);
    return take_handle(bus, reply, waiting);
}

WaitResult wait_for_response(sd_bus *bus, Waiting &waiting)
{
    int r = 0;
    while (r >= 0 && !waiting.answered && !waiting.portal_gone) {
        r = sd_bus_process(bus, nullptr);
        if (r == 0)
            r = sd_bus_wait(bus, UINT64_MAX);
        r = r == -EINTR ? 0 : r;
    }
    if (r < 0)
        return {std::nullopt, {}, bus_failure(r)};
    if (waiting.portal_gone)
        return {std::nullopt, {}, "the desktop's portal went away while its dialog was open"};
    // Only a cancel may be one that no chooser drew: ask then alone.
    Choosers choosers = waiting.response.code != 0 ? choosers_after_cancel(bus, waiting.lost_chooser)
                                                   : Choosers{waiting.lost_chooser, true, {}};
    return {std::move(waiting.response), std::move(choosers), {}};
}

void close_request(sd_bus *bus, const std::string &handle)
{
    sd_bus_message *m = nullptr;
    int r = sd_bus_message_new_method_call(bus, &m, portal_name, handle.c_str(), "org.freedesktop.portal.Request",
                                           "Close");
    Message close(m);
    if (r >= 0)
        r = sd_bus_message_set_expect_reply(m, 0); // the portal is not answering
    if (r >= 0 && sd_bus_send(bus, m, nullptr) >= 0)
        sd_bus_flush(bus);
}

} // namespace comdlg
