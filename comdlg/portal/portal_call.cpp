/*
 * Asks the desktop portal for one OpenFile dialog over sd-bus and waits for the Response signal
 * that ends it. send_open_file predicts the request's object path from the caller's unique name
 * and a fresh token. It installs matches for Response and NameOwnerChanged that write into the
 * caller's Waiting, and only then makes the call; the reply gives the portal's unique name and the
 * path it really uses. wait_for_response drives the bus until those matches mark the request
 * answered or the portal gone. Waiting must stay put while the matches hold its address.
 */
#include "portal/portal_call.h"

#include "portal/choosers.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace comdlg {

namespace {

const char portal_name[] = "org.freedesktop.portal.Desktop";
const char portal_path[] = "/org/freedesktop/portal/desktop";

// Appends one filter as the portal's (sa(us)) struct: its name, then each glob paired with kind 0,
// a glob, where 1 would be a MIME type. Each step runs only while the last succeeded, so the first
// negative sd-bus error is what returns.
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

// Closes the variant, then the dict entry, the reverse of open_option's order.
int close_option(sd_bus_message *m)
{
    int r = sd_bus_message_close_container(m);
    return r >= 0 ? sd_bus_message_close_container(m) : r;
}

// Builds the a{sv} options: the token that names the request's path, multiple as false for one
// file, the button, the filters with the one in force, and the start folder. showing.filter must
// index showing.filters, and no filter option is sent when there are none.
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

// Takes only the first Response whose sender is the recorded portal and whose path is the handle;
// the match filters by path alone, so the sender is checked here.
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

// The portal going, or one of its backends, or the file manager that draws
// GNOME's chooser: the bus says so before the portal answers for a chooser
// that went.
int on_owner_changed(sd_bus_message *m, void *data, sd_bus_error *)
{
    auto &waiting = *static_cast<Waiting *>(data);
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0)
        return 0;
    // A unique name losing its owner is the portal's process leaving the bus, and the wait then
    // stops, as no Response can come.
    if (!waiting.portal.empty() && waiting.portal == old_owner)
        waiting.portal_gone = true;
    // Only a name that had an owner and now has none counts, so a hand-over to a new owner is no
    // loss; a later loss overwrites an earlier one.
    if ((is_portal_backend(name) || name == gnome_file_manager) && *old_owner && !*new_owner)
        waiting.lost_chooser = name;
    return 0;
}

// The portal builds request paths from the caller's unique name without its ':' and with '.' as
// '_': ":1.42" becomes "1_42".
std::string sender_part(const char *unique)
{
    std::string part = unique[0] == ':' ? unique + 1 : unique;
    for (char &c : part)
        c = c == '.' ? '_' : c;
    return part;
}

// The process id and a per-process counter keep tokens apart between calls and between programs:
// "openprobe1234_1", then "openprobe1234_2".
std::string new_token()
{
    static unsigned count = 0;
    return "openprobe" + std::to_string(getpid()) + "_" + std::to_string(++count);
}

// Listens for Response at waiting.handle from any sender; storing the slot in waiting replaces the
// match kept there before.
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

// Without an error name the failure is sd-bus's own, told as refused with the errno text; with
// one, the name chooses the fault, and its message, else the name, is the detail.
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
    // The reply's object path is the one the portal really uses: when it differs from the
    // predicted one, the Response is listened for there instead. The reply's sender becomes the
    // only one whose Response counts.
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

} // namespace

CallResult send_open_file(sd_bus *bus, const Showing &showing, Waiting &waiting)
{
    const char *unique = nullptr;
    int r = sd_bus_get_unique_name(bus, &unique);
    if (r < 0)
        return {CallFault::refused, bus_failure(r)};
    std::string token = new_token();
    // With unique name ":1.42" and token "openprobe1234_1", the handle is
    // "/org/freedesktop/portal/desktop/request/1_42/openprobe1234_1".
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
    // sd_bus_process returns 0 when nothing is queued, and only then does the loop block in
    // sd_bus_wait with no timeout; an EINTR from either is taken as 0 and the loop goes on.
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

// Sends Close on the request's object without asking for a reply, and flushes so that the message
// leaves before the caller goes on; any failure is ignored, as nothing is owed back.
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
