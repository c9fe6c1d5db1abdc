/*
 * Reads the portal's Response signal into a Response: its code, the one local file its uris name
 * and the filter in force, or a fault saying why the answer cannot be taken. read_results walks
 * the results dict, read_result checks that each known key has its type and comes once, and
 * take_uris turns the URIs into a path. Any fault clears the path and the filter.
 */
#include "portal/response.h"

#include "portal/bus_owners.h"
#include "request/printable.h"
#include "request/uri.h"

#include <cstring>
#include <vector>

namespace comdlg {

namespace {

const char form_not_understood[] = "the desktop's portal answered in a form not understood";

// A filter that came back; one with a MIME type is none of ours.
int read_filter(sd_bus_message *m, std::optional<PortalFilter> &filter)
{
    // filter is set only when every glob's kind is 0; a MIME-type entry is still read, so the
    // message stays in step.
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
    // The read returns 0 at the array's end, which ends the loop.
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

// The results that are read, each once and of its own type.
struct Results {
    bool uris_read = false, filter_read = false;
    std::vector<std::string> uris;
};

std::string wrong_type(const char *key, const char *type, const char *wanted)
{
    return std::string("the desktop's portal answered with ") + key + " of type '" + printable(type) + "', not '" +
           wanted + "'";
}

// One result, in its dict entry; fault says why it cannot be taken.
int read_result(sd_bus_message *m, Results &results, Response &response)
{
    const char *key = nullptr;
    const char *type = nullptr;
    int r = sd_bus_message_read(m, "s", &key);
    if (r >= 0)
        r = sd_bus_message_peek_type(m, nullptr, &type);
    if (r < 0)
        return r;
    bool uris = std::strcmp(key, "uris") == 0;
    bool filter = std::strcmp(key, "current_filter") == 0;
    // Keys other than uris and current_filter are skipped with their variant.
    if (!uris && !filter)
        return sd_bus_message_skip(m, "v");
    const char *wanted = uris ? "as" : "(sa(us))";
    bool &read = uris ? results.uris_read : results.filter_read;
    if (read)
        response.fault = std::string("the desktop's portal answered with ") + key + " twice";
    else if (std::strcmp(type, wanted) != 0)
        response.fault = wrong_type(key, type, wanted);
    // With a fault the entry is left unread and 0 is returned; read_results stops on the fault and
    // read_response keeps it.
    if (!response.fault.empty())
        return 0;
    read = true;
    r = sd_bus_message_enter_container(m, 'v', type);
    if (r >= 0)
        r = uris ? read_strings(m, results.uris) : read_filter(m, response.filter);
    return r >= 0 ? sd_bus_message_exit_container(m) : r;
}

int read_results(sd_bus_message *m, Results &results, Response &response)
{
    int r = sd_bus_message_enter_container(m, 'a', "{sv}");
    // Entering an entry returns 0 past the dict's last one, which ends the loop.
    while (r >= 0 && response.fault.empty() && (r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        r = read_result(m, results, response);
        if (r >= 0 && response.fault.empty())
            r = sd_bus_message_exit_container(m);
    }
    return r;
}

// The one local file the URIs name, or why they name none.
void take_uris(const std::vector<std::string> &uris, Response &response)
{
    if (uris.size() > 1) {
        response.fault = "the desktop's dialog chose " + std::to_string(uris.size()) + " files, not one";
        return;
    }
    // No URIs leaves path empty without a fault.
    if (uris.empty())
        return;
    response.path = file_uri_path(uris[0]);
    if (!response.path)
        response.fault = "the desktop's dialog chose what is not a local file: " + printable(uris[0]);
}

} // namespace

Response read_response(sd_bus_message *m)
{
    Response response;
    // A Response of another signature is not read at all; its signature, made printable, goes in
    // the fault.
    if (!sd_bus_message_has_signature(m, "ua{sv}")) {
        const char *signature = sd_bus_message_get_signature(m, 1);
        response.fault = std::string("the desktop's portal answered with a Response of type '") +
                         printable(signature ? signature : "") + "', not 'ua{sv}'";
        return response;
    }
    Results results;
    int r = sd_bus_message_read(m, "u", &response.code);
    if (r >= 0)
        r = read_results(m, results, response);
    // A bus error while reading leaves only the general fault, replacing any more specific one.
    if (r < 0) {
        response.fault = form_not_understood;
        return response;
    }
    if (response.fault.empty())
        take_uris(results.uris, response);
    if (!response.fault.empty()) { // a fault leaves nothing to take
        response.path.reset();
        response.filter.reset();
    }
    return response;
}

} // namespace comdlg
