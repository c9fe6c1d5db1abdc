#include "portal/show_portal_dialog.h"

#include "portal/portal_call.h"
#include "portal/portal_filters.h"
#include "portal/portal_rules.h"
#include "request/offered_filters.h"
#include "request/disk_facts.h"
#include "request/resolve.h"
#include "portal/session_bus.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace comdlg {

namespace {

// What the dialog is asked for, pass after pass: the request, and what the
// user's answers changed in it.
struct Asking {
    const Request &request;
    TypedContext context;
    std::string parent;
    std::string title;
    std::string folder;
    OfferedFilters filters; // the typed pattern, offered first, and the request's pairs
};

Showing showing_of(const Asking &asking)
{
    Showing showing{asking.parent, bus_text(asking.title), {}, offered_in_force(asking.filters), asking.folder};
    for (size_t choice = 0; choice < offered_count(asking.filters); ++choice)
        showing.filters.push_back(portal_filter(offered_filter(asking.filters, choice)));
    return showing;
}

// The filter the user left in force, of those shown.
void take_filter_in_force(Asking &asking, const Showing &showing, const std::optional<PortalFilter> &back)
{
    if (std::optional<size_t> index = back ? pair_of(showing.filters, *back) : std::nullopt)
        take_offered(asking.filters, *index);
}

// What a name chosen in the dialog does: an answer, or the dialog again as
// the platform's would stay, asking changed as it says.
std::optional<Answer> take_name(Asking &asking, const std::string &path)
{
    Resolution resolution = resolve_chosen(path, filter_in_force(asking.filters), asking.context, DiskFacts());
    asking.title = asking.request.title;
    switch (resolution.kind) {
    case Resolution::choose: return chosen(resolution.path, asking.filters.pair);
    case Resolution::open_folder: asking.folder = resolution.path; break;
    case Resolution::set_filter:
        asking.folder = resolution.path;
        use_typed_pattern(asking.filters, resolution.pattern);
        break;
    case Resolution::refuse: // said in the title, as the platform's message box would
        asking.title = std::string(resolution.message) + " - " + asking.request.title;
        break;
    case Resolution::nothing: break;
    }
    return std::nullopt;
}

// What the dialog's answer does: an answer, or the dialog again. Until a
// dialog has been up, no dialog is none here.
std::optional<Answer> take_response(Asking &asking, const Showing &showing, const WaitResult &wait, bool dialog_was_up)
{
    const Response &response = *wait.response;
    Outcome outcome = response_outcome(response, wait.choosers);
    switch (outcome.kind) {
    case Outcome::Kind::failed: return failed(CDERR_DIALOGFAILURE, outcome.reason);
    case Outcome::Kind::no_dialog: return dialog_was_up ? failed(CDERR_DIALOGFAILURE, outcome.reason) : unavailable(outcome.reason);
    case Outcome::Kind::cancelled: return cancelled();
    case Outcome::Kind::ask_again: asking.title = asking.request.title; return std::nullopt;
    case Outcome::Kind::chosen: break;
    }
    take_filter_in_force(asking, showing, response.filter);
    return take_name(asking, *response.path);
}

std::string parent_of_dialog()
{
    return parent_window(std::getenv("WINDOWID"), shows_on_x11(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")));
}

} // namespace

Answer show_portal_dialog(const Request &request, const Start &start)
{
    std::string reason;
    SessionBus bus;
    if (!bus.open(reason))
        return unavailable(reason);
    Asking asking{request, typed_context(request, start.home), parent_of_dialog(), request.title, start.folder,
                  offered_filters(request)};
    for (bool dialog_was_up = false;; dialog_was_up = true) {
        Showing showing = showing_of(asking);
        Waiting waiting;
        CallResult call = send_open_file(bus.get(), showing, waiting);
        if (call.fault == CallFault::timed_out)
            close_request(bus.get(), waiting.handle);
        if (call.fault) // before any dialog came up, a desktop that cannot show one has none
            return !dialog_was_up && means_unavailable(*call.fault) ? unavailable(call.reason)
                                                                   : failed(CDERR_DIALOGFAILURE, call.reason);
        WaitResult wait = wait_for_response(bus.get(), waiting);
        if (!wait.response)
            return failed(CDERR_DIALOGFAILURE, wait.reason);
        if (std::optional<Answer> answer = take_response(asking, showing, wait, dialog_was_up))
            return *answer;
    }
}

} // namespace comdlg
