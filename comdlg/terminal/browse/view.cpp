/*
 * Builds the DialogView that the frame draws from the terminal dialog's state. view_of copies the
 * plain fields across, and add_rows takes at most a screenful of rows, starting at the list's
 * first shown. row_of turns each folder row into a ViewRow. The string views in the result point
 * into the state.
 */
#include "terminal/browse/view.h"

#include "terminal/browse/dialog_state.h"

#include <algorithm>

namespace comdlg {

namespace {

// A parent row carries no entry or details. An entry's details are attached only when the folder
// recorded a size of zero or more and a modified time; otherwise the row draws without them.
ViewRow row_of(const ShownFolder &folder, size_t row)
{
    FolderRow at = row_at(folder, row);
    ViewRow drawn;
    drawn.parent = at.parent;
    if (at.parent)
        return drawn;
    drawn.entry = at.entry;
    auto found = folder.details.find(at.item);
    if (found != folder.details.end() && found->second.size >= 0 && found->second.modified)
        drawn.details = found->second;
    return drawn;
}

// The rows from the list's first shown that are in order, a screenful at most.
void add_rows(const TerminalDialogState &state, DialogView &view)
{
    const ShownFolder &folder = state.folder;
    const ListMark &list = state.list;
    size_t rows = rows_in_order(folder);
    // Counts as empty only when the folder has no rows in order and the list is not scrolled.
    view.nothing_here = rows == 0 && list.top == 0;
    // For example, with top 10, 20 list rows and 25 rows in order, rows 10 to 24 are drawn: 15 of
    // them.
    for (size_t row = list.top; row < rows && row < list.top + state.screen.list_rows; ++row) {
        view.rows.push_back(row_of(folder, row));
        view.rows.back().marked = list.marked && row == list.mark;
    }
    // This tests against the screen's span, not the rows drawn. In that example, a mark on 27
    // counts as on screen.
    view.mark_on_screen = list.marked && list.mark >= list.top && list.mark < list.top + state.screen.list_rows;
}

} // namespace

DialogView view_of(const TerminalDialogState &state)
{
    DialogView view;
    view.screen = state.screen;
    view.title = state.title;
    view.folder = state.folder.path;
    add_rows(state, view);
    view.listed = state.folder.listing.size();
    // Zero until a folder has been read into the listing.
    view.read = state.folder.listing.folder ? state.folder.listing.folder->items.size() : 0;
    view.completing = state.folder.completing;
    view.filter = filter_in_force(state.types.offered);
    view.name = state.name.text;
    view.name_cursor = state.name.cursor;
    view.name_selected = state.name.selected;
    view.name_climbed = state.name.climbed;
    view.types_open = state.types.open;
    // Descriptions are filled only while the list is open; type_mark is copied either way.
    if (state.types.open)
        for (size_t choice = 0; choice < offered_count(state.types.offered); ++choice)
            view.type_choices.push_back(offered_filter(state.types.offered, choice).description);
    view.type_mark = state.types.mark;
    view.focus = state.focus;
    view.message = state.message;
    view.help = state.help.open;
    view.help_top = state.help.top;
    // Left empty when no read is in hand; names_read is not set here.
    if (state.reading)
        view.reading = state.reading->path;
    return view;
}

} // namespace comdlg
