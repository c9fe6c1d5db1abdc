/*
 * Reads the dialog's state back from the text of a `Screen`. The rows between the two dashed rules
 * form the list, and each row's entry is its first word with the kind's mark removed. The boxes
 * are read from the text between brackets on a labelled row. The predicates built on these (up
 * row, top of the list, kept count, details) are what frame waits test each screen with.
 */
#include "frame_text.h"

#include "floor.h"

#include <algorithm>

namespace {

// Returns the first row that begins with start, as a pointer into the screen, or null.
const std::string *row_starting(const Screen &screen, const std::string &start)
{
    for (int r = 0; r < screen.height(); ++r)
        if (screen.row(r).rfind(start, 0) == 0)
            return &screen.row(r);
    return nullptr;
}

// The rows between the list's two rules (rows of dashes, which may carry a
// count in them).
std::vector<std::string> list_area(const Screen &screen)
{
    // Rows before the first rule are skipped (title, Look in), and reading stops at the second
    // rule (the count).
    std::vector<std::string> rows;
    int rules = 0;
    for (int r = 0; r < screen.height() && rules < 2; ++r) {
        const std::string &row = screen.row(r);
        if (row.rfind("--", 0) == 0)
            ++rules;
        else if (rules == 1)
            rows.push_back(row);
    }
    return rows;
}

// A list row's entry: its first word after the mark's two columns, less
// the kind's mark that `ls -F` gives (a link to a folder shows "name@/").
std::string entry_shown(const std::string &row)
{
    // Takes from column 2 up to the next space, or to the row's end if there is none. A name that
    // contains a space is cut at that space.
    std::string entry = row.substr(2, row.find(' ', 2) - 2);
    size_t length = entry.size();
    // "dir@/" becomes "dir/", keeping the folder mark that `expected_list` writes.
    if (length > 2 && entry.compare(length - 2, 2, "@/") == 0)
        return entry.erase(length - 2, 1);
    // Other marks are dropped, but a one-character entry is kept as it is.
    if (length > 1 && std::string("@|=#").find(entry.back()) != std::string::npos)
        entry.pop_back();
    return entry;
}

} // namespace

std::string trimmed(const std::string &text)
{
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string box(const Screen &screen, const std::string &label)
{
    const std::string *row = row_starting(screen, label);
    if (!row)
        return "";
    // Takes the text between the first '[' and the last ']', trimmed; it is empty if either
    // bracket is missing or they are out of order.
    size_t open = row->find('['), close = row->rfind(']');
    return open == std::string::npos || close == std::string::npos || close < open
               ? ""
               : trimmed(row->substr(open + 1, close - open - 1));
}

std::string name_box(const Screen &screen)
{
    return box(screen, "File name:");
}

bool shows_up_row(const Screen &screen)
{
    std::vector<std::string> rows = list_area(screen);
    return !rows.empty() && (entry_shown(rows[0]) == ".." || entry_shown(rows[0]) == "../");
}

bool shows_top(const Screen &screen, const std::string &folder, const std::vector<std::string> &expected)
{
    const std::string *look_in = row_starting(screen, "Look in: ");
    // A blank last row means the help line is not drawn yet, so the frame is incomplete. After the
    // 9 characters of "Look in: " the row must name folder.
    if (trimmed(screen.row(screen.height() - 1)).empty() || !look_in || trimmed(look_in->substr(9)) != folder)
        return false;
    std::vector<std::string> rows = list_area(screen);
    size_t first = shows_up_row(screen) ? 1 : 0;
    // Compares only as many rows as both lists have, and fails if that is none.
    size_t compared = std::min(rows.size() - first, expected.size());
    for (size_t k = 0; k < compared; ++k)
        if (entry_shown(rows[first + k]) != expected[k])
            return false;
    return compared > 0;
}

bool shows_kept(const Screen &screen, size_t kept)
{
    const std::string *foot = row_starting(screen, "-- ");
    // For example, 25000 kept must appear as "-- 25,000 of " at the start of the foot.
    return foot && foot->rfind("-- " + floor_work::with_commas(kept) + " of ", 0) == 0;
}

bool shows_details(const Screen &screen)
{
    for (const std::string &row : list_area(screen)) {
        // Anything after the first word of a row means the size and date columns are drawn.
        size_t end = row.find(' ', 2);
        if (end != std::string::npos && row.find_first_not_of(' ', end) != std::string::npos)
            return true;
    }
    return false;
}

