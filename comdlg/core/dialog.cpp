#include "dialog.h"

#include "path.h"
#include "printable.h"

#include <algorithm>
#include <cstring>

namespace comdlg {

namespace {

const Focus focus_order[] = {Focus::list, Focus::name, Focus::types, Focus::open, Focus::cancel};

bool is_continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

ListOptions options(const DialogState &state)
{
    return {current_filter(state), state.show_hidden};
}

void keep_selection_visible(DialogState &state)
{
    size_t rows = std::max<size_t>(state.list_rows, 1);
    if (state.selected < state.top)
        state.top = state.selected;
    else if (state.selected >= state.top + rows)
        state.top = state.selected - rows + 1;
}

void reset_list(DialogState &state, Listing listing)
{
    state.listing = std::move(listing);
    state.selected = state.top = 0;
    state.list_has_selection = false;
}

// Lists the folder shown again, as after a change of filter.
void reload(DialogState &state)
{
    Listing listing = list_folder(state.folder, options(state));
    if (listing.error)
        state.message = "Cannot read " + printable(state.folder) + ": " + std::strerror(listing.error);
    reset_list(state, std::move(listing));
}

// Shows another folder; one that cannot be read leaves the dialog where it was.
bool enter_folder(DialogState &state, const std::string &folder)
{
    Listing listing = list_folder(folder, options(state));
    if (listing.error) {
        state.message = "Cannot open " + printable(folder) + ": " + std::strerror(listing.error);
        return false;
    }
    state.folder = state.context.folder = folder;
    reset_list(state, std::move(listing));
    return true;
}

void select(DialogState &state, size_t index)
{
    if (state.listing.entries.empty())
        return;
    state.selected = std::min(index, state.listing.entries.size() - 1);
    state.list_has_selection = true;
    keep_selection_visible(state);
    const Entry &entry = state.listing.entries[state.selected];
    if (!entry.folder) {
        state.name = entry.name;
        state.cursor = state.name.size();
    }
}

void move_selection(DialogState &state, long delta)
{
    if (state.listing.entries.empty())
        return;
    long last = static_cast<long>(state.listing.entries.size()) - 1;
    long from = state.list_has_selection ? static_cast<long>(state.selected) : (delta > 0 ? -1 : last + 1);
    select(state, static_cast<size_t>(std::clamp(from + delta, 0L, last)));
}

void change_filter(DialogState &state, long delta)
{
    if (state.filters.empty())
        return;
    long last = static_cast<long>(state.filters.size()) - 1;
    state.filter = static_cast<size_t>(std::clamp(static_cast<long>(state.filter) + delta, 0L, last));
    state.typed_filter_on = false;
    state.context.filter_extension = filter_extension(state.filters[state.filter]);
    reload(state);
}

Step handle_resolution(DialogState &state, const Resolution &resolution)
{
    switch (resolution.kind) {
    case Resolution::open_folder:
        if (enter_folder(state, resolution.path)) {
            state.name.clear();
            state.cursor = 0;
        }
        break;
    case Resolution::set_filter:
        if (resolution.path == state.folder || enter_folder(state, resolution.path)) {
            state.typed_filter = {resolution.pattern, {resolution.pattern}};
            state.typed_filter_on = true;
            reload(state);
        }
        break;
    case Resolution::choose: return {Outcome::choose, resolution.path};
    case Resolution::refuse: state.message = resolution.message; break;
    case Resolution::nothing: break;
    }
    return {};
}

// Enter on the list's entry: a folder opens, a file is chosen as it is named.
Step activate_selected(DialogState &state)
{
    if (!state.list_has_selection || state.listing.entries.empty())
        return {};
    const Entry &entry = state.listing.entries[state.selected];
    if (entry.folder) {
        enter_folder(state, normalize(state.folder + "/" + entry.name));
        return {};
    }
    TypedContext exact = state.context;
    exact.filter_extension.clear();
    exact.default_extension.clear();
    return handle_resolution(state, resolve_typed(entry.name, exact));
}

Step enter(DialogState &state)
{
    switch (state.focus) {
    case Focus::cancel: return {Outcome::cancel, {}};
    case Focus::list: return activate_selected(state);
    case Focus::types: state.focus = Focus::name; return {};
    case Focus::name:
    case Focus::open:
        if (state.name.empty())
            return activate_selected(state);
        return handle_resolution(state, resolve_typed(state.name, state.context));
    }
    return {};
}

void next_part(DialogState &state, long delta)
{
    const long count = sizeof focus_order / sizeof focus_order[0];
    long at = std::find(focus_order, focus_order + count, state.focus) - focus_order;
    state.focus = focus_order[(at + delta + count) % count];
}

void edit_name(DialogState &state, const Event &event)
{
    std::string &name = state.name;
    size_t &cursor = state.cursor;
    auto previous = [&] {
        size_t at = cursor;
        while (at > 0 && is_continuation(name[--at])) {}
        return at;
    };
    auto next = [&] {
        size_t at = cursor;
        while (at < name.size() && is_continuation(name[++at])) {}
        return std::min(at, name.size());
    };
    switch (event.action) {
    case Action::left: cursor = previous(); break;
    case Action::right: cursor = next(); break;
    case Action::home: cursor = 0; break;
    case Action::end: cursor = name.size(); break;
    case Action::backspace: {
        size_t from = previous();
        name.erase(from, cursor - from);
        cursor = from;
        break;
    }
    case Action::erase: name.erase(cursor, next() - cursor); break;
    case Action::clear_name: name.clear(); cursor = 0; break;
    case Action::insert:
        name.insert(cursor, event.text);
        cursor += event.text.size();
        break;
    default: break;
    }
}

void scroll(DialogState &state, long delta)
{
    long last_top = std::max(0L, static_cast<long>(state.listing.entries.size()) - static_cast<long>(state.list_rows));
    state.top = static_cast<size_t>(std::clamp(static_cast<long>(state.top) + delta, 0L, last_top));
}

// How far a navigation key moves the list's cursor or the types box.
long navigation_delta(const DialogState &state, Action action)
{
    long page = static_cast<long>(std::max<size_t>(state.list_rows, 1));
    long all = static_cast<long>(std::max(state.listing.entries.size(), state.filters.size())) + 1;
    switch (action) {
    case Action::up: return -1;
    case Action::down: return 1;
    case Action::page_up: return -page;
    case Action::page_down: return page;
    case Action::first: return -all;
    default: return all;
    }
}

} // namespace

DialogState open_dialog(const std::string &folder, std::vector<Filter> filters, size_t filter, TypedContext context)
{
    DialogState state;
    state.filters = std::move(filters);
    state.filter = filter;
    state.folder = folder;
    state.context = std::move(context);
    state.context.folder = folder;
    state.context.filter_extension = state.filters.empty() ? "" : filter_extension(state.filters[filter]);
    reload(state);
    return state;
}

const Filter *current_filter(const DialogState &state)
{
    if (state.typed_filter_on)
        return &state.typed_filter;
    return state.filters.empty() ? nullptr : &state.filters[state.filter];
}

Step apply(DialogState &state, const Event &event)
{
    if (!state.message.empty()) {
        if (event.action == Action::enter || event.action == Action::escape)
            state.message.clear();
        return {};
    }
    switch (event.action) {
    case Action::escape: return {Outcome::cancel, {}};
    case Action::enter: return enter(state);
    case Action::next_part: next_part(state, 1); break;
    case Action::previous_part: next_part(state, -1); break;
    case Action::parent: enter_folder(state, parent_of(state.folder)); break;
    case Action::toggle_hidden:
        state.show_hidden = !state.show_hidden;
        reload(state);
        break;
    case Action::up:
    case Action::down:
    case Action::page_up:
    case Action::page_down:
    case Action::first:
    case Action::last:
        if (state.focus == Focus::types)
            change_filter(state, navigation_delta(state, event.action));
        else
            move_selection(state, navigation_delta(state, event.action));
        break;
    case Action::backspace:
        if (state.focus == Focus::list) {
            enter_folder(state, parent_of(state.folder));
            break;
        }
        edit_name(state, event);
        break;
    case Action::insert:
        state.focus = Focus::name;
        edit_name(state, event);
        break;
    case Action::left:
    case Action::right:
    case Action::home:
    case Action::end:
    case Action::erase:
    case Action::clear_name:
        if (state.focus == Focus::name)
            edit_name(state, event);
        else if (state.focus == Focus::list && (event.action == Action::home || event.action == Action::end))
            move_selection(state, navigation_delta(state, event.action == Action::home ? Action::first : Action::last));
        break;
    case Action::click:
    case Action::double_click:
        if (state.top + event.row >= state.listing.entries.size())
            break;
        state.focus = Focus::list;
        select(state, state.top + event.row);
        if (event.action == Action::double_click)
            return activate_selected(state);
        break;
    case Action::wheel_up: scroll(state, -3); break;
    case Action::wheel_down: scroll(state, 3); break;
    }
    return {};
}

} // namespace comdlg
