#include "terminal/browse/browsing.h"

#include "request/path.h"
#include "request/printable.h"
#include "terminal/tunables.h"

#include <cstring>
#include <utility>

namespace comdlg {

size_t list_rows(const TerminalDialogState &state)
{
    return state.screen.list_rows;
}

namespace {

ListOptions options(const TerminalDialogState &state)
{
    return list_options(state.folder, filter_in_force(state.types.offered));
}

} // namespace

// Stats the entries on screen that have not been, when details are shown.
void look_at_rows_on_screen(TerminalDialogState &state)
{
    if (state.screen.details)
        look_at_rows(state.folder, state.list.top, list_rows(state));
}

Rows rows_of(const TerminalDialogState &state)
{
    return {row_count(state.folder), list_rows(state)};
}

void keep_selection_visible(TerminalDialogState &state)
{
    keep_mark_in_view(state.list, rows_of(state));
}

// Rows put in order before the rest of a listing: a screenful, and the
// pages the first keys reach, found in the same pass.
size_t first_screenful(const TerminalDialogState &state)
{
    return std::max<size_t>(1, list_rows(state)) + rows_ahead;
}

// Shows a listing with the mark reset.
void show(TerminalDialogState &state, Listing listing)
{
    show_listing(state.folder, std::move(listing));
    state.list.mark = state.list.top = 0;
    state.list.marked = false;
}

// Shows a folder's entries with the mark reset; the first screenful in order.
void show(TerminalDialogState &state, std::shared_ptr<const Folder> folder)
{
    show(state, list_shown(state.folder, std::move(folder), options(state), first_screenful(state)));
}

void set_name(TerminalDialogState &state, std::string name, bool edited)
{
    set_text(state.name, std::move(name), edited);
}

void mark_row(TerminalDialogState &state, size_t row)
{
    mark_row(state.list, row, rows_of(state));
}

// Marking an entry puts its name in the box, so the box shows what Enter takes.
void select(TerminalDialogState &state, size_t row)
{
    if (row_count(state.folder) == 0)
        return;
    mark_row(state, row);
    Entry entry = row_at(state.folder, state.list.mark).entry;
    set_name(state, std::string(entry.name) + (entry.folder ? "/" : ""), false);
}

void end_completion(TerminalDialogState &state)
{
    if (state.folder.completing.empty())
        return;
    state.folder.completing.clear();
    relist(state);
}

// Shows another folder; one that cannot be read leaves the dialog where it was.
bool enter_folder(TerminalDialogState &state, const std::string &path)
{
    std::shared_ptr<const Folder> folder = read_or_left(state.folder, path);
    if (folder->interrupted)
        return false;
    if (folder->error) {
        state.message = "Cannot open " + printable(path) + ": " + std::strerror(folder->error);
        return false;
    }
    state.folder.left = {state.folder.path, state.folder.listing.folder};
    state.folder.path = path;
    state.folder.completing.clear();
    show(state, std::move(folder));
    return true;
}

// Up one folder, the mark on the folder just left; on the first entry when
// that folder is gone. Text typed in the box stays for Enter; an empty box,
// edited or not, takes the name of the row marked.
void go_up(TerminalDialogState &state)
{
    if (state.folder.path == "/")
        return;
    std::string left = state.folder.path;
    if (!enter_folder(state, parent_of(left)) || row_count(state.folder) == 0)
        return;
    std::optional<size_t> row = row_named(state.folder, last_name(left));
    size_t first = row_at(state.folder, 0).parent && row_count(state.folder) > 1 ? 1 : 0;
    if (state.name.edited && !state.name.text.empty())
        mark_row(state, row.value_or(first));
    else
        select(state, row.value_or(first));
}

namespace {

// The mark by its name, to keep it there while the list changes under it.
struct KeptMark {
    bool marked;
    std::string name; // of the row marked, ".." too
    size_t top;
};

KeptMark keep_mark(const TerminalDialogState &state)
{
    bool marked = state.list.marked;
    std::string name = marked ? std::string(row_at(state.folder, state.list.mark).entry.name) : "";
    return {marked, name, state.list.top};
}

// The mark on the same name again, the first row shown and the text in the
// box as they were. A marked name that is gone leaves nothing marked: Enter
// then takes the box's text, and no entry the user did not mark.
void restore_mark(TerminalDialogState &state, const KeptMark &kept)
{
    state.list.top = kept.top;
    std::optional<size_t> row = kept.marked ? row_named(state.folder, kept.name) : std::nullopt;
    state.list.marked = false;
    if (row)
        mark_row(state, *row);
    else
        keep_selection_visible(state);
}

void say_cannot_read(TerminalDialogState &state, int error)
{
    state.message = cannot_read(state.folder, error);
}

void show_gone(TerminalDialogState &state, int error)
{
    auto gone = std::make_shared<Folder>();
    gone->error = error;
    KeptMark kept = keep_mark(state);
    show(state, std::shared_ptr<const Folder>(std::move(gone)));
    restore_mark(state, kept);
}

// Reads the folder shown again.
void read_again(TerminalDialogState &state)
{
    std::shared_ptr<const Folder> folder = read_through_reader(state.folder, state.folder.path);
    if (folder->interrupted)
        return;
    if (folder->error) {
        say_cannot_read(state, folder->error);
        if (is_gone(folder->error))
            show_gone(state, folder->error);
        return;
    }
    KeptMark kept = keep_mark(state);
    show(state, std::move(folder));
    restore_mark(state, kept);
}

// What the watch saw: only the changed names are looked at again.
void apply_changed_names(TerminalDialogState &state, const std::vector<std::string> &names)
{
    KeptMark kept = keep_mark(state);
    order_rest(state.folder.listing); // while its folder is as it was
    state.folder.whole = {};          // its items move, and the folder is changed in place only if no one else holds it
    FolderUpdate update = update_folder(std::move(state.folder.listing.folder), state.folder.path, names);
    if (update.error) {
        state.folder.listing.folder = std::move(update.folder);
        say_cannot_read(state, update.error);
        if (is_gone(update.error))
            show_gone(state, update.error);
        return;
    }
    update_listing(state.folder.listing, update, options(state));
    keep_details(state.folder, update);
    restore_mark(state, kept);
}

} // namespace

// Shows the folder read last again, as after a change of filter; the mark
// stays on its entry where that is still listed.
void relist(TerminalDialogState &state)
{
    KeptMark kept = keep_mark(state);
    show(state, state.folder.listing.folder);
    restore_mark(state, kept);
}

// A change told without names (the watch's start, a missed event, a look
// without a watch) may have changed a file's size or date: the folder's
// time moves only when entries come or go.
void folder_changed(TerminalDialogState &state, const std::vector<std::string> &names)
{
    if (names.empty()) {
        state.folder.details.clear();
        if (!unchanged(*state.folder.listing.folder, state.folder.path))
            read_again(state);
    } else if (names.size() > changes_looked_up) {
        read_again(state);
    } else {
        apply_changed_names(state, names);
    }
}

// The user asks: the folder is read again even under a watch that saw no
// change, since some file systems (/proc) tell neither a watch nor the
// folder's time. Sizes and dates are looked at again.
void read_again_asked(TerminalDialogState &state)
{
    state.folder.details.clear();
    read_again(state);
}

} // namespace comdlg
