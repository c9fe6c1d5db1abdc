#include "dialog.h"

#include "path.h"
#include "printable.h"
#include "text.h"
#include "tunables.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <sys/stat.h>

namespace comdlg {

namespace {


size_t list_rows(const DialogState &state)
{
    return state.screen.list_rows;
}

ListOptions options(const DialogState &state)
{
    return {current_filter(state), state.show_hidden, state.completing};
}

std::string join(const std::string &folder, std::string_view name)
{
    return folder + (folder == "/" ? "" : "/") + std::string(name);
}

// Stats the entries on screen that have not been, when details are shown.
void look_at_rows_on_screen(DialogState &state)
{
    if (!state.screen.details)
        return;
    size_t end = std::min(state.top + list_rows(state), std::min(row_count(state), state.listing.ordered + has_parent_row(state)));
    for (size_t row = state.top; row < end; ++row) {
        if (has_parent_row(state) && row == 0)
            continue;
        uint32_t item = state.listing.shown[row - has_parent_row(state)];
        Details &details = state.details[item];
        if (details.known)
            continue;
        struct stat info;
        std::string path = join(state.folder, entry_of(*state.listing.folder, item).name);
        if (stat(path.c_str(), &info) == 0 || lstat(path.c_str(), &info) == 0)
            details = {true, static_cast<long long>(info.st_size), info.st_mtim.tv_sec};
        else
            details.known = true;
    }
}

void keep_selection_visible(DialogState &state)
{
    size_t rows = list_rows(state), count = row_count(state);
    if (state.list_has_selection) {
        if (state.selected < state.top)
            state.top = state.selected;
        else if (state.selected >= state.top + rows)
            state.top = state.selected - rows + 1;
    }
    state.top = std::min(state.top, count > rows ? count - rows : 0);
}

// Rows drawn before the rest of a listing is put in order.
size_t first_screenful(const DialogState &state)
{
    return std::max<size_t>(1, list_rows(state));
}

// Shows a listing with the mark reset.
void show(DialogState &state, Listing listing)
{
    if (listing.folder != state.listing.folder)
        state.details.clear();
    state.selected = state.top = 0;
    state.list_has_selection = false;
    state.listing = std::move(listing);
}

// Shows a folder's entries with the mark reset; the first screenful in order.
void show(DialogState &state, std::shared_ptr<const Folder> folder)
{
    show(state, show_folder(std::move(folder), options(state), first_screenful(state)));
}

void set_name(DialogState &state, std::string name, bool edited)
{
    state.name = std::move(name);
    state.cursor = state.name.size();
    state.name_edited = edited;
    state.name_selected = !edited && !state.name.empty();
}

// The row of a name in the list, if it is there.
std::optional<size_t> row_named(DialogState &state, std::string_view name)
{
    order_rest(state.listing);
    for (size_t i = 0; i < state.listing.size(); ++i)
        if (state.listing[i].name == name)
            return i + has_parent_row(state);
    return std::nullopt;
}

void mark_row(DialogState &state, size_t row)
{
    state.selected = std::min(row, row_count(state) - 1);
    state.list_has_selection = true;
    keep_selection_visible(state);
}

// Marking an entry puts its name in the box, so the box shows what Enter takes.
void select(DialogState &state, size_t row)
{
    if (row_count(state) == 0)
        return;
    mark_row(state, row);
    if (has_parent_row(state) && state.selected == 0) {
        set_name(state, "../", false);
        return;
    }
    Entry entry = row_entry(state, state.selected);
    set_name(state, std::string(entry.name) + (entry.folder ? "/" : ""), false);
}

// Shows the folder read last again, as after a change of filter.
void reload(DialogState &state)
{
    show(state, state.listing.folder);
}

std::shared_ptr<const Folder> read(const DialogState &state, const std::string &path)
{
    if (state.left.folder && state.left.path == path && unchanged(*state.left.folder, path))
        return state.left.folder;
    return read_folder(path, state.interrupted);
}

void end_completion(DialogState &state)
{
    if (state.completing.empty())
        return;
    state.completing.clear();
    reload(state);
}

// Shows another folder; one that cannot be read leaves the dialog where it was.
bool enter_folder(DialogState &state, const std::string &path)
{
    std::shared_ptr<const Folder> folder = read(state, path);
    if (folder->interrupted)
        return false;
    if (folder->error) {
        state.message = "Cannot open " + printable(path) + ": " + std::strerror(folder->error);
        return false;
    }
    state.left = {state.folder, state.listing.folder};
    state.folder = path;
    state.watched = false; // until a watch follows it
    state.completing.clear();
    show(state, std::move(folder));
    return true;
}

// Up one folder, the mark on the folder just left; on the first entry when
// that folder is gone.
void go_up(DialogState &state)
{
    if (state.folder == "/")
        return;
    std::string left = state.folder;
    if (!enter_folder(state, parent_of(left)) || row_count(state) == 0)
        return;
    std::optional<size_t> row = row_named(state, std::string_view(left).substr(left.rfind('/') + 1));
    size_t first = has_parent_row(state) && row_count(state) > 1 ? 1 : 0;
    if (state.name_edited)
        mark_row(state, row.value_or(first));
    else
        select(state, row.value_or(first));
}

// The mark by its name, to keep it there while the list changes under it.
struct KeptMark {
    bool marked;
    std::string name; // empty on ".."
    size_t top;
};

KeptMark keep_mark(const DialogState &state)
{
    bool marked = state.list_has_selection, on_parent = marked && has_parent_row(state) && state.selected == 0;
    std::string name = marked && !on_parent ? std::string(row_entry(state, state.selected).name) : "";
    return {marked, name, state.top};
}

// The mark on the same name again, the first row shown and the text in the
// box as they were. A marked name that is gone leaves nothing marked: Enter
// then takes the box's text, and no entry the user did not mark.
void restore_mark(DialogState &state, const KeptMark &kept)
{
    state.top = kept.top;
    std::optional<size_t> row;
    if (kept.marked && kept.name.empty())
        row = has_parent_row(state) ? std::optional<size_t>(0) : std::nullopt;
    else if (kept.marked)
        row = row_named(state, kept.name);
    state.list_has_selection = false;
    if (row)
        mark_row(state, *row);
    else
        keep_selection_visible(state);
}

void cannot_read_shown(DialogState &state, int error)
{
    state.message = "Cannot read " + printable(state.folder) + ": " + std::strerror(error);
}

// A folder that is gone shows no rows to choose; one that can no longer be
// read keeps the list as it was read.
bool is_gone(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

void show_gone(DialogState &state, int error)
{
    auto gone = std::make_shared<Folder>();
    gone->error = error;
    KeptMark kept = keep_mark(state);
    show(state, std::shared_ptr<const Folder>(std::move(gone)));
    restore_mark(state, kept);
}

// Reads the folder shown again.
void reread(DialogState &state)
{
    std::shared_ptr<const Folder> folder = read_folder(state.folder, state.interrupted);
    if (folder->interrupted)
        return;
    if (folder->error) {
        cannot_read_shown(state, folder->error);
        if (is_gone(folder->error))
            show_gone(state, folder->error);
        return;
    }
    KeptMark kept = keep_mark(state);
    show(state, std::move(folder));
    restore_mark(state, kept);
}

// What the watch saw: only the changed names are looked at again.
void follow_changes(DialogState &state, const std::vector<std::string> &names)
{
    KeptMark kept = keep_mark(state);
    order_rest(state.listing); // while its folder is as it was
    FolderUpdate update = update_folder(std::move(state.listing.folder), state.folder, names);
    if (update.error) {
        state.listing.folder = std::move(update.folder);
        cannot_read_shown(state, update.error);
        if (is_gone(update.error))
            show_gone(state, update.error);
        return;
    }
    follow_update(state.listing, update, options(state));
    std::map<uint32_t, Details> details;
    for (const auto &[item, seen] : state.details)
        if (uint32_t now = update.item(item); now != FolderUpdate::gone)
            details.emplace(now, seen);
    state.details = std::move(details);
    restore_mark(state, kept);
}

// A change told without names (the watch's start, a missed event, a look
// without a watch) may have changed a file's size or date: the folder's
// time moves only when entries come or go.
void folder_changed(DialogState &state, const std::vector<std::string> &names)
{
    if (names.empty()) {
        state.details.clear();
        if (!unchanged(*state.listing.folder, state.folder))
            reread(state);
    } else if (names.size() > changes_looked_up) {
        reread(state);
    } else {
        follow_changes(state, names);
    }
}

// The user asks: the folder is read again even under a watch that saw no
// change, since some file systems (/proc) tell neither a watch nor the
// folder's time. Sizes and dates are looked at again.
void refresh(DialogState &state)
{
    state.details.clear();
    reread(state);
}

void move_selection(DialogState &state, long delta)
{
    if (row_count(state) == 0)
        return;
    long last = static_cast<long>(row_count(state)) - 1;
    long from = state.list_has_selection ? static_cast<long>(state.selected) : (delta > 0 ? -1 : last + 1);
    select(state, static_cast<size_t>(std::clamp(from + delta, 0L, last)));
}

void change_filter(DialogState &state, size_t filter)
{
    if (state.filters.empty())
        return;
    state.filter = std::min(filter, state.filters.size() - 1);
    state.typed_filter.reset();
    state.completing.clear();
    reload(state);
}

// Takes a type of the list of types: the typed pattern stays, a pair ends it.
void choose_type(DialogState &state, size_t choice)
{
    if (choice != 0 || !state.typed_filter)
        change_filter(state, choice - (state.typed_filter ? 1 : 0));
}

void open_types(DialogState &state)
{
    state.types_open = !state.filters.empty();
    state.types_mark = type_in_force(state);
}

// A typed pattern rules the list; one that is a pair's own shows that pair.
void set_typed_filter(DialogState &state, const std::string &pattern)
{
    PatternFilter in_force = filter_for_pattern(state.filters, state.filter, pattern);
    state.filter = in_force.pair;
    state.typed_filter = std::move(in_force.typed);
}

Step handle_resolution(DialogState &state, const Resolution &resolution)
{
    switch (resolution.kind) {
    case Resolution::open_folder:
        if (enter_folder(state, resolution.path))
            set_name(state, "", false);
        break;
    case Resolution::set_filter:
        if (resolution.path == state.folder || enter_folder(state, resolution.path)) {
            set_typed_filter(state, resolution.pattern);
            state.completing.clear();
            set_name(state, resolution.pattern, true);
            reload(state);
        }
        break;
    case Resolution::choose: return {Outcome::choose, resolution.path};
    case Resolution::refuse: state.message = resolution.message; break;
    case Resolution::nothing: break;
    }
    return {};
}

// The marked entry, as the entry it is: nothing in its name is parsed.
Step activate_selected(DialogState &state)
{
    if (!state.list_has_selection || row_count(state) == 0)
        return {};
    if (has_parent_row(state) && state.selected == 0) {
        go_up(state);
        return {};
    }
    return handle_resolution(state, resolve_entry(join(state.folder, row_entry(state, state.selected).name)));
}

Step enter(DialogState &state)
{
    switch (state.focus) {
    case Focus::cancel: return {Outcome::cancel, {}};
    case Focus::types: open_types(state); return {};
    case Focus::list: // with nothing marked, the box's text as in the name box
    case Focus::name:
    case Focus::open:
        if (state.list_has_selection && (state.focus == Focus::list || !state.name_edited))
            return activate_selected(state);
        return handle_resolution(state, resolve_typed(state.name, state.folder, current_filter(state), state.context));
    }
    return {};
}

void next_part(DialogState &state, long delta)
{
    const auto count = static_cast<long>(std::size(focus_order));
    long at = std::find(focus_order, focus_order + count, state.focus) - focus_order;
    state.focus = focus_order[(at + delta + count) % count];
}

void edit_name(DialogState &state, const Event &event)
{
    std::string &name = state.name;
    size_t &cursor = state.cursor;
    if (event.action == Action::insert && state.name_selected) {
        name.clear();
        cursor = 0;
    }
    state.name_selected = false;
    switch (event.action) {
    case Action::left: cursor = previous_character(name, cursor); return;
    case Action::right: cursor = next_character(name, cursor); return;
    case Action::home: cursor = 0; return;
    case Action::end: cursor = name.size(); return;
    case Action::backspace: {
        size_t from = previous_character(name, cursor);
        name.erase(from, cursor - from);
        cursor = from;
        break;
    }
    case Action::erase: name.erase(cursor, next_character(name, cursor) - cursor); break;
    case Action::clear_name: name.clear(); cursor = 0; break;
    case Action::insert:
        name.insert(cursor, event.text);
        cursor += event.text.size();
        break;
    default: return;
    }
    state.name_edited = true;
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

// Completes the last part of the typed name from the names in its folder.
// Several candidates are listed: in another folder, that folder is shown
// and the box keeps the name alone. One pass finds them, and only the first
// screenful is put in order.
void complete(DialogState &state)
{
    size_t slash = state.name.rfind('/');
    std::string folder_part = slash == std::string::npos ? "" : state.name.substr(0, slash + 1);
    std::string start = state.name.substr(folder_part.size());
    if (start.empty() && folder_part.empty())
        return;
    std::string folder = folder_part.empty() ? state.folder : absolute_path(folder_part, state.folder, state.context.home);
    std::shared_ptr<const Folder> read = folder == state.folder ? state.listing.folder : read_folder(folder);
    // Without a filter: the names that start with the text, folders too.
    Listing candidates = show_folder(read, {nullptr, state.show_hidden, start}, first_screenful(state));
    if (candidates.empty())
        return;
    // Every candidate starts with the text, case ignored: what they write
    // alike is the completion if it reaches as far, else the text stays.
    std::string completed = written_alike(candidates);
    if (completed.size() < start.size())
        completed = start;
    if (candidates.size() == 1 && candidates[0].folder)
        completed += "/";
    bool elsewhere = folder != state.folder;
    if (candidates.size() == 1 || (elsewhere && !enter_folder(state, folder))) {
        set_name(state, folder_part + completed, true);
        end_completion(state);
        return;
    }
    set_name(state, elsewhere ? completed : folder_part + completed, true);
    if (completed.empty()) // a folder typed alone: shown whole
        return;
    state.completing = completed; // every candidate starts with it: the list is the candidates
    show(state, std::move(candidates));
    state.focus = Focus::name;
}

// Typed in the list: the mark goes to the first name that starts with what
// was typed within a pause, searched from the top; the same letter again
// goes on to the next one after the mark.
void jump(DialogState &state, const Event &event)
{
    bool continues = event.time_ms - state.jump_ms <= jump_pause_ms && !state.jump.empty();
    state.jump = continues ? state.jump + event.text : event.text;
    state.jump_ms = event.time_ms;
    bool same_letter = std::all_of(state.jump.begin(), state.jump.end(), [&](char c) { return c == state.jump[0]; });
    std::string_view wanted = same_letter ? std::string_view(state.jump).substr(0, 1) : std::string_view(state.jump);
    size_t count = row_count(state), parent = has_parent_row(state);
    if (count == parent)
        return;
    bool again = same_letter && state.jump.size() > 1 && state.list_has_selection;
    size_t from = again ? state.selected + 1 : 0;
    for (size_t step = 0; step < count; ++step) {
        size_t row = (from + step) % count;
        if (row >= parent && starts_with_folded(row_entry(state, row).name, wanted)) {
            select(state, row);
            return;
        }
    }
}

void scroll(DialogState &state, long delta)
{
    long last_top = std::max(0L, static_cast<long>(row_count(state)) - static_cast<long>(list_rows(state)));
    state.top = static_cast<size_t>(std::clamp(static_cast<long>(state.top) + delta, 0L, last_top));
}

// How far a navigation key moves the list's mark or a filter.
long navigation_delta(const DialogState &state, Action action)
{
    long page = static_cast<long>(list_rows(state));
    long all = static_cast<long>(std::max(row_count(state), state.filters.size())) + 1;
    switch (action) {
    case Action::up: return -1;
    case Action::down: return 1;
    case Action::page_up: return -page;
    case Action::page_down: return page;
    case Action::first: return -all;
    default: return all;
    }
}

bool is_navigation(Action action)
{
    return action == Action::up || action == Action::down || action == Action::page_up ||
           action == Action::page_down || action == Action::first || action == Action::last;
}

constexpr size_t all_rows = SIZE_MAX;

// The rows an action may mark or show, which must be in order before it:
// a move reaches at most a page past the rows on screen; the end and a
// search of the list reach all. In the types box or its list, keys change
// the filter and reach none.
size_t rows_reached(const DialogState &state, Action action)
{
    if (state.focus == Focus::types || state.types_open)
        return 0;
    bool in_list = state.focus == Focus::list;
    size_t page = list_rows(state), near = state.top + 2 * page + 3; // the wheel scrolls by three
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

// Puts the list's first rows in order, or all of it.
void order_rows(DialogState &state, size_t rows)
{
    if (rows == all_rows)
        order_rest(state.listing);
    else if (rows > has_parent_row(state))
        order_at_least(state.listing, rows - has_parent_row(state));
}

size_t moved(size_t at, long delta, size_t count)
{
    return static_cast<size_t>(std::clamp(static_cast<long>(at) + delta, 0L, static_cast<long>(count) - 1));
}

// Keys while the list of filters is open: arrows move its mark, Enter or a
// click takes one, Esc closes it.
void types_list(DialogState &state, const Event &event)
{
    if (is_navigation(event.action)) {
        state.types_mark = moved(state.types_mark, navigation_delta(state, event.action), type_count(state));
        return;
    }
    if (event.action == Action::enter || event.action == Action::choose_type) {
        choose_type(state, event.action == Action::enter ? state.types_mark : event.row);
        state.focus = Focus::types;
    }
    state.types_open = false;
}

// Keys while the help panel is shown: arrows, pages and the wheel scroll a
// panel taller than the screen, any other key closes it.
void help_keys(DialogState &state, const Event &event)
{
    long shown = std::max(1L, static_cast<long>(state.screen.height) - 1); // below its title
    long last = std::max(0L, static_cast<long>(state.screen.help_lines) - shown), delta = 0;
    if (last == 0) {
        state.help_shown = false;
        return;
    }
    switch (event.action) {
    case Action::up: delta = -1; break;
    case Action::down: delta = 1; break;
    case Action::wheel_up: delta = -3; break;
    case Action::wheel_down: delta = 3; break;
    case Action::page_up: delta = -shown; break;
    case Action::page_down: delta = shown; break;
    case Action::home:
    case Action::first: delta = -last; break;
    case Action::end:
    case Action::last: delta = last; break;
    default: state.help_shown = false; return;
    }
    state.help_top = static_cast<size_t>(std::clamp(static_cast<long>(state.help_top) + delta, 0L, last));
}

Step press(DialogState &state, Focus part, size_t offset)
{
    state.focus = part;
    switch (part) {
    case Focus::name:
        state.cursor = std::min(offset, state.name.size());
        if (state.cursor < state.name.size()) // on the start of the character it falls in
            state.cursor = previous_character(state.name, next_character(state.name, state.cursor));
        state.name_selected = false;
        return {};
    case Focus::open: return enter(state);
    case Focus::cancel: return {Outcome::cancel, {}};
    case Focus::types: open_types(state); return {};
    default: return {};
    }
}

// A new size orders only the rows it shows.
void resize(DialogState &state, const Screen &screen)
{
    state.screen = screen;
    order_rows(state, state.top + list_rows(state));
    keep_selection_visible(state);
    look_at_rows_on_screen(state);
}

Step act(DialogState &state, const Event &event)
{
    switch (event.action) {
    case Action::escape: return {Outcome::cancel, {}};
    case Action::enter: return enter(state);
    case Action::next_part: next_part(state, 1); break;
    case Action::previous_part: next_part(state, -1); break;
    case Action::parent: go_up(state); break;
    case Action::toggle_hidden:
        state.show_hidden = !state.show_hidden;
        reload(state);
        break;
    case Action::help:
        state.help_shown = true;
        state.help_top = 0;
        break;
    case Action::open_types: return press(state, Focus::types, 0);
    case Action::refresh: refresh(state); break;
    case Action::folder_changed: break;
    case Action::complete: complete(state); break;
    case Action::up:
    case Action::down:
    case Action::page_up:
    case Action::page_down:
    case Action::first:
    case Action::last:
        if (state.focus == Focus::types)
            choose_type(state, moved(type_in_force(state), navigation_delta(state, event.action), type_count(state)));
        else
            move_selection(state, navigation_delta(state, event.action));
        break;
    case Action::backspace:
        if (state.focus == Focus::list || (state.focus == Focus::name && state.name.empty()))
            go_up(state);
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
        if (state.top + event.row >= row_count(state))
            break;
        state.focus = Focus::list;
        select(state, state.top + event.row);
        if (event.action == Action::double_click)
            return activate_selected(state);
        break;
    case Action::press: return press(state, event.part, event.offset);
    case Action::choose_type:
    case Action::redraw:
    case Action::resize: break;
    case Action::wheel_up: scroll(state, -3); break;
    case Action::wheel_down: scroll(state, 3); break;
    }
    return {};
}

} // namespace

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

DialogState open_dialog(const Request &request, const std::string &folder, const std::string &home,
                        Interrupt interrupted)
{
    DialogState state;
    state.title = request.title;
    state.filters = request.filters;
    state.filter = request.filter;
    state.folder = folder;
    state.context = typed_context(request, home);
    state.interrupted = std::move(interrupted);
    std::shared_ptr<const Folder> read = read_folder(folder, state.interrupted);
    if (read->error)
        cannot_read_shown(state, read->error);
    show(state, std::move(read));
    return state;
}

bool do_some_work(DialogState &state)
{
    return order_more(state.listing);
}

const Filter *current_filter(const DialogState &state)
{
    if (state.typed_filter)
        return &*state.typed_filter;
    return state.filters.empty() ? nullptr : &state.filters[state.filter];
}

size_t type_count(const DialogState &state)
{
    return state.filters.size() + (state.typed_filter ? 1 : 0);
}

const Filter &type_choice(const DialogState &state, size_t choice)
{
    if (state.typed_filter)
        return choice == 0 ? *state.typed_filter : state.filters[choice - 1];
    return state.filters[choice];
}

size_t type_in_force(const DialogState &state)
{
    return state.typed_filter ? 0 : state.filter;
}

bool has_parent_row(const DialogState &state)
{
    return state.folder != "/";
}

size_t row_count(const DialogState &state)
{
    return state.listing.size() + has_parent_row(state);
}

Entry row_entry(const DialogState &state, size_t row)
{
    return state.listing[row - has_parent_row(state)];
}

Step apply(DialogState &state, const Event &event)
{
    if (event.action == Action::escape && state.message.empty() && !state.help_shown && !state.types_open)
        return {Outcome::cancel, {}};
    Step step;
    if (event.action == Action::resize) {
        resize(state, event.screen);
        return step;
    }
    if (event.action == Action::folder_changed) { // no key: what is open stays open
        folder_changed(state, event.names);
        look_at_rows_on_screen(state);
        return step;
    }
    order_rows(state, rows_reached(state, event.action));
    if (state.screen.too_small)
        return {};
    if (state.help_shown) {
        help_keys(state, event);
    } else if (!state.message.empty()) {
        if (event.action == Action::enter || event.action == Action::escape)
            state.message.clear();
    } else if (state.types_open) {
        types_list(state, event);
    } else {
        step = act(state, event);
    }
    look_at_rows_on_screen(state);
    return step;
}

} // namespace comdlg
