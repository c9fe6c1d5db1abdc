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

std::vector<RowLook> rows_to_look_at_on_screen(const TerminalDialogState &state)
{
    std::vector<RowLook> looks;
    if (!state.screen.details)
        return looks;
    for (uint32_t item : rows_to_look_at(state.folder, state.list.top, list_rows(state)))
        looks.push_back({item, path_in(state.folder, entry_of(*state.folder.listing.folder, item).name)});
    return looks;
}

namespace {

TerminalStep asking(TerminalDialogState &state, FolderRead read, Reading::For purpose, std::string carried = {})
{
    state.reading = Reading{purpose, read.path, std::move(carried)};
    TerminalStep step;
    step.read = std::move(read);
    return step;
}

} // namespace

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

TerminalStep enter_folder(TerminalDialogState &state, const std::string &path, Reading::For purpose,
                          std::string carried)
{
    FolderRead read = read_of(path, left_at(state.folder, path));
    return asking(state, std::move(read), purpose, std::move(carried));
}

TerminalStep look_up(TerminalDialogState &state, std::string text, bool entry)
{
    const Filter *filter = filter_in_force(state.types.offered);
    FolderRead read = read_of(state.folder.path);
    read.lookup = Lookup{entry, std::move(text), filter ? std::optional<Filter>(*filter) : std::nullopt,
                         state.context, state.folder.listing.folder};
    return asking(state, std::move(read), Reading::For::enter);
}

bool take_folder(TerminalDialogState &state, FolderAnswer &answer)
{
    const Folder &folder = *answer.folder;
    if (folder.interrupted)
        return false;
    if (folder.error) {
        state.message = "Cannot open " + printable(answer.path) + ": " + std::strerror(folder.error);
        return false;
    }
    state.folder.left = {state.folder.path, state.folder.listing.folder};
    state.folder.path = answer.path;
    state.folder.completing.clear();
    if (answer.listing)
        show(state, std::move(*answer.listing));
    else
        show(state, answer.folder);
    return true;
}

// The parent's listing comes all in order: the mark may go to any row.
TerminalStep go_up(TerminalDialogState &state)
{
    if (state.folder.path == "/")
        return {};
    std::string left = state.folder.path;
    FolderRead read = read_of(parent_of(left), left_at(state.folder, parent_of(left)));
    const Filter *filter = filter_in_force(state.types.offered);
    read.order = FolderRead::Order{filter ? std::optional<Filter>(*filter) : std::nullopt, state.folder.show_hidden};
    return asking(state, std::move(read), Reading::For::up, left);
}

// The mark on the folder just left; on the first entry when that folder is
// gone. Text typed in the box stays for Enter; an empty box, edited or not,
// takes the name of the row marked.
void went_up(TerminalDialogState &state, FolderAnswer &answer, const std::string &left)
{
    if (!take_folder(state, answer) || row_count(state.folder) == 0)
        return;
    std::optional<size_t> row = row_named(state.folder, last_name(left));
    size_t first = row_at(state.folder, 0).parent && row_count(state.folder) > 1 ? 1 : 0;
    if (state.name.edited && !state.name.text.empty()) {
        mark_row(state, row.value_or(first));
    } else {
        select(state, row.value_or(first));
        state.name.climbed = true;
    }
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

} // namespace

// The folder shown, read again.
void read_again(TerminalDialogState &state, FolderAnswer &answer)
{
    const Folder &folder = *answer.folder;
    if (answer.folder == state.folder.listing.folder || folder.interrupted)
        return;
    if (folder.error) {
        say_cannot_read(state, folder.error);
        if (is_gone(folder.error))
            show_gone(state, folder.error);
        return;
    }
    KeptMark kept = keep_mark(state);
    show(state, answer.folder);
    restore_mark(state, kept);
}

// What the watch saw: only the changed names were looked at again.
void changed_names_found(TerminalDialogState &state, const NamesFound &found)
{
    KeptMark kept = keep_mark(state);
    order_rest(state.folder.listing); // while its folder is as it was
    state.folder.whole = {};          // its items move, and the folder is changed in place only if no one else holds it
    FolderUpdate update = update_folder(std::move(state.folder.listing.folder), found);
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
// time moves only when entries come or go, and the read is given back
// unread while it did not.
TerminalStep folder_changed(TerminalDialogState &state, const std::vector<std::string> &names)
{
    FolderRead read = read_of(state.folder.path);
    if (names.empty()) {
        state.folder.details.clear();
        read.unless_unchanged = state.folder.listing.folder;
    } else if (names.size() <= changes_looked_up) {
        read.names = names;
        return asking(state, std::move(read), Reading::For::names);
    }
    return asking(state, std::move(read), Reading::For::again);
}

// The user asks: the folder is read again even under a watch that saw no
// change, since some file systems (/proc) tell neither a watch nor the
// folder's time. Sizes and dates are looked at again.
TerminalStep read_again_asked(TerminalDialogState &state)
{
    state.folder.details.clear();
    return asking(state, read_of(state.folder.path), Reading::For::again);
}

} // namespace comdlg
