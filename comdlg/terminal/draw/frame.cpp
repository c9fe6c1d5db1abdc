#include "terminal/draw/frame.h"

#include "terminal/browse/help_panel.h"
#include "terminal/draw/bindings.h"
#include "terminal/draw/cells.h"
#include "request/printable.h"
#include "request/text.h"
#include "terminal/tunables.h"

#include <algorithm>
#include <cstdio>

namespace comdlg {

namespace {

const char label_name[] = "File name:     ";
const char label_types[] = "Files of type: ";

// What a screen can draw of printable text.
std::string shown(const Screen &screen, const std::string &text)
{
    return screen.utf8 ? text : ascii_escaped(text);
}

FrameLine line(std::string_view text, size_t width)
{
    return {pad_or_cut(text, width), 0, 0};
}

FrameLine reversed(const std::string &text, size_t width, size_t from = 0, size_t to = std::string::npos)
{
    FrameLine l = line(text, width);
    l.reverse_from = std::min(from, l.text.size());
    l.reverse_to = std::min(to, l.text.size());
    return l;
}

std::string with_thousands(size_t number)
{
    std::string digits = std::to_string(number);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// A size as `ls -h` prints it: 976, 1.0K, 12K, 3.4M.
std::string human_size(long long size)
{
    const char units[] = "KMGTPE";
    if (size < 1024)
        return std::to_string(size);
    double value = static_cast<double>(size);
    char text[16];
    for (const char *unit = units; *unit; ++unit) {
        value /= 1024;
        double tenths = static_cast<double>(static_cast<long long>(value * 10 + 0.999999));
        if (tenths < 100) {
            std::snprintf(text, sizeof text, "%.1f%c", tenths / 10, *unit);
            return text;
        }
        double whole = static_cast<double>(static_cast<long long>(value + 0.999999));
        if (whole < 1024) {
            std::snprintf(text, sizeof text, "%.0f%c", whole, *unit);
            return text;
        }
    }
    return std::to_string(size); // beyond every unit; no file is so big
}

std::string date(time_t when)
{
    char text[32];
    tm local;
    localtime_r(&when, &local);
    strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// The marks `ls -F` puts after a name, and '#' for a device, which it
// leaves unmarked; a folder's '/' last.
std::string type_marks(const Entry &entry)
{
    std::string marks = entry.type == EntryType::link ? "@" : "";
    if (entry.folder)
        return marks + "/";
    switch (entry.type) {
    case EntryType::fifo: return marks + "|";
    case EntryType::socket: return marks + "=";
    case EntryType::device: return marks + "#";
    default: return marks;
    }
}

FrameLine title_line(const DialogView &view, size_t width)
{
    std::string title = shown(view.screen, printable(view.title));
    title = " " + std::string(fit_start(title, width - 2)) + " ";
    std::string pad((width - text_cells(title)) / 2, ' ');
    return reversed(pad + title, width, pad.size(), pad.size() + title.size());
}

FrameLine list_line(const DialogView &view, const ViewRow &row, size_t width)
{
    std::string mark = row.marked ? "> " : "  ";
    std::string text;
    if (row.parent) {
        text = mark + "..";
    } else {
        const Entry &entry = row.entry;
        std::string name = shown(view.screen, printable(entry.name) + type_marks(entry));
        if (!view.screen.details) {
            text = mark + elide_middle(name, width - 2);
        } else {
            const size_t columns = 26; // "  " size(6) "  " date(16)
            std::string size, when;
            if (row.details) {
                size = entry.folder ? "" : human_size(row.details->size);
                when = date(row.details->modified);
            }
            text = mark + elide_middle(name, width - 2 - columns) + "  " + std::string(6 - std::min<size_t>(6, size.size()), ' ') +
                   size + "  " + when;
        }
    }
    if (row.marked && view.focus == Focus::list)
        return reversed(text, width);
    return line(text, width);
}

// "-- 25,000 of 100,000 shown, EXT Files (*.ext) ------"; "shown" goes
// first where that does not fit.
FrameLine foot_line(const DialogView &view, size_t width)
{
    if (!view.reading.empty() && view.names_read) {
        std::string text = shown(view.screen, "-- Reading " + printable(view.reading) + " ... " +
                                                  with_thousands(*view.names_read) + " names ");
        return line(std::string(fit_start(text, width)) + std::string(width, '-'), width);
    }
    std::string what;
    if (!view.completing.empty())
        what = "names starting with " + printable(view.completing);
    else if (view.filter)
        what = printable(view.filter->description);
    std::string counts = "-- " + with_thousands(view.listed) + " of " + with_thousands(view.read);
    std::string text;
    for (const char *after : {" shown", ""}) {
        text = shown(view.screen, counts + after + (what.empty() ? "" : ", " + what) + " ");
        if (text_cells(text) <= width)
            break;
    }
    return line(std::string(fit_start(text, width)) + std::string(width, '-'), width);
}

// A character of the name box: where it starts in the name, as shown, and its cells.
struct Piece {
    size_t at;
    std::string text;
    size_t cells;
};

std::vector<Piece> pieces_of(const DialogView &view)
{
    std::vector<Piece> pieces;
    for (size_t at = 0; at < view.name.size();) {
        size_t next = next_character(view.name, at);
        std::string text = shown(view.screen, printable(view.name.substr(at, next - at)));
        pieces.push_back({at, text, text_cells(text)});
        at = next;
    }
    return pieces;
}

size_t cells_of(const std::vector<Piece> &pieces, size_t from, size_t to)
{
    size_t cells = 0;
    for (size_t i = from; i < to; ++i)
        cells += pieces[i].cells;
    return cells;
}

// The name box's text, the cursor's cell in it and, cell by cell, where a
// click puts the cursor: the text from its start while the cursor fits, else
// scrolled to keep the cursor in view. A '<' or '>' at an edge tells that
// text is hidden beyond it.
std::string name_box(const DialogView &view, size_t cells, size_t &cursor_cell, std::vector<size_t> &offsets)
{
    std::vector<Piece> pieces = pieces_of(view);
    size_t count = pieces.size(), cursor = 0;
    while (cursor < count && pieces[cursor].at < view.name_cursor)
        ++cursor;
    size_t first = 0;
    bool at_end = cursor == count;
    if (cells_of(pieces, 0, count) + at_end > cells && cells_of(pieces, 0, cursor) + 2 > cells) {
        size_t room = cells - (at_end ? 2 : 3); // '<', the cursor's cell and, unless at the end, '>'
        first = cursor;
        while (first > 0 && cells_of(pieces, first - 1, cursor) <= room)
            --first;
    }
    std::string text = first > 0 ? "<" : "";
    offsets.assign(text.size(), first < count ? pieces[first].at : view.name.size());
    size_t room = cells - text.size(), last = first;
    if (cells_of(pieces, first, count) > room)
        --room; // for '>'
    for (size_t used = 0; last < count && used + pieces[last].cells <= room; used += pieces[last++].cells) {
        text += pieces[last].text;
        offsets.insert(offsets.end(), pieces[last].cells, pieces[last].at);
    }
    cursor_cell = (first > 0) + cells_of(pieces, first, cursor);
    size_t hidden = last < count ? pieces[last].at : view.name.size();
    offsets.resize(cells, hidden);
    return last < count ? pad_or_cut(text, cells - 1) + ">" : pad_or_cut(text, cells);
}

// The name box; the text the mark put there is selected while the box has the focus.
FrameLine name_line(const DialogView &view, const std::string &box, size_t width)
{
    std::string text = label_name + ("[" + box + "]");
    if (!view.name_selected || view.focus != Focus::name)
        return line(text, width);
    size_t from = sizeof label_name;
    return reversed(text, width, from, from + std::min(box.size(), shown(view.screen, printable(view.name)).size()));
}

// A box that opens: its text, and "v" at its right edge.
std::string choice_box(const std::string &text, size_t width)
{
    return "[" + pad_or_cut(text, width - 4) + " v]";
}

FrameLine types_line(const DialogView &view, const Geometry &geometry, size_t width)
{
    std::string type = view.filter ? shown(view.screen, printable(view.filter->description)) : "All files";
    std::string text = label_types + choice_box(type, static_cast<size_t>(geometry.field_width));
    if (view.focus != Focus::types)
        return line(text, width);
    return reversed(text, width, sizeof label_types - 1, text.size());
}

FrameLine buttons_line(const DialogView &view, const Geometry &geometry, size_t width)
{
    std::string text = std::string(static_cast<size_t>(geometry.open_column), ' ') + "[ Open ]  [ Cancel ]";
    size_t open = static_cast<size_t>(geometry.open_column), cancel = static_cast<size_t>(geometry.cancel_column);
    if (view.focus == Focus::open)
        return reversed(text, width, open, open + Geometry::open_width);
    if (view.focus == Focus::cancel)
        return reversed(text, width, cancel, cancel + Geometry::cancel_width);
    return line(text, width);
}

// The keys that matter where the focus is, the shortest form that fits; a
// box that Backspace goes up from is an empty one to them.
FrameLine hint_of(const DialogView &view, size_t width)
{
    unsigned place = place_of(view.focus, view.types_open, view.name.empty() || view.name_climbed);
    std::string keys = hint_line(place, false);
    return line(keys.size() <= width ? keys : hint_line(place, true), width);
}

// Words in lines of at most width cells. A word longer than a line starts
// where the line has room and is broken between its characters, so nothing
// of the text is lost.
std::vector<std::string> wrapped(std::string_view text, size_t width)
{
    std::vector<std::string> lines(1);
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find(' ', start), text.size());
        std::string_view word = text.substr(start, end - start);
        start = end + 1;
        std::string *last = &lines.back();
        size_t used = text_cells(*last) + (last->empty() ? 0 : 1);
        if (used + text_cells(word) <= width || (text_cells(word) > width && used < width)) {
            if (!last->empty())
                last->append(" ");
        } else {
            last = &lines.emplace_back();
        }
        while (text_cells(*last) + text_cells(word) > width) {
            std::string_view piece = fit_start(word, width - text_cells(*last));
            if (piece.empty() && last->empty()) // a character wider than the line
                piece = word.substr(0, next_character(word, 0));
            last->append(piece);
            word.remove_prefix(piece.size());
            last = &lines.emplace_back();
        }
        last->append(word);
    }
    return lines;
}

Frame too_small(const Screen &screen)
{
    Frame frame;
    frame.geometry = layout(screen.width, screen.height);
    size_t width = static_cast<size_t>(screen.width);
    std::string needs = std::to_string(min_width) + "x" + std::to_string(min_height);
    for (const std::string &text : wrapped("Terminal too small for the dialog (needs " + needs + "). Esc cancels.", width))
        if (frame.lines.size() < static_cast<size_t>(screen.height))
            frame.lines.push_back(line(text, width));
    return frame;
}

// The help panel's first line: which lines are shown when they do not all fit.
std::string help_title(size_t top, size_t shown, size_t lines, size_t width)
{
    if (lines <= shown)
        return " Keys (any key closes this) ";
    std::string which = " Keys, lines " + std::to_string(top + 1) + "-" + std::to_string(top + shown) + " of " +
                        std::to_string(lines);
    std::string title;
    for (const char *end : {" (Up, Down, PgUp, PgDn scroll; other keys close) ", "; PgUp/PgDn scroll ", "; PgUp/PgDn "}) {
        title = which + end;
        if (title.size() <= width)
            break;
    }
    return std::string(fit_start(title, width));
}

// Every key, from the panel's first line shown on.
Frame help_panel(const DialogView &view)
{
    const Screen &screen = view.screen;
    Frame frame;
    frame.geometry = layout(screen.width, screen.height);
    frame.help = true;
    size_t width = static_cast<size_t>(screen.width), height = static_cast<size_t>(screen.height);
    std::vector<std::string> text = help_text(width);
    HelpPage page = help_page(text.size(), screen.height);
    size_t top = std::min(view.help_top, page.last_top);
    std::string title = help_title(top, page.rows, text.size(), width);
    frame.lines.push_back(reversed(title, width, 0, title.size()));
    for (size_t row = top; row < text.size() && frame.lines.size() < height; ++row)
        frame.lines.push_back(line(text[row], width));
    while (frame.lines.size() < height)
        frame.lines.push_back(line("", width));
    return frame;
}

// A message with the key that dismisses it, wrapped in reverse video on the
// rows that end at the bottom one, and cut at its end when even the rows
// below the rule under "Look in:" are too few.
void draw_message(const DialogView &view, Frame &frame, size_t width)
{
    const std::string dismiss = "  (Enter)";
    std::vector<std::string> rows = wrapped(shown(view.screen, std::string(view.message)) + dismiss, width - 2);
    size_t most = static_cast<size_t>(frame.geometry.list_top);
    most = frame.lines.size() - most;
    if (rows.size() > most) {
        rows.resize(most);
        rows.back() = std::string(fit_start(rows.back(), width - 2 - 3 - dismiss.size())) + "..." + dismiss;
    }
    size_t cells = 0;
    for (const std::string &row : rows)
        cells = std::max(cells, text_cells(row));
    size_t first = frame.lines.size() - rows.size();
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string text = " " + pad_or_cut(rows[i], cells) + " ";
        frame.lines[first + i] = reversed(text, width, 0, text.size());
    }
}

// The open list of filters, just above the types box.
void draw_types_list(const DialogView &view, Frame &frame, size_t width)
{
    const Geometry &geometry = frame.geometry;
    int count = static_cast<int>(view.type_choices.size());
    int rows = std::min(count, geometry.list_rows);
    int first = std::clamp(static_cast<int>(view.type_mark) - rows + 1, 0, count - rows);
    frame.types_list_top = geometry.types_row - rows;
    frame.types_list_rows = rows;
    for (int i = 0; i < rows; ++i) {
        size_t choice = static_cast<size_t>(first) + static_cast<size_t>(i);
        std::string text = std::string(sizeof label_types - 1, ' ') + "[" +
                           pad_or_cut(shown(view.screen, printable(view.type_choices[choice])),
                                      static_cast<size_t>(geometry.field_width) - 2) + "]";
        size_t from = sizeof label_types - 1;
        frame.lines[static_cast<size_t>(frame.types_list_top) + static_cast<size_t>(i)] =
            choice == view.type_mark ? reversed(text, width, from, text.size()) : line(text, width);
    }
}

// Where the focus is shows: the cursor in the name box; in the list, the
// marked row in reverse video or, with none on screen, the cursor on its
// first row shown.
void place_cursor(const DialogView &view, Frame &frame, int name_cursor_cell)
{
    const Geometry &geometry = frame.geometry;
    if (view.focus == Focus::name) {
        frame.cursor_row = geometry.name_row;
        frame.cursor_column = geometry.field_column + 1 + name_cursor_cell;
    } else if (view.focus == Focus::list && !view.mark_on_screen) {
        frame.cursor_row = geometry.list_top;
        frame.cursor_column = 0;
    }
}

} // namespace

std::vector<std::string> help_text(size_t width)
{
    const size_t keys = 18; // the keys' column, then their words
    size_t room = width > keys + 1 ? width - keys - 1 : 1;
    std::vector<std::string> lines;
    for (const Binding *row : help_rows()) {
        std::vector<std::string> words = wrapped(row->does, room);
        for (size_t i = 0; i < words.size(); ++i)
            lines.push_back(" " + (i == 0 ? pad_or_cut(row->keys, keys) : std::string(keys, ' ')) + words[i]);
    }
    return lines;
}

Frame render(const DialogView &view)
{
    const Screen &screen = view.screen;
    Geometry geometry = layout(screen.width, screen.height);
    if (geometry.too_small)
        return too_small(screen);
    if (view.help)
        return help_panel(view);
    size_t width = static_cast<size_t>(screen.width);
    Frame frame;
    frame.geometry = geometry;
    std::vector<FrameLine> &lines = frame.lines;
    lines.assign(static_cast<size_t>(screen.height), line("", width));
    auto at = [&](int row) -> FrameLine & { return lines[static_cast<size_t>(row)]; };
    at(geometry.title_row) = title_line(view, width);
    at(geometry.folder_row) = line("Look in: " + elide_middle(shown(screen, printable(view.folder)), width - 9), width);
    at(geometry.rule_row) = line(std::string(width, '-'), width);
    for (size_t i = 0; i < view.rows.size() && i < static_cast<size_t>(geometry.list_rows); ++i)
        at(geometry.list_top + static_cast<int>(i)) = list_line(view, view.rows[i], width);
    if (view.nothing_here)
        at(geometry.list_top) = line("  (nothing here)", width);
    at(geometry.foot_row) = foot_line(view, width);

    size_t cursor_cell = 0;
    std::string box = name_box(view, static_cast<size_t>(geometry.field_width - 2), cursor_cell, frame.name_offsets);
    at(geometry.name_row) = name_line(view, box, width);
    at(geometry.types_row) = types_line(view, geometry, width);
    at(geometry.buttons_row) = buttons_line(view, geometry, width);
    at(geometry.hint_row) = hint_of(view, width);
    if (view.types_open)
        draw_types_list(view, frame, width);
    if (!view.message.empty())
        draw_message(view, frame, width);

    if (view.message.empty() && !view.types_open)
        place_cursor(view, frame, static_cast<int>(cursor_cell));
    return frame;
}

std::optional<Event> click_at(const Frame &frame, int row, int column, bool twice)
{
    const Geometry &g = frame.geometry;
    if (g.too_small)
        return std::nullopt;
    if (frame.help)
        return key(Action::escape); // any click closes the panel, as any key does
    auto in = [&](int from, int cells) { return column >= from && column < from + cells; };
    if (frame.types_list_rows > 0) {
        if (row >= frame.types_list_top && row < frame.types_list_top + frame.types_list_rows &&
            in(g.field_column, g.field_width))
            return on_row(Action::choose_type, static_cast<size_t>(row - frame.types_list_top));
        return key(Action::escape); // a click elsewhere closes the list
    }
    if (row >= g.list_top && row < g.list_top + g.list_rows)
        return on_row(twice ? Action::double_click : Action::click, static_cast<size_t>(row - g.list_top));
    if (row == g.name_row && in(g.field_column, g.field_width) && !frame.name_offsets.empty()) {
        size_t cell = static_cast<size_t>(std::clamp(column - g.field_column - 1, 0, g.field_width - 3));
        Event event = pressed(Focus::name);
        event.offset = frame.name_offsets[std::min(cell, frame.name_offsets.size() - 1)];
        return event;
    }
    if (row == g.types_row && in(g.field_column, g.field_width))
        return pressed(Focus::types);
    if (row == g.buttons_row && in(g.open_column, Geometry::open_width))
        return pressed(Focus::open);
    if (row == g.buttons_row && in(g.cancel_column, Geometry::cancel_width))
        return pressed(Focus::cancel);
    return std::nullopt;
}

} // namespace comdlg
