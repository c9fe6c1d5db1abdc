#include "portal/portal_module.h"

#include "portal/portal_call.h"
#include "portal/portal_filters.h"
#include "portal/portal_rules.h"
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
    size_t pair;                 // the request's pair in force
    std::optional<Filter> typed; // a typed pattern, listed first, in force while it is there
};

Showing showing_of(const Asking &asking)
{
    Showing showing{asking.parent, bus_text(asking.title), {}, 0, asking.folder};
    if (asking.typed)
        showing.filters.push_back(portal_filter(*asking.typed));
    for (const Filter &filter : asking.request.filters)
        showing.filters.push_back(portal_filter(filter));
    showing.filter = asking.typed ? 0 : asking.pair;
    return showing;
}

// The filter the user left in force, of those shown.
void follow_filter(Asking &asking, const Showing &shown, const std::optional<PortalFilter> &back)
{
    std::optional<size_t> index = back ? pair_of(shown.filters, *back) : std::nullopt;
    if (!index || (asking.typed && *index == 0))
        return;
    asking.pair = *index - (asking.typed ? 1 : 0);
    asking.typed.reset();
}

const Filter *filter_in_force(const Asking &asking)
{
    if (asking.typed)
        return &*asking.typed;
    return asking.request.filters.empty() ? nullptr : &asking.request.filters[asking.pair];
}

// An answer that chooses nothing; a failure is CDERR_DIALOGFAILURE.
Answer ended(Answer::Kind kind, std::string reason = {})
{
    Answer answer;
    answer.kind = kind;
    answer.error = kind == Answer::failed ? CDERR_DIALOGFAILURE : 0;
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

// What a name chosen in the dialog does: an answer, or the dialog again as
// the platform's would stay, asking changed as it says.
std::optional<Answer> take_name(Asking &asking, const std::string &path)
{
    Resolution resolution = resolve_chosen(path, filter_in_force(asking), asking.context);
    asking.title = asking.request.title;
    switch (resolution.kind) {
    case Resolution::choose: return chosen(resolution.path, asking.pair);
    case Resolution::open_folder: asking.folder = resolution.path; break;
    case Resolution::set_filter: {
        asking.folder = resolution.path;
        PatternFilter in_force = filter_for_pattern(asking.request.filters, asking.pair, resolution.pattern);
        asking.pair = in_force.pair;
        asking.typed = std::move(in_force.typed);
        break;
    }
    case Resolution::refuse: // said in the title, as the platform's message box would
        asking.title = std::string(resolution.message) + " - " + asking.request.title;
        break;
    case Resolution::nothing: break;
    }
    return std::nullopt;
}

// What the dialog's answer does: an answer, or the dialog again. Until a
// dialog has been up, no dialog is none here.
std::optional<Answer> take_response(Asking &asking, const Showing &shown, const WaitResult &wait, bool shown_before)
{
    const Response &response = *wait.response;
    Outcome outcome = response_outcome(response, wait.choosers);
    switch (outcome.kind) {
    case Outcome::failed: return ended(Answer::failed, outcome.reason);
    case Outcome::no_dialog: return ended(shown_before ? Answer::failed : Answer::unavailable, outcome.reason);
    case Outcome::cancelled: return ended(Answer::cancelled);
    case Outcome::shown_again: asking.title = asking.request.title; return std::nullopt;
    case Outcome::chosen: break;
    }
    follow_filter(asking, shown, response.filter);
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
        return ended(Answer::unavailable, reason);
    Asking asking{request, typed_context(request, start.home), parent_of_dialog(), request.title, start.folder,
                  request.filter, std::nullopt};
    for (bool shown_before = false;; shown_before = true) {
        Showing showing = showing_of(asking);
        Waiting waiting;
        CallResult call = send_open_file(bus.get(), showing, waiting);
        if (call.fault == CallFault::timed_out)
            close_request(bus.get(), waiting.handle);
        if (call.fault) // before any dialog came up, a desktop that cannot show one has none
            return ended(!shown_before && means_unavailable(*call.fault) ? Answer::unavailable : Answer::failed,
                         call.reason);
        WaitResult wait = wait_for_response(bus.get(), waiting);
        if (!wait.response)
            return ended(Answer::failed, wait.reason);
        if (std::optional<Answer> answer = take_response(asking, showing, wait, shown_before))
            return *answer;
    }
}

} // namespace comdlg
