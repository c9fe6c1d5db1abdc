/*
 * Builds the dialog's events and sizes mark moves. Each maker starts from key(), which sets only
 * the action, then fills the one field that action carries; every other field keeps Event's
 * defaults. is_navigation and navigation_delta are shared by every box that moves a mark,
 * including the help panel.
 */
#include "terminal/browse/event.h"

#include "terminal/browse/reads.h"
#include "terminal/tunables.h"

#include <utility>

namespace comdlg {

// The wheel actions are left out, so callers that scroll by wheel test for them apart.
bool is_navigation(Action action)
{
    return action == Action::up || action == Action::down || action == Action::page_up ||
           action == Action::page_down || action == Action::first || action == Action::last;
}

long navigation_delta(Action action, long page, long all)
{
    // The default also covers last: "all" exceeds the row count, so once the caller clamps, first
    // lands on row 0 and last on the final row; with page 20 and all 500, page_down gives +20 and
    // first gives -500.
    switch (action) {
    case Action::up: return -1;
    case Action::down: return 1;
    case Action::page_up: return -page;
    case Action::page_down: return page;
    case Action::wheel_up: return -wheel_step;
    case Action::wheel_down: return wheel_step;
    case Action::first: return -all;
    default: return all;
    }
}

Event key(Action action)
{
    Event event;
    event.action = action;
    return event;
}

Event typed(std::string text, long time_ms)
{
    Event event = key(Action::insert);
    event.text = std::move(text);
    event.time_ms = time_ms;
    return event;
}

Event pasted(std::string text)
{
    Event event = key(Action::paste);
    event.text = std::move(text);
    return event;
}

Event on_row(Action action, size_t row)
{
    Event event = key(action);
    event.row = row;
    return event;
}

Event pressed(Focus part)
{
    Event event = key(Action::press);
    event.part = part;
    return event;
}

Event resized(const Screen &screen)
{
    Event event = key(Action::resize);
    event.screen = screen;
    return event;
}

Event changed_on_disk(std::vector<std::string> names)
{
    Event event = key(Action::folder_changed);
    event.names = std::move(names);
    return event;
}

Event folder_read(FolderAnswer answer)
{
    Event event = key(Action::folder_read);
    // The answer moves into a shared_ptr, so copies of the event share one answer.
    event.answer = std::make_shared<FolderAnswer>(std::move(answer));
    return event;
}

Event details_seen(std::vector<std::pair<uint32_t, Details>> details)
{
    Event event = key(Action::details_seen);
    event.details = std::move(details);
    return event;
}

} // namespace comdlg
