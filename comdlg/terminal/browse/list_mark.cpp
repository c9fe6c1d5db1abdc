/*
 * Keeps a list's mark and its first shown row within the rows and page, and works out the row that
 * moves and typed text lead to. row_moved and jump_row only return a row for the caller to mark,
 * though jump_row records the typed text and its time.
 */
#include "terminal/browse/list_mark.h"

#include "request/letter_case.h"
#include "terminal/browse/listing.h"
#include "terminal/tunables.h"

#include <algorithm>

namespace comdlg {

void keep_mark_in_view(ListMark &list, const Rows &rows)
{
    if (list.marked) {
        if (list.mark < list.top)
            list.top = list.mark;
        else if (list.mark >= list.top + rows.page)
            list.top = list.mark - rows.page + 1;
    }
    // Keeps the last page full: with 10 rows and a page of 4, top is at most 6; with fewer rows
    // than a page, 0.
    list.top = std::min(list.top, rows.count > rows.page ? rows.count - rows.page : 0);
}

void mark_row(ListMark &list, size_t row, const Rows &rows)
{
    // rows.count must be above zero, or count - 1 wraps.
    list.mark = std::min(row, rows.count - 1);
    list.marked = true;
    keep_mark_in_view(list, rows);
}

std::optional<size_t> row_moved(const ListMark &list, long delta, const Rows &rows)
{
    if (rows.count == 0)
        return std::nullopt;
    long last = static_cast<long>(rows.count) - 1;
    // Nothing marked: a move of +1 starts at -1 and lands on row 0; a move of -1 starts past the
    // end and lands on the last row.
    long from = list.marked ? static_cast<long>(list.mark) : (delta > 0 ? -1 : last + 1);
    return static_cast<size_t>(std::clamp(from + delta, 0L, last));
}

void scroll(ListMark &list, long delta, const Rows &rows)
{
    long last_top = std::max(0L, static_cast<long>(rows.count) - static_cast<long>(rows.page));
    list.top = static_cast<size_t>(std::clamp(static_cast<long>(list.top) + delta, 0L, last_top));
}

std::optional<size_t> jump_row(ListMark &list, const Event &typed, const Rows &rows, const JumpName &name_of)
{
    bool continues = typed.time_ms - list.jump_ms <= jump_pause_ms && !list.jump.empty();
    list.jump = continues ? list.jump + typed.text : typed.text;
    list.jump_ms = typed.time_ms;
    bool same_letter = std::all_of(list.jump.begin(), list.jump.end(), [&](char c) { return c == list.jump[0]; });
    std::string_view wanted = same_letter ? std::string_view(list.jump).substr(0, 1) : std::string_view(list.jump);
    // Typing "aa" looks for the next 'a' after the mark, wrapping round to the top.
    bool again = same_letter && list.jump.size() > 1 && list.marked;
    size_t from = again ? list.mark + 1 : 0;
    for (size_t step = 0; step < rows.count; ++step) {
        size_t row = (from + step) % rows.count;
        std::optional<std::string_view> name = name_of(row);
        if (name && starts_with_ignoring_case(*name, wanted))
            return row;
    }
    return std::nullopt;
}

} // namespace comdlg
