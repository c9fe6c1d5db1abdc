#include "portal_module.h"

#include "path.h"
#include "portal_filters.h"
#include "printable.h"
#include "resolve.h"
#include "session_bus.h"
#include "uri.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace comdlg {

namespace {

const char portal_name[] = "org.freedesktop.portal.Desktop";
const char portal_path[] = "/org/freedesktop/portal/desktop";

// The call returns once the dialog is up; starting the portal and its
// backend first may take a while. The user's answer is waited for apart.
constexpr uint64_t call_time_us = 25'000'000;

// What one showing of the dialog is asked for.
struct Showing {
    std::string title;
    size_t filter = 0; // the pair in force
    std::string folder;
};

// What the dialog answered.
struct Response {
    uint32_t code = 2;                 // 0 chosen, 1 Cancel, 2 closed
    std::vector<std::string> uris;
    std::optional<PortalFilter> filter; // the filter in force, as it came back
};

// What the signals waited for bring in.
struct Waiting {
    std::string handle;    // the request's object, where its Response comes from
    std::string portal;    // the portal's unique name: only it may answer
    bool answered = false;
    bool portal_gone = false;
    int error = 0;         // a Response that could not be read
    Response response;
};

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

int append_options(sd_bus_message *m, const std::string &token, const std::vector<PortalFilter> &filters,
                   const Showing &showing)
{
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    if (r >= 0 && (r = open_option(m, "handle_token", "s")) >= 0 &&
        (r = sd_bus_message_append(m, "s", token.c_str())) >= 0)
        r = close_option(m);
    if (r >= 0 && (r = open_option(m, "multiple", "b")) >= 0 && (r = sd_bus_message_append(m, "b", 0)) >= 0)
        r = close_option(m);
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

// A filter that came back; one with a MIME type is none of ours.
int read_filter(sd_bus_message *m, std::optional<PortalFilter> &filter)
{
    PortalFilter read;
    const char *name = nullptr;
    bool ours = true;
    int r = sd_bus_message_enter_container(m, 'r', "sa(us)");
    if (r >= 0)
        r = sd_bus_message_read(m, "s", &name);
    if (r >= 0) {
        read.name = name;
        r = sd_bus_message_enter_container(m, 'a', "(us)");
    }
    uint32_t kind = 0;
    const char *glob = nullptr;
    while (r >= 0 && (r = sd_bus_message_read(m, "(us)", &kind, &glob)) > 0) {
        ours = ours && kind == 0;
        read.globs.emplace_back(glob);
    }
    if (r >= 0)
        r = sd_bus_message_exit_container(m);
    if (r >= 0)
        r = sd_bus_message_exit_container(m);
    if (r >= 0 && ours)
        filter = std::move(read);
    return r;
}

// One result: the chosen URIs and the filter in force are kept, the rest skipped.
int read_result(sd_bus_message *m, Response &response)
{
    const char *key = nullptr;
    const char *type = nullptr;
    int r = sd_bus_message_read(m, "s", &key);
    if (r >= 0)
        r = sd_bus_message_peek_type(m, nullptr, &type);
    if (r < 0)
        return r;
    bool uris = std::strcmp(key, "uris") == 0 && std::strcmp(type, "as") == 0;
    bool filter = std::strcmp(key, "current_filter") == 0 && std::strcmp(type, "(sa(us))") == 0;
    if (!uris && !filter)
        return sd_bus_message_skip(m, "v");
    r = sd_bus_message_enter_container(m, 'v', type);
    if (r >= 0 && uris) {
        char **list = nullptr;
        r = sd_bus_message_read_strv(m, &list);
        for (char **uri = list; uri && *uri; ++uri) {
            response.uris.emplace_back(*uri);
            std::free(*uri);
        }
        std::free(list);
    } else if (r >= 0) {
        r = read_filter(m, response.filter);
    }
    return r >= 0 ? sd_bus_message_exit_container(m) : r;
}

int read_response(sd_bus_message *m, Response &response)
{
    int r = sd_bus_message_read(m, "u", &response.code);
    if (r >= 0)
        r = sd_bus_message_enter_container(m, 'a', "{sv}");
    while (r >= 0 && (r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        r = read_result(m, response);
        if (r >= 0)
            r = sd_bus_message_exit_container(m);
    }
    return r >= 0 ? sd_bus_message_exit_container(m) : r;
}

int on_response(sd_bus_message *m, void *data, sd_bus_error *)
{
    auto &waiting = *static_cast<Waiting *>(data);
    const char *sender = sd_bus_message_get_sender(m);
    const char *path = sd_bus_message_get_path(m);
    if (waiting.answered || waiting.portal.empty() || !sender || waiting.portal != sender || !path ||
        waiting.handle != path)
        return 0; // not from the portal, or not for this request
    waiting.error = read_response(m, waiting.response);
    waiting.answered = true;
    return 0;
}

int on_owner_changed(sd_bus_message *m, void *data, sd_bus_error *)
{
    auto &waiting = *static_cast<Waiting *>(data);
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) >= 0 && !waiting.portal.empty() && waiting.portal == old_owner)
        waiting.portal_gone = true;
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

int watch_handle(sd_bus *bus, sd_bus_slot **slot, Waiting &waiting)
{
    if (*slot)
        *slot = sd_bus_slot_unref(*slot);
    return sd_bus_match_signal(bus, slot, nullptr, waiting.handle.c_str(), "org.freedesktop.portal.Request",
                               "Response", on_response, &waiting);
}

// How a call failed, for standard error.
std::string failure(const char *what, int r, const sd_bus_error *error = nullptr)
{
    std::string text = std::string(what) + ": ";
    text += error && error->message ? printable(error->message) : std::strerror(-r);
    return text;
}

// Shows the dialog once and waits for its answer. False with the reason
// when the bus or the portal fails; unknown set when the portal has no file
// chooser at all.
bool show(sd_bus *bus, const std::vector<PortalFilter> &filters, const Showing &showing, Response &response,
          std::string &reason, bool &unknown)
{
    const char *unique = nullptr;
    int r = sd_bus_get_unique_name(bus, &unique);
    if (r < 0) {
        reason = failure("the session bus failed", r);
        return false;
    }
    Waiting waiting;
    std::string token = new_token();
    waiting.handle = std::string(portal_path) + "/request/" + sender_part(unique) + "/" + token;
    sd_bus_slot *response_slot = nullptr, *owner_slot = nullptr;
    sd_bus_message *call = nullptr, *reply = nullptr;
    sd_bus_error error{}; // no error yet, as SD_BUS_ERROR_NULL
    // The answer may come before the call returns: listen first.
    r = watch_handle(bus, &response_slot, waiting);
    if (r >= 0)
        r = sd_bus_match_signal(bus, &owner_slot, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "NameOwnerChanged", on_owner_changed, &waiting);
    if (r >= 0)
        r = sd_bus_message_new_method_call(bus, &call, portal_name, portal_path, "org.freedesktop.portal.FileChooser",
                                           "OpenFile");
    if (r >= 0)
        r = sd_bus_message_append(call, "ss", "", showing.title.c_str());
    if (r >= 0)
        r = append_options(call, token, filters, showing);
    if (r >= 0)
        r = sd_bus_call(bus, call, call_time_us, &error, &reply);
    const char *handle = nullptr;
    if (r >= 0 && (r = sd_bus_message_read(reply, "o", &handle)) >= 0) {
        waiting.portal = sd_bus_message_get_sender(reply) ? sd_bus_message_get_sender(reply) : "";
        if (waiting.handle != handle) {
            waiting.handle = handle;
            r = watch_handle(bus, &response_slot, waiting);
        }
    }
    unknown = sd_bus_error_has_names(&error, SD_BUS_ERROR_UNKNOWN_METHOD, SD_BUS_ERROR_UNKNOWN_INTERFACE,
                                     SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
    if (r < 0)
        reason = failure("the desktop's portal refused the dialog", r, &error);
    while (r >= 0 && !waiting.answered && !waiting.portal_gone) {
        r = sd_bus_process(bus, nullptr);
        if (r == 0)
            r = sd_bus_wait(bus, UINT64_MAX);
        r = r == -EINTR ? 0 : r;
        if (r < 0)
            reason = failure("the session bus failed", r);
    }
    if (r >= 0 && waiting.portal_gone) {
        reason = "the desktop's portal went away while its dialog was open";
        r = -ECONNRESET;
    }
    if (r >= 0 && waiting.error < 0) {
        reason = "the desktop's portal answered in a form not understood";
        r = waiting.error;
    }
    response = std::move(waiting.response);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_slot_unref(owner_slot);
    sd_bus_slot_unref(response_slot);
    return r >= 0;
}

Answer failed(std::string reason)
{
    Answer answer;
    answer.kind = Answer::failed;
    answer.error = CDERR_DIALOGFAILURE;
    answer.reason = std::move(reason);
    return answer;
}

Answer chosen(std::string path, size_t filter)
{
    Answer answer;
    answer.kind = Answer::chosen;
    answer.path = std::move(path);
    answer.filter = filter;
    return answer;
}

} // namespace

Answer show_portal_dialog(const Request &request, const Start &start)
{
    Answer answer;
    SessionBus bus;
    if (!bus.open(answer.reason))
        return answer;
    std::vector<PortalFilter> filters = portal_filters(request.filters);
    TypedContext context{start.home, request.default_extension, request.flags};
    Showing showing{request.title, request.filter, start.folder};
    for (bool first = true;; first = false) {
        Response response;
        std::string reason;
        bool unknown = false;
        if (!show(bus.get(), filters, showing, response, reason, unknown)) {
            if (first && unknown) { // no portal, or one without a file chooser: no desktop dialog here
                answer.reason = "no desktop portal on the session bus";
                return answer;
            }
            return failed(reason);
        }
        if (response.code != 0) {
            answer.kind = Answer::cancelled;
            return answer;
        }
        if (response.uris.size() != 1)
            return failed("the desktop's dialog chose " + std::to_string(response.uris.size()) + " files, not one");
        std::optional<std::string> path = file_uri_path(response.uris[0]);
        if (!path)
            return failed("the desktop's dialog chose what is not a local file: " + printable(response.uris[0]));
        if (response.filter)
            showing.filter = pair_of(filters, *response.filter).value_or(showing.filter);
        const Filter *filter = request.filters.empty() ? nullptr : &request.filters[showing.filter];
        Resolution resolution = resolve_chosen(*path, filter, context);
        switch (resolution.kind) {
        case Resolution::choose: return chosen(resolution.path, showing.filter);
        case Resolution::open_folder:
            showing.title = request.title;
            showing.folder = resolution.path;
            break;
        case Resolution::refuse: // shown again, saying why, as the platform's message box would
            showing.title = std::string(resolution.message) + " - " + request.title;
            break;
        case Resolution::nothing:
        case Resolution::set_filter: break;
        }
    }
}

} // namespace comdlg
