#include "event.h"

#include <utility>

namespace comdlg {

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

} // namespace comdlg
