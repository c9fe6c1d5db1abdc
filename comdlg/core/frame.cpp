/*
 * Draws a DialogState as a Frame of full-width lines plus a cursor position, without touching the
 * terminal. render stacks, from the top, the title, the folder, a rule, the list rows, another
 * rule, the name box, the types box, the buttons, and either the help or the current message. It
 * places them using the Geometry that layout computes for the screen size. Each line is padded or
 * cut to the screen width, and reverse video is given as a byte range inside the line. click_at
 * reads the same Geometry back to turn a click's screen row into a list Event.
 */
#include "frame.h"

#include "printable.h"
#include "text.h"

#include <algorithm>

namespace comdlg {

namespace {

// Both labels are 15 characters wide, so the name and types fields start in the same column.
const char label_name[] = "File name:     ";
const char label_types[] = "Files of type: ";

// What a screen can draw of printable text.
std::string shown(const Screen &screen, const std::string &text)
{
    // On a screen limited to ASCII, the text goes through ascii_escaped.
    return screen.utf8 ? text : ascii_escaped(text);
}

FrameLine line(std::string_view text, size_t width)
{
    return {pad_or_cut(text, width), 0, 0};
}

FrameLine reversed(std::string text, size_t width, size_t from = 0, size_t to = std::string::npos)
{
    FrameLine l = line(text, width);
    // The range is clamped to the padded text, so the default npos reverses to the line's end.
    l.reverse_from = std::min(from, l.text.size());
    l.reverse_to = std::min(to, l.text.size());
    return l;
}

FrameLine title_line(const DialogState &state, size_t width)
{
    std::string title = shown(state.screen, printable(state.title));
    // Two cells are kept for the spaces around the title, and the pad centres it: width 40 and "
    // Open " (6 cells) give a pad of (40 - 6) / 2 = 17.
    title = " " + std::string(fit_start(title, width - 2)) + " ";
    std::string pad((width - text_cells(title)) / 2, ' ');
    return reversed(pad + title, width, pad.size(), pad.size() + title.size());
}

FrameLine list_line(const DialogState &state, size_t index, size_t width)
{
    Entry entry = state.listing[index];
    bool selected = state.list_has_selection && index == state.selected;
    std::string name = shown(state.screen, printable(entry.name) + (entry.folder ? "/" : ""));
    // The mark shows as "> " whatever has focus, but in reverse video only while the list has
    // focus; long names lose their middle.
    std::string text = (selected ? "> " : "  ") + elide_middle(name, width - 2);
    if (selected && state.focus == Focus::list)
        return reversed(text, width);
    return line(text, width);
}

// The name box's text and the cursor's cell in it: the text from its start
// while the cursor fits, else scrolled so that the cursor sits at the end.
std::string name_box(const DialogState &state, size_t cells, size_t &cursor_cell)
{
    std::string text = shown(state.screen, printable(state.name));
    std::string before = shown(state.screen, printable(std::string_view(state.name).substr(0, state.cursor)));
    if (text_cells(before) < cells) {
        cursor_cell = text_cells(before);
        return pad_or_cut(text, cells);
    }
    // Once the text before the cursor fills the box, only its end is kept, in cells - 1 cells,
    // with the text after the cursor following it. This leaves the last cell for the cursor: with
    // 20 cells and 30 before the cursor, 19 are shown and cursor_cell is 19.
    std::string_view tail = fit_end(before, cells - 1);
    cursor_cell = text_cells(tail);
    return pad_or_cut(std::string(tail) + text.substr(before.size()), cells);
}

FrameLine types_line(const DialogState &state, const Geometry &geometry, size_t width)
{
    const Filter *filter = current_filter(state);
    std::string type = filter ? shown(state.screen, printable(filter->description)) : "All files";
    // The description is padded or cut so the closing bracket stays at the field's width.
    std::string text = label_types + ("[" + pad_or_cut(type + " v", geometry.field_width - 2) + "]");
    if (state.focus != Focus::types)
        return line(text, width);
    // Reverse video starts right after the label and covers only the field.
    return reversed(text, width, sizeof label_types - 1, text.size());
}

FrameLine buttons_line(const DialogState &state, const Geometry &geometry, size_t width)
{
    std::string text = std::string(geometry.open_column, ' ') + "[ Open ]  [ Cancel ]";
    size_t open = geometry.open_column, cancel = geometry.cancel_column;
    if (state.focus == Focus::open)
        return reversed(text, width, open, open + Geometry::open_width);
    if (state.focus == Focus::cancel)
        return reversed(text, width, cancel, cancel + Geometry::cancel_width);
    return line(text, width);
}

// A message keeps its start and, whole, its reason after the last ": ".
std::string fit_message(const std::string &message, size_t cells)
{
    size_t colon = message.rfind(": ");
    if (text_cells(message) <= cells)
        return message;
    if (colon == std::string::npos)
        return elide_middle(message, cells);
    std::string_view reason = std::string_view(message).substr(colon);
    // When the reason plus "..." fits, the start is cut to the cells left. With 30 cells and ":
    // Permission denied" (19 cells), the head keeps 30 - 3 - 19 = 8 cells. Otherwise the middle of
    // the whole message is dropped.
    if (text_cells(reason) + 3 >= cells)
        return elide_middle(message, cells);
    std::string_view head = fit_start(std::string_view(message).substr(0, colon), cells - 3 - text_cells(reason));
    return std::string(head).append("...").append(reason);
}

// A message and the key that dismisses it, in reverse video.
FrameLine message_line(const DialogState &state, size_t width)
{
    const std::string hint = "  (Enter) ";
    std::string message = shown(state.screen, state.message);
    // One cell goes to the leading space and hint.size() to the hint, so the text fits the line,
    // all of it reversed.
    std::string text = " " + fit_message(message, width - hint.size() - 1) + hint;
    return reversed(text, width, 0, text.size());
}

FrameLine help_line(size_t width)
{
    const std::string full = "Tab: next part  Enter: open  Esc: cancel  ^D: dot-files";
    // The short help is used when the full one is wider than the screen.
    return line(full.size() <= width ? full : "Tab:next Enter:open Esc:cancel ^D:dots", width);
}

Frame too_small(const Screen &screen)
{
    Frame frame;
    // Geometry is still filled in so that click_at sees too_small and gives no event.
    frame.geometry = layout(screen.width, screen.height);
    const char *texts[] = {"Terminal too small for the dialog", "(needs 40x12). Esc cancels."};
    // Draws as many of the two lines as the screen has rows.
    for (int row = 0; row < screen.height && row < 2; ++row)
        frame.lines.push_back(line(texts[row], static_cast<size_t>(screen.width)));
    return frame;
}

} // namespace

Frame render(const DialogState &state)
{
    const Screen &screen = state.screen;
    Geometry geometry = layout(screen.width, screen.height);
    if (geometry.too_small)
        return too_small(screen);
    size_t width = static_cast<size_t>(screen.width);
    Frame frame;
    frame.geometry = geometry;
    auto &lines = frame.lines;
    lines.push_back(title_line(state, width));
    lines.push_back(line("Look in: " + elide_middle(shown(screen, printable(state.folder)), width - 9), width));
    lines.push_back(line(std::string(width, '-'), width));
    for (size_t row = 0; row < static_cast<size_t>(geometry.list_rows); ++row) {
        size_t index = state.top + row;
        // Only entries already put in order are drawn, and later rows stay blank until finish_work
        // orders the rest. An empty listing says so on its first row.
        if (index < state.listing.ordered)
            lines.push_back(list_line(state, index, width));
        else
            lines.push_back(line(row == 0 && state.listing.empty() ? "  (nothing here)" : "", width));
    }
    lines.push_back(line(std::string(width, '-'), width));

    size_t cursor_cell = 0;
    std::string box = name_box(state, static_cast<size_t>(geometry.field_width - 2), cursor_cell);
    lines.push_back(line(label_name + ("[" + box + "]"), width));
    lines.push_back(types_line(state, geometry, width));
    lines.push_back(buttons_line(state, geometry, width));
    lines.push_back(state.message.empty() ? help_line(width) : message_line(state, width));

    // The terminal cursor is placed only while the name box has focus and no message is up; the +
    // 1 skips the opening bracket.
    if (state.focus == Focus::name && state.message.empty()) {
        frame.cursor_row = geometry.name_row;
        frame.cursor_column = geometry.field_column + 1 + static_cast<int>(cursor_cell);
    }
    return frame;
}

std::optional<Event> click_at(const Frame &frame, int row, bool twice)
{
    const Geometry &geometry = frame.geometry;
    // A click outside the list rows, or on a screen too small to draw, gives no event; the row is
    // made relative to the list's first row.
    if (geometry.too_small || row < geometry.list_top || row >= geometry.list_top + geometry.list_rows)
        return std::nullopt;
    return Event{twice ? Action::double_click : Action::click, "", static_cast<size_t>(row - geometry.list_top)};
}

} // namespace comdlg
