/*
 * Rebuilds the screen one byte at a time: feed runs a small state machine whose ground state
 * writes printable bytes through put, while the escape, CSI and OSC states gather or skip a
 * sequence until its last byte. Every cursor move goes through go, which clamps to the grid and
 * drops a pending wrap. Line feeds scroll only inside the region that CSI r sets. Each cell holds
 * one ASCII character, with any non-ASCII character shown as '?'; colours and modes are dropped.
 */
#include "screen.h"

#include <algorithm>
#include <cstdlib>

// region_bottom_ starts at the last row, so the whole screen scrolls until a CSI r narrows it.
Screen::Screen(int width, int height)
    : width_(width), height_(height), rows_(static_cast<size_t>(height), std::string(static_cast<size_t>(width), ' ')), region_bottom_(height - 1)
{
}

void Screen::feed(std::string_view bytes)
{
    for (char c : bytes) {
        switch (state_) {
        case State::ground: ground(c); break;
        case State::escape: escape(c); break;
        case State::csi:
            // A CSI ends at its first byte in 0x40-0x7e; the bytes before it are kept in
            // sequence_. For example, "\x1b[12;5H" keeps "12;5" and then runs H.
            if (c >= 0x40 && c <= 0x7e) {
                control_sequence(c);
                state_ = State::ground;
            } else {
                sequence_ += c;
            }
            break;
        // OSC strings, such as window titles, are skipped up to BEL or to ESC followed by a
        // backslash.
        case State::osc: state_ = c == '\a' ? State::ground : c == '\x1b' ? State::osc_escape : State::osc; break;
        case State::osc_escape: state_ = c == '\\' ? State::ground : State::osc; break;
        // A charset designation such as ESC ( B takes one more byte, which is dropped.
        case State::charset: state_ = State::ground; break;
        }
    }
}

void Screen::ground(char c)
{
    switch (c) {
    case '\x1b': state_ = State::escape; return;
    case '\r': go(row_, 0); return;
    case '\n':
    case '\v':
    case '\f': wrap_pending_ = false; line_feed(); return;
    case '\b': go(row_, column_ - 1); return;
    // A tab moves to the next multiple of 8 but stays on the grid: column 13 goes to 16, and
    // column 77 of 80 goes to 79.
    case '\t': go(row_, std::min(width_ - 1, (column_ / 8 + 1) * 8)); return;
    default: break;
    }
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || (byte & 0xc0) == 0x80) // controls; UTF-8 continuations share their lead's cell
        return;
    // A UTF-8 lead byte fills one cell with '?', so columns stay aligned with what the terminal
    // shows.
    put(byte < 0x80 ? c : '?');
}

void Screen::escape(char c)
{
    // Ground is set first, so an unknown escape consumes only its one byte.
    state_ = State::ground;
    switch (c) {
    case '[': state_ = State::csi; sequence_.clear(); break;
    case ']': state_ = State::osc; break;
    case '(':
    case ')':
    case '*':
    case '+': state_ = State::charset; break;
    case '7': saved_row_ = row_; saved_column_ = column_; break;
    case '8': go(saved_row_, saved_column_); break;
    case 'D': line_feed(); break;
    case 'E': go(row_, 0); line_feed(); break;
    // At the region's top, reverse index scrolls the region down instead of moving up.
    case 'M':
        if (row_ == region_top_)
            scroll_down(region_top_, region_bottom_, 1);
        else
            go(row_ - 1, column_);
        break;
    // A full reset starts over with the same size.
    case 'c': *this = Screen(width_, height_); break;
    default: break; // keypad modes and the like change nothing on screen
    }
}

// Finds the index-th field between semicolons; a missing, empty or zero field gives fallback. So
// "\x1b[;5H" means row 1, column 5, and "\x1b[0A" moves up one row. atoi stops at the next ';'.
int Screen::parameter(size_t index, int fallback) const
{
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        start = sequence_.find(';', start);
        if (start == std::string::npos)
            return fallback;
        ++start;
    }
    int value = std::atoi(sequence_.c_str() + start);
    return value > 0 ? value : fallback;
}

void Screen::control_sequence(char final)
{
    if (!sequence_.empty() && (sequence_[0] == '?' || sequence_[0] == '>' || sequence_[0] == '='))
        return; // private modes: the cursor's visibility, the mouse, the alternate screen's mode
    // Most sequences take a count that defaults to 1.
    int n = parameter(0, 1);
    std::string &line = rows_[static_cast<size_t>(row_)];
    switch (final) {
    case 'H':
    // H takes 1-based row and column values, which go turns into 0-based ones.
    case 'f': go(parameter(0, 1) - 1, parameter(1, 1) - 1); break;
    case 'd': go(n - 1, column_); break;
    case 'G':
    case '`': go(row_, n - 1); break;
    case 'A': go(row_ - n, column_); break;
    case 'B': go(row_ + n, column_); break;
    case 'C': go(row_, column_ + n); break;
    case 'D': go(row_, column_ - n); break;
    case 'E': go(row_ + n, 0); break;
    case 'F': go(row_ - n, 0); break;
    case 'K': {
        int mode = parameter(0, 0);
        // Mode 0 clears from the cursor to the end, mode 1 from the start through the cursor, and
        // mode 2 the whole line. At column 10, mode 1 clears cells 0 to 10.
        int from = mode == 0 ? column_ : 0, to = mode == 1 ? column_ + 1 : width_;
        std::fill(line.begin() + from, line.begin() + to, ' ');
        break;
    }
    case 'J': {
        int mode = parameter(0, 0);
        // Whole rows other than the cursor's are cleared first, then part of the cursor's row;
        // mode 2 clears every row.
        int from = mode == 0 ? row_ + 1 : 0, to = mode == 1 ? row_ : height_;
        for (int r = from; r < to; ++r)
            rows_[static_cast<size_t>(r)].assign(static_cast<size_t>(width_), ' ');
        if (mode == 0)
            std::fill(line.begin() + column_, line.end(), ' ');
        else if (mode == 1)
            std::fill(line.begin(), line.begin() + column_ + 1, ' ');
        break;
    }
    case 'X': std::fill(line.begin() + column_, line.begin() + std::min(width_, column_ + n), ' '); break;
    case '@':
        // Inserted blanks push cells right, and resize drops those pushed past the edge, so the
        // row keeps its width.
        n = std::min(n, width_ - column_);
        line.insert(static_cast<size_t>(column_), static_cast<size_t>(n), ' ');
        line.resize(static_cast<size_t>(width_));
        break;
    // Deleted cells are replaced with blanks at the right end, keeping the row's width.
    case 'P':
        n = std::min(n, width_ - column_);
        line.erase(static_cast<size_t>(column_), static_cast<size_t>(n));
        line.append(static_cast<size_t>(n), ' ');
        break;
    case 'L':
        // Inserting or deleting lines does nothing when the cursor is outside the scroll region.
        if (row_ >= region_top_ && row_ <= region_bottom_)
            scroll_down(row_, region_bottom_, n);
        break;
    case 'M':
        if (row_ >= region_top_ && row_ <= region_bottom_)
            scroll_up(row_, region_bottom_, n);
        break;
    case 'S': scroll_up(region_top_, region_bottom_, n); break;
    case 'T': scroll_down(region_top_, region_bottom_, n); break;
    case 'r':
        // Margins are clamped so the bottom is never above the top; the cursor then goes home.
        region_top_ = std::clamp(parameter(0, 1) - 1, 0, height_ - 1);
        region_bottom_ = std::clamp(parameter(1, height_) - 1, region_top_, height_ - 1);
        go(0, 0);
        break;
    // Repeats the last printed character n times.
    case 'b':
        for (int i = 0; i < n; ++i)
            put(last_);
        break;
    default: break; // attributes, modes, reports: nothing to see in the text
    }
}

void Screen::put(char c)
{
    // Writing the last column leaves the cursor there, and the wrap happens only when the next
    // character comes. So a row exactly as wide as the screen, followed by \r\n, leaves no blank
    // row.
    if (wrap_pending_) {
        column_ = 0;
        line_feed();
        wrap_pending_ = false;
    }
    rows_[static_cast<size_t>(row_)][static_cast<size_t>(column_)] = c;
    last_ = c;
    if (column_ == width_ - 1)
        wrap_pending_ = true;
    else
        ++column_;
}

void Screen::line_feed()
{
    // Below the region, a line feed moves down until the last row and never scrolls.
    if (row_ == region_bottom_)
        scroll_up(region_top_, region_bottom_, 1);
    else if (row_ < height_ - 1)
        ++row_;
}

void Screen::scroll_up(int top, int bottom, int count)
{
    // count is capped at the region's height. Erasing rows and then inserting the same number of
    // blank rows keeps rows_ at height rows. With top 2, bottom 10 and count 3, rows 5-10 move to
    // 2-7 and rows 8-10 become blank.
    count = std::min(count, bottom - top + 1);
    rows_.erase(rows_.begin() + top, rows_.begin() + top + count);
    rows_.insert(rows_.begin() + bottom - count + 1, static_cast<size_t>(count), std::string(static_cast<size_t>(width_), ' '));
}

void Screen::scroll_down(int top, int bottom, int count)
{
    // This mirrors scroll_up: rows leave at the bottom and blanks come in at the top.
    count = std::min(count, bottom - top + 1);
    rows_.erase(rows_.begin() + bottom - count + 1, rows_.begin() + bottom + 1);
    rows_.insert(rows_.begin() + top, static_cast<size_t>(count), std::string(static_cast<size_t>(width_), ' '));
}

void Screen::go(int row, int column)
{
    // Moving the cursor, even onto the same cell, cancels a pending wrap.
    row_ = std::clamp(row, 0, height_ - 1);
    column_ = std::clamp(column, 0, width_ - 1);
    wrap_pending_ = false;
}
