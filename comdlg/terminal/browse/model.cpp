#include "terminal/browse/model.h"

#include "terminal/browse/browsing.h"

#include "request/path.h"
#include "request/text.h"
#include "terminal/tunables.h"

#include <algorithm>
#include <iterator>

namespace comdlg {

namespace {

void move_selection(TerminalDialogState &state, long delta)
{
    if (std::optional<size_t> row = row_moved(state.list, delta, rows_of(state)))
        select(state, *row);
}

// Takes a type of the list of types: the typed pattern stays, a pair ends it.
void choose_type(TerminalDialogState &state, size_t choice)
{
    if (take_offered(state.types.offered, choice)) {
        state.folder.completing.clear();
        relist(state);
    }
}

// A typed pattern rules the list, and stays in the box.
void use_pattern(TerminalDialogState &state, const std::string &pattern)
{
    use_typed_pattern(state.types.offered, pattern);
    state.folder.completing.clear();
    set_name(state, pattern, true);
    relist(state);
}

TerminalStep handle_resolution(TerminalDialogState &state, const Resolution &resolution)
{
    switch (resolution.kind) {
    case Resolution::open_folder: return enter_folder(state, resolution.path);
    case Resolution::set_filter:
        if (resolution.path != state.folder.path)
            return enter_folder(state, resolution.path, Reading::For::pattern, resolution.pattern);
        use_pattern(state, resolution.pattern);
        break;
    case Resolution::choose: return choosing(resolution.path);
    case Resolution::refuse: state.message = resolution.message; break;
    case Resolution::nothing: break;
    }
    return {};
}

// The marked entry, as the entry it is: nothing in its name is parsed.
TerminalStep activate_selected(TerminalDialogState &state)
{
    if (!state.list.marked || row_count(state.folder) == 0)
        return {};
    FolderRow row = row_at(state.folder, state.list.mark);
    if (row.parent)
        return go_up(state);
    return look_up(state, path_in(state.folder, row.entry.name), true);
}

TerminalStep enter(TerminalDialogState &state)
{
    switch (state.focus) {
    case Focus::cancel: return cancelling();
    case Focus::types: open_types(state.types); return {};
    case Focus::list: // with nothing marked, the box's text as in the name box
    case Focus::name:
    case Focus::open:
        if (state.list.marked && (state.focus == Focus::list || !state.name.edited))
            return activate_selected(state);
        return look_up(state, state.name.text, false);
    }
    return {};
}

void next_part(TerminalDialogState &state, long delta)
{
    const auto count = static_cast<long>(std::size(focus_order));
    long at = std::find(focus_order, focus_order + count, state.focus) - focus_order;
    state.focus = focus_order[(at + delta + count) % count];
}

void edit_name(TerminalDialogState &state, const Event &event)
{
    if (edit(state.name, event))
        end_completion(state);
}

// The longest start that every candidate writes alike, byte for byte, in
// whole characters. Candidates that start alike only when case is ignored
// (Report, report) share none: no name is spelled as a mix of theirs.
std::string written_alike(const Listing &candidates)
{
    std::string_view first = candidates[0].name;
    size_t length = first.size();
    for (size_t i = 1; i < candidates.size(); ++i) {
        std::string_view name = candidates[i].name;
        size_t same = 0;
        while (same < length && same < name.size() && name[same] == first[same])
            ++same;
        length = same;
    }
    size_t whole = 0;
    while (whole < first.size() && next_character(first, whole) <= length)
        whole = next_character(first, whole);
    return std::string(first.substr(0, whole));
}

// Completes the last part of the typed name from the names in its folder
// (read, when it is another). Several candidates are listed: in another
// folder, that folder is shown and the box keeps the name alone. One pass
// finds them, and only the first screenful is put in order.
void complete_in(TerminalDialogState &state, FolderAnswer &folder)
{
    TypedParts parts = split_typed(state.name.text, state.folder.path, state.context.home);
    bool elsewhere = parts.folder != state.folder.path;
    // Without a filter: the names that start with the text, folders too.
    Listing candidates = list_folder(folder.folder, {nullptr, state.folder.show_hidden, parts.name}, first_screenful(state));
    if (candidates.empty())
        return;
    // Every candidate starts with the text, case ignored: what they write
    // alike is the completion if it reaches as far, else the text stays.
    std::string completed = written_alike(candidates);
    if (completed.size() < parts.name.size())
        completed = parts.name;
    if (candidates.size() == 1 && candidates[0].folder)
        completed += "/";
    if (candidates.size() == 1 || (elsewhere && !take_folder(state, folder))) {
        set_name(state, parts.folder_part + completed, true);
        end_completion(state);
        return;
    }
    set_name(state, elsewhere ? completed : parts.folder_part + completed, true);
    if (completed.empty()) // a folder typed alone: shown whole
        return;
    state.folder.completing = completed; // every candidate starts with it: the list is the candidates
    show(state, std::move(candidates));
    state.focus = Focus::name;
}

TerminalStep complete(TerminalDialogState &state)
{
    if (state.name.text.empty())
        return {};
    TypedParts parts = split_typed(state.name.text, state.folder.path, state.context.home);
    if (parts.folder != state.folder.path)
        return enter_folder(state, parts.folder, Reading::For::complete);
    FolderAnswer shown = answer_of(state.folder.path, state.folder.listing.folder);
    complete_in(state, shown);
    return {};
}

// Typed in the list: the mark jumps to a name that starts with it.
void jump(TerminalDialogState &state, const Event &event)
{
    auto name_of = [&](size_t row) -> std::optional<std::string_view> {
        FolderRow at = row_at(state.folder, row);
        if (at.parent)
            return std::nullopt;
        return at.entry.name;
    };
    if (std::optional<size_t> row = jump_row(state.list, event, rows_of(state), name_of))
        select(state, *row);
}

// How far a navigation key moves the list's mark.
long list_delta(const TerminalDialogState &state, Action action)
{
    return navigation_delta(action, static_cast<long>(list_rows(state)), static_cast<long>(row_count(state.folder)) + 1);
}

// The rows an action may mark or show, which must be in order before it:
// a move reaches at most a page past the rows on screen; the end and a
// search of the list reach all. In the types box or its list, keys change
// the filter and reach none.
size_t rows_reached(const TerminalDialogState &state, Action action)
{
    if (state.focus == Focus::types || state.types.open)
        return 0;
    bool in_list = state.focus == Focus::list;
    size_t page = list_rows(state), near = state.list.top + 2 * page + wheel_step;
    switch (action) {
    case Action::up:
    case Action::down:
    case Action::page_up:
    case Action::page_down:
    case Action::wheel_up:
    case Action::wheel_down: return near;
    case Action::first: return page;
    case Action::home: return in_list ? page : 0;
    case Action::last: return all_rows;
    case Action::end:
    case Action::insert: return in_list ? all_rows : 0;
    default: return 0;
    }
}

// Keys while the list of filters is open: arrows move its mark, Enter or a
// click takes one, Esc closes it.
void types_list(TerminalDialogState &state, const Event &event)
{
    if (is_navigation(event.action)) {
        state.types.mark = type_moved(state.types, state.types.mark, event.action, static_cast<long>(list_rows(state)));
        return;
    }
    if (event.action == Action::enter || event.action == Action::choose_type) {
        choose_type(state, event.action == Action::enter ? state.types.mark : event.row);
        state.focus = Focus::types;
    }
    state.types.open = false;
}

TerminalStep press(TerminalDialogState &state, Focus part, size_t offset)
{
    state.focus = part;
    switch (part) {
    case Focus::name: put_cursor(state.name, offset); return {};
    case Focus::open: return enter(state);
    case Focus::cancel: return cancelling();
    case Focus::types: open_types(state.types); return {};
    default: return {};
    }
}

// A new size orders only the rows it shows.
void resize(TerminalDialogState &state, const Screen &screen)
{
    state.screen = screen;
    order_rows(state.folder, state.list.top + list_rows(state));
    keep_selection_visible(state);
}

// Backspace goes up from the list, from an empty box, and from a box that
// holds only what going up put there, so that a held Backspace climbs on.
bool backspace_goes_up(const TerminalDialogState &state)
{
    const NameBox &box = state.name;
    return state.focus == Focus::list || (state.focus == Focus::name && (box.text.empty() || box.climbed));
}

// A key or click with nothing over the dialog (no panel, message or open list).
TerminalStep act(TerminalDialogState &state, const Event &event)
{
    switch (event.action) {
    case Action::escape: return cancelling();
    case Action::enter: return enter(state);
    case Action::next_part: next_part(state, 1); break;
    case Action::previous_part: next_part(state, -1); break;
    case Action::parent: return go_up(state);
    case Action::toggle_hidden:
        state.folder.show_hidden = !state.folder.show_hidden;
        relist(state);
        break;
    case Action::help:
        open_help(state.help);
        break;
    case Action::open_types: return press(state, Focus::types, 0);
    case Action::refresh: return read_again_asked(state);
    case Action::folder_changed:
    case Action::folder_read:
    case Action::details_seen:
    case Action::order_more: break;
    case Action::complete: return complete(state);
    case Action::up:
    case Action::down:
    case Action::page_up:
    case Action::page_down:
    case Action::first:
    case Action::last:
        if (state.focus == Focus::types)
            choose_type(state, type_moved(state.types, offered_in_force(state.types.offered), event.action,
                                          static_cast<long>(list_rows(state))));
        else
            move_selection(state, list_delta(state, event.action));
        break;
    case Action::backspace:
        if (backspace_goes_up(state))
            return go_up(state);
        else
            edit_name(state, event);
        break;
    case Action::insert:
        if (state.focus == Focus::list) {
            jump(state, event);
            break;
        }
        state.focus = Focus::name;
        edit_name(state, event);
        break;
    case Action::paste: // text, wherever the focus is
        if (std::string line = pasted_line(event.text); !line.empty()) {
            state.focus = Focus::name;
            edit_name(state, typed(std::move(line)));
        }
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
            move_selection(state, list_delta(state, event.action == Action::home ? Action::first : Action::last));
        break;
    case Action::click:
    case Action::double_click:
        if (state.list.top + event.row >= row_count(state.folder))
            break;
        state.focus = Focus::list;
        select(state, state.list.top + event.row);
        if (event.action == Action::double_click)
            return activate_selected(state);
        break;
    case Action::press: return press(state, event.part, event.offset);
    case Action::none:
    case Action::choose_type:
    case Action::redraw:
    case Action::resize: break;
    case Action::wheel_up: scroll(state.list, -wheel_step, rows_of(state)); break;
    case Action::wheel_down: scroll(state.list, wheel_step, rows_of(state)); break;
    }
    return {};
}


// What a read's answer was asked for; an answer that none waits for is dropped.
TerminalStep answered(TerminalDialogState &state, FolderAnswer &answer)
{
    if (!state.reading || state.reading->path != answer.path)
        return {};
    Reading reading = std::move(*state.reading);
    state.reading.reset();
    switch (reading.purpose) {
    case Reading::For::start:
        state.message = answer.folder->error ? cannot_read(state.folder, answer.folder->error) : reading.carried;
        show(state, answer.folder);
        break;
    case Reading::For::open:
        if (take_folder(state, answer))
            set_name(state, "", false);
        break;
    case Reading::For::pattern:
        if (take_folder(state, answer))
            use_pattern(state, reading.carried);
        break;
    case Reading::For::up: went_up(state, answer, reading.carried); break;
    case Reading::For::complete: complete_in(state, answer); break;
    case Reading::For::again: read_again(state, answer); break;
    case Reading::For::names: changed_names_found(state, *answer.names); break;
    case Reading::For::enter:
        if (answer.resolution)
            return handle_resolution(state, *answer.resolution);
        break;
    }
    return {};
}

// Applies an event, and asks the details the rows on screen lack.
TerminalStep apply_event(TerminalDialogState &state, const Event &event);

} // namespace

TerminalStep cancelling()
{
    TerminalStep step;
    step.outcome = TerminalOutcome::cancel;
    return step;
}

TerminalStep choosing(std::string path)
{
    TerminalStep step;
    step.outcome = TerminalOutcome::choose;
    step.path = std::move(path);
    return step;
}

TerminalStep start_terminal_dialog(TerminalDialogState &state, const Request &request, const Start &start)
{
    state = {};
    state.title = request.title;
    state.types.offered = offered_filters(request);
    state.folder.path = start.folder;
    state.context = typed_context(request, start.home);
    show(state, std::make_shared<const Folder>()); // until the read comes
    state.reading = Reading{Reading::For::start, start.folder, start.note};
    TerminalStep step;
    step.read = read_of(start.folder);
    return step;
}

bool rows_left_to_order(const TerminalDialogState &state)
{
    return rows_left_to_order(state.folder);
}

bool shown_while_read(const TerminalDialogState &state)
{
    return state.reading &&
           (state.reading->purpose == Reading::For::again || state.reading->purpose == Reading::For::names);
}

TerminalStep apply(TerminalDialogState &state, const Event &event)
{
    TerminalStep step = apply_event(state, event);
    if (step.outcome == TerminalOutcome::stay && !step.read && !state.reading)
        step.look_at = rows_to_look_at_on_screen(state);
    return step;
}

namespace {

TerminalStep apply_event(TerminalDialogState &state, const Event &event)
{
    switch (event.action) {
    case Action::none: return {};
    case Action::folder_read: return event.answer ? answered(state, *event.answer) : TerminalStep{};
    case Action::details_seen: keep_details_seen(state.folder, event.details); return {};
    case Action::resize: resize(state, event.screen); return {};
    case Action::order_more: order_a_step(state.folder); return {};
    case Action::folder_changed: return folder_changed(state, event.names); // no key: what is open stays open
    default: break;
    }
    if (event.action == Action::escape && state.message.empty() && !state.help.open && !state.types.open)
        return cancelling();
    order_rows(state.folder, rows_reached(state, event.action));
    if (state.screen.too_small)
        return {};
    TerminalStep step;
    if (state.help.open) {
        help_key(state.help, event, state.screen.help_lines, state.screen.height);
    } else if (!state.message.empty()) {
        if (event.action == Action::enter || event.action == Action::escape)
            state.message.clear();
    } else if (state.types.open) {
        types_list(state, event);
    } else {
        step = act(state, event);
    }
    return step;
}

} // namespace

} // namespace comdlg
