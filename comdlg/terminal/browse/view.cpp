#include "terminal/browse/view.h"

#include "terminal/browse/dialog_state.h"

#include <algorithm>

namespace comdlg {

namespace {

ViewRow row_of(const ShownFolder &folder, size_t row)
{
    ViewRow shown;
    if (has_parent_row(folder) && row == 0) {
        shown.parent = true;
        return shown;
    }
    shown.entry = row_entry(folder, row);
    auto found = folder.details.find(folder.listing.shown[row - has_parent_row(folder)]);
    if (found != folder.details.end() && found->second.size >= 0 && found->second.modified)
        shown.details = found->second;
    return shown;
}

// The rows from the list's first shown that are in order, a screenful at most.
void add_rows(const TerminalDialogState &state, DialogView &view)
{
    const ShownFolder &folder = state.folder;
    const ListView &list = state.list;
    size_t rows = std::min(row_count(folder), folder.listing.ordered + has_parent_row(folder));
    view.nothing_here = rows == 0 && list.top == 0;
    for (size_t row = list.top; row < rows && row < list.top + state.screen.list_rows; ++row) {
        view.rows.push_back(row_of(folder, row));
        view.rows.back().marked = list.marked && row == list.mark;
    }
    view.mark_shown = list.marked && list.mark >= list.top && list.mark < list.top + state.screen.list_rows;
}

} // namespace

DialogView view_of(const TerminalDialogState &state)
{
    DialogView view;
    view.screen = state.screen;
    view.title = state.title;
    view.folder = state.folder.path;
    add_rows(state, view);
    view.shown = state.folder.listing.size();
    view.read = state.folder.listing.folder ? state.folder.listing.folder->items.size() : 0;
    view.completing = state.folder.completing;
    view.filter = current_filter(state.types);
    view.name = state.name.text;
    view.name_cursor = state.name.cursor;
    view.name_selected = state.name.selected;
    view.types_open = state.types.open;
    if (state.types.open)
        for (size_t choice = 0; choice < type_count(state.types); ++choice)
            view.type_choices.push_back(type_choice(state.types, choice).description);
    view.type_mark = state.types.mark;
    view.focus = state.focus;
    view.message = state.message;
    view.help = state.help.shown;
    view.help_top = state.help.top;
    return view;
}

} // namespace comdlg
