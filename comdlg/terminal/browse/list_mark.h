// The list's mark and scroll: which row is marked, which is the first shown, and
// what was typed in it to move the mark.
#pragma once

#include "terminal/browse/event.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace comdlg {

struct ListMark {
    size_t mark = 0, top = 0; // the mark's row and the first row shown
    bool marked = false;      // whether a row is marked at all
    std::string jump;         // typed in the list to move the mark, and when last
    long jump_ms = 0;
};

// The rows a view is over: how many, and how many a page shows.
struct Rows {
    size_t count;
    size_t page;
};

// Scrolls as little as keeps the mark in view and no empty rows at the end.
void keep_mark_in_view(ListMark &list, const Rows &rows);

// Marks a row (the last, past the end) and keeps it in view; rows.count > 0.
void mark_row(ListMark &list, size_t row, const Rows &rows);

// The row a move by delta lands on; from nothing marked a move down starts
// above the first row and a move up below the last. None without rows.
std::optional<size_t> row_moved(const ListMark &list, long delta, const Rows &rows);

// Scrolls by delta rows, the mark staying where it is.
void scroll(ListMark &list, long delta, const Rows &rows);

// Typed in the list: the row whose name starts with what was typed within a
// pause, searched from the top; the same letter again goes on to the next
// one after the mark. A row without a name to jump to ("..") is never one.
using JumpName = std::function<std::optional<std::string_view>(size_t row)>;
std::optional<size_t> jump_row(ListMark &list, const Event &typed, const Rows &rows, const JumpName &name_of);

} // namespace comdlg
