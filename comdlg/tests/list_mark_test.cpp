/*
 * Checks ListMark, the marked row and top row of a list, against a list of ten rows. row_moved
 * gives where a move would land, mark_row marks a row and scrolls it into view, and scroll moves
 * the view alone.
 */
#include "terminal/browse/list_mark.h"

#include "tests/rows.h"

#include <vector>

using namespace comdlg;

namespace {

// Ten rows, four to a page.
const Rows ten{10, 4};

ListMark marked_at(size_t mark, size_t top)
{
    ListMark list;
    list.mark = mark;
    list.top = top;
    list.marked = true;
    return list;
}

struct MoveRow {
    const char *name;
    ListMark before;
    long delta;
    std::optional<size_t> row;
};

// A default ListMark has no mark, so down starts at row 0 and up at row 9. Moves are clamped: 8 +
// 4 = 12 is held at 9, and 1 - 4 at 0.
const MoveRow move_rows[] = {
    {"down_from_nothing_marks_the_first", {}, 1, 0},
    {"up_from_nothing_marks_the_last", {}, -1, 9},
    {"down_from_a_mark", marked_at(3, 0), 1, 4},
    {"a_page_down", marked_at(3, 0), 4, 7},
    {"past_the_end_stops_at_the_last", marked_at(8, 6), 4, 9},
    {"past_the_start_stops_at_the_first", marked_at(1, 0), -4, 0},
};

class ListMoves : public testing::TestWithParam<MoveRow> {};

TEST_P(ListMoves, land_on_a_row)
{
    EXPECT_EQ(row_moved(GetParam().before, GetParam().delta, ten), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(list_mark, ListMoves, testing::ValuesIn(move_rows), row_name<MoveRow>);

TEST(list_mark, no_rows_no_move)
{
    EXPECT_EQ(row_moved({}, 1, {0, 4}), std::nullopt);
}

struct ViewRow {
    const char *name;
    size_t top;
    size_t mark; // marked
    size_t top_after;
};

// With four rows shown, a mark at 6 needs top 6 - 4 + 1 = 3. A mark at 9 from top 8 gives top 6,
// the last top of ten rows, so no blank rows follow.
const ViewRow view_rows[] = {
    {"a_mark_below_scrolls_it_to_the_last_row_shown", 0, 6, 3},
    {"a_mark_above_scrolls_it_to_the_first", 5, 2, 2},
    {"a_mark_in_view_scrolls_nothing", 2, 4, 2},
    {"no_empty_rows_after_the_end", 8, 9, 6},
};

class ListViews : public testing::TestWithParam<ViewRow> {};

TEST_P(ListViews, keep_the_mark_in_view)
{
    const ViewRow &row = GetParam();
    ListMark list;
    list.top = row.top;
    mark_row(list, row.mark, ten);
    EXPECT_EQ(list.top, row.top_after);
}

INSTANTIATE_TEST_SUITE_P(list_mark, ListViews, testing::ValuesIn(view_rows), row_name<ViewRow>);

TEST(list_mark, marking_past_the_end_marks_the_last)
{
    ListMark list;
    mark_row(list, 99, ten);
    EXPECT_TRUE(list.marked);
    EXPECT_EQ(list.mark, 9u);
}

TEST(list_mark, the_wheel_scrolls_and_leaves_the_mark)
{
    ListMark list = marked_at(2, 0);
    scroll(list, 3, ten);
    EXPECT_EQ(list.top, 3u);
    EXPECT_EQ(list.mark, 2u);
    // 3 + 30 is held at the last top, 10 - 4 = 6; the mark stays at 2 though it is then out of
    // view.
    scroll(list, 30, ten);
    EXPECT_EQ(list.top, 6u) << "the last page";
    scroll(list, -30, ten);
    EXPECT_EQ(list.top, 0u);
}

} // namespace
