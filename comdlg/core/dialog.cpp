/*
 * Keeps the file dialog's state and changes it for each user action, with no terminal involved.
 * open_dialog reads the starting folder into a DialogState. apply then takes one Event at a time:
 * it first lets finish_work order the rest of the listing, then returns a Step that says whether
 * to stay, choose a path or cancel. Folder changes go through enter_folder, which reads the
 * folder, reports errors in state.message and shows the new listing. Enter hands the typed name or
 * the marked entry to the resolve functions and acts on the Resolution they give back.
 */
#include "dialog.h"

#include "layout.h"
#include "path.h"
#include "printable.h"
#include "text.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace comdlg {

namespace {

// The cycle that next_part and previous_part walk through, wrapping at either end.
const Focus focus_order[] = {Focus::list, Focus::name, Focus::types, Focus::open, Focus::cancel};

size_t list_rows(const DialogState &state)
{
    // The layout's row count for the current screen size, so it changes on resize.
    return static_cast<size_t>(layout(state.screen.width, state.screen.height).list_rows);
}

ListOptions options(const DialogState &state)
{
    return {current_filter(state), state.show_hidden};
}

// Scrolls just enough to bring the mark into the rows shown, then stops top from leaving blank
// rows at the end. With 10 rows, 25 entries, the mark on 14 and top at 0, top becomes 14 - 10 + 1
// = 5. Top is never above 25 - 10 = 15, and is 0 when all entries fit.
void keep_selection_visible(DialogState &state)
{
    size_t rows = list_rows(state), count = state.listing.size();
    if (state.list_has_selection) {
        if (state.selected < state.top)
            state.top = state.selected;
        else if (state.selected >= state.top + rows)
            state.top = state.selected - rows + 1;
    }
    state.top = std::min(state.top, count > rows ? count - rows : 0);
}

// Shows a folder's entries with the mark reset; the first screenful in order.
void show(DialogState &state, std::shared_ptr<const Folder> folder)
{
    // The mark is cleared so that it never points into the old listing; Enter in the name box then
    // takes the typed text.
    state.selected = state.top = 0;
    state.list_has_selection = false;
    state.listing = show_folder(std::move(folder), options(state), list_rows(state));
}

void set_name(DialogState &state, std::string name, bool edited)
{
    state.name = std::move(name);
    // The cursor goes to the end of the new name, which is a character boundary, as cursor
    // requires.
    state.cursor = state.name.size();
    state.name_edited = edited;
}

// Shows the folder read last again, as after a change of filter.
void reload(DialogState &state)
{
    // Reuses the Folder already read, so only the options (filter, hidden files) change; the mark
    // is lost.
    show(state, state.listing.folder);
}

std::shared_ptr<const Folder> read(const DialogState &state, const std::string &path)
{
    // Going back to the folder kept in left reuses its read when unchanged reports it the same.
    // Any other path is read again, with interrupted asked along the way.
    if (state.left.folder && state.left.path == path && unchanged(*state.left.folder, path))
        return state.left.folder;
    return read_folder(path, state.interrupted);
}

// Shows another folder; one that cannot be read leaves the dialog where it was.
bool enter_folder(DialogState &state, const std::string &path)
{
    std::shared_ptr<const Folder> folder = read(state, path);
    // An interrupted read is dropped without a message and leaves the state as it was.
    if (folder->interrupted)
        return false;
    if (folder->error) {
        state.message = "Cannot open " + printable(path) + ": " + std::strerror(folder->error);
        return false;
    }
    // The folder being left is kept, so coming back to it, as after parent and then the same
    // child, can skip a read.
    state.left = {state.folder, state.listing.folder};
    state.folder = path;
    show(state, std::move(folder));
    return true;
}

// Marking an entry puts its name in the box, so the box shows what Enter takes.
void select(DialogState &state, size_t index)
{
    if (state.listing.empty())
        return;
    // An index past the end lands on the last entry.
    state.selected = std::min(index, state.listing.size() - 1);
    state.list_has_selection = true;
    keep_selection_visible(state);
    Entry entry = state.listing[state.selected];
    // Folders get a trailing slash. name_edited stays false, so Enter in the box still acts on the
    // marked entry rather than parsing this text.
    set_name(state, std::string(entry.name) + (entry.folder ? "/" : ""), false);
}

void move_selection(DialogState &state, long delta)
{
    if (state.listing.empty())
        return;
    long last = static_cast<long>(state.listing.size()) - 1;
    // With no mark, Down starts just above the first entry and Up just below the last. So Down
    // marks entry 0, and Up with 5 entries gives from 5 and marks 4. Large deltas from first, last
    // or a page clamp to the ends.
    long from = state.list_has_selection ? static_cast<long>(state.selected) : (delta > 0 ? -1 : last + 1);
    select(state, static_cast<size_t>(std::clamp(from + delta, 0L, last)));
}

void change_filter(DialogState &state, long delta)
{
    if (state.filters.empty())
        return;
    long last = static_cast<long>(state.filters.size()) - 1;
    // Clamps rather than wrapping; choosing a pair drops any typed pattern, and the reload shows
    // the folder under the pair.
    state.filter = static_cast<size_t>(std::clamp(static_cast<long>(state.filter) + delta, 0L, last));
    state.typed_filter.reset();
    reload(state);
}

bool same_patterns(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    // The lists match only with the same length and each pattern equal to its counterpart in the
    // same position, ignoring case.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const std::string &x, const std::string &y) { return strcasecmp(x.c_str(), y.c_str()) == 0; });
}

// A typed pattern rules the list; one that is a pair's own shows that pair.
void set_typed_filter(DialogState &state, const std::string &pattern)
{
    std::vector<std::string> patterns = split_patterns(pattern);
    auto pair = std::find_if(state.filters.begin(), state.filters.end(),
                             [&](const Filter &filter) { return same_patterns(filter.patterns, patterns); });
    // A typed pattern equal to a pair's patterns selects that pair instead, so the types box shows
    // its description.
    if (pair != state.filters.end()) {
        state.filter = static_cast<size_t>(pair - state.filters.begin());
        state.typed_filter.reset();
    } else {
        state.typed_filter = Filter{pattern, std::move(patterns)};
    }
}

Step handle_resolution(DialogState &state, const Resolution &resolution)
{
    switch (resolution.kind) {
    case Resolution::open_folder:
        if (enter_folder(state, resolution.path))
            set_name(state, "", false);
        break;
    case Resolution::set_filter:
        // A pattern for the folder shown applies in place. One that names another folder enters it
        // first, and if that fails the pattern is not applied.
        if (resolution.path == state.folder || enter_folder(state, resolution.path)) {
            set_typed_filter(state, resolution.pattern);
            // The pattern stays in the box as edited text, so the next Enter resolves it again
            // rather than taking a marked entry.
            set_name(state, resolution.pattern, true);
            // enter_folder showed the folder under the old filter, so the list is shown again
            // under the new one.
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
    if (!state.list_has_selection || state.listing.empty())
        return {};
    // Joins without doubling the slash at the root: folder "/" and entry "etc" give "/etc".
    std::string path = state.folder + (state.folder == "/" ? "" : "/") + std::string(state.listing[state.selected].name);
    return handle_resolution(state, resolve_entry(path));
}

Step enter(DialogState &state)
{
    switch (state.focus) {
    case Focus::cancel: return {Outcome::cancel, {}};
    case Focus::list: return activate_selected(state);
    // Enter in the types box only moves focus to the name box.
    case Focus::types: state.focus = Focus::name; return {};
    case Focus::name:
    case Focus::open:
        // The marked entry wins unless the user has typed since. Otherwise the box's text is
        // resolved against the folder, the current filter and the request's context.
        if (state.list_has_selection && !state.name_edited)
            return activate_selected(state);
        return handle_resolution(state, resolve_typed(state.name, state.folder, current_filter(state), state.context));
    }
    return {};
}

void next_part(DialogState &state, long delta)
{
    const long count = sizeof focus_order / sizeof focus_order[0];
    long at = std::find(focus_order, focus_order + count, state.focus) - focus_order;
    // Adding count before the modulo keeps a step back from the first part from going negative: at
    // 0 with delta -1, (0 - 1 + 5) % 5 = 4, which is Cancel.
    state.focus = focus_order[(at + delta + count) % count];
}

void edit_name(DialogState &state, const Event &event)
{
    std::string &name = state.name;
    size_t &cursor = state.cursor;
    switch (event.action) {
    // Cursor moves return early and leave name_edited as it was.
    case Action::left: cursor = previous_character(name, cursor); return;
    case Action::right: cursor = next_character(name, cursor); return;
    case Action::home: cursor = 0; return;
    case Action::end: cursor = name.size(); return;
    case Action::backspace: {
        // Removes the whole character before the cursor, however many bytes it takes.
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
    // Only changes to the text reach here; they mark it edited so that Enter resolves the typed
    // name.
    state.name_edited = true;
}

void scroll(DialogState &state, long delta)
{
    // Moves the view only, keeping top between 0 and the last full screenful; the mark may leave
    // the screen.
    long last_top = std::max(0L, static_cast<long>(state.listing.size()) - static_cast<long>(list_rows(state)));
    state.top = static_cast<size_t>(std::clamp(static_cast<long>(state.top) + delta, 0L, last_top));
}

// How far a navigation key moves the list's mark or the types box.
long navigation_delta(const DialogState &state, Action action)
{
    long page = static_cast<long>(list_rows(state));
    // One more than the longer of the listing and the pair list, so first and last always clamp to
    // the very ends of whichever they move.
    long all = static_cast<long>(std::max(state.listing.size(), state.filters.size())) + 1;
    switch (action) {
    case Action::up: return -1;
    case Action::down: return 1;
    case Action::page_up: return -page;
    case Action::page_down: return page;
    case Action::first: return -all;
    // Action::last, and any other action, moves to the end.
    default: return all;
    }
}

void resize(DialogState &state, int width, int height)
{
    // Negative sizes become 0. The list's row count follows the new size, so top is adjusted to
    // keep the mark in view.
    state.screen.width = std::max(width, 0);
    state.screen.height = std::max(height, 0);
    keep_selection_visible(state);
}

} // namespace

DialogState open_dialog(const Request &request, const std::string &folder, const std::string &home,
                        Interrupt interrupted)
{
    DialogState state;
    state.title = request.title;
    state.filters = request.filters;
    state.filter = request.filter;
    state.folder = folder;
    state.context = {home, request.default_extension, request.flags};
    state.interrupted = std::move(interrupted);
    // The first read takes nothing from left. A folder that fails to read is still the one shown,
    // with its error in the message.
    std::shared_ptr<const Folder> read = read_folder(folder, state.interrupted);
    if (read->error)
        state.message = "Cannot read " + printable(folder) + ": " + std::strerror(read->error);
    show(state, std::move(read));
    return state;
}

void finish_work(DialogState &state)
{
    order_rest(state.listing);
}

const Filter *current_filter(const DialogState &state)
{
    // A typed pattern outranks the chosen pair. With no pairs and nothing typed the result is
    // null, which the frame draws as All files.
    if (state.typed_filter)
        return &*state.typed_filter;
    return state.filters.empty() ? nullptr : &state.filters[state.filter];
}

Step apply(DialogState &state, const Event &event)
{
    // Esc cancels at once, even on a screen too small to draw, unless a message is up; in that
    // case it only dismisses the message below.
    if (event.action == Action::escape && state.message.empty())
        return {Outcome::cancel, {}};
    // Orders the whole listing first, so each event acts on the listing in full order whether or
    // not the screen found time to call finish_work.
    finish_work(state);
    // Resize is taken even when the screen is too small, so growing the screen brings the dialog
    // back.
    if (event.action == Action::resize) {
        resize(state, event.width, event.height);
        return {};
    }
    // Below the layout's minimum size only Esc does anything.
    if (layout(state.screen.width, state.screen.height).too_small)
        return event.action == Action::escape ? Step{Outcome::cancel, {}} : Step{};
    // While a message is shown, every key but Enter and Esc is ignored; those two only dismiss it.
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
    // A parent that cannot be read leaves the dialog where it was, with a message.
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
        // In the list, Backspace goes to the parent folder instead of editing.
        if (state.focus == Focus::list) {
            enter_folder(state, parent_of(state.folder));
            break;
        }
        edit_name(state, event);
        break;
    case Action::insert:
        // Typing moves focus to the name box from any part, so text always lands there.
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
        // event.row counts from the first list row shown; a click below the last entry does
        // nothing.
        if (state.top + event.row >= state.listing.size())
            break;
        state.focus = Focus::list;
        select(state, state.top + event.row);
        if (event.action == Action::double_click)
            return activate_selected(state);
        break;
    // Three rows per wheel notch, moving only the view.
    case Action::wheel_up: scroll(state, -3); break;
    case Action::wheel_down: scroll(state, 3); break;
    case Action::resize: break;
    }
    return {};
}

} // namespace comdlg
