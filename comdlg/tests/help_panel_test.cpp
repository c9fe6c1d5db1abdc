/*
 * Checks how the help panel answers keys on a 12-row screen and how its pages are measured. Each
 * table row opens a HelpPanel at a given top, passes one key through help_key with the panel's
 * line count, and compares whether it stays open and where its top lands.
 */
#include "terminal/browse/help_panel.h"

#include "tests/rows.h"

using namespace comdlg;

namespace {

// 40 lines on a screen of 12 rows: 11 below the title, the end from line 29.
struct HelpKeyRow {
    const char *name;
    size_t lines;
    size_t top;
    Action action;
    bool open;        // after the key
    size_t top_after; // when still open
};

// A page down from 3 lands on 3 + 11 = 14; from 20 it would reach 31 and is held at 29. The wheel
// up moves three, 10 to 7. An 11-line panel fits the 11 rows, so even down closes it.
const HelpKeyRow help_key_rows[] = {
    {"down_scrolls_a_line", 40, 0, Action::down, true, 1},
    {"up_stops_at_the_first_line", 40, 0, Action::up, true, 0},
    {"a_page_is_the_rows_below_the_title", 40, 3, Action::page_down, true, 14},
    {"a_page_stops_at_the_end", 40, 20, Action::page_down, true, 29},
    {"page_up_stops_at_the_first_line", 40, 5, Action::page_up, true, 0},
    {"the_wheel_scrolls_three", 40, 10, Action::wheel_up, true, 7},
    {"end_shows_the_last_lines", 40, 0, Action::end, true, 29},
    {"home_shows_the_first", 40, 29, Action::home, true, 0},
    {"another_key_closes_it", 40, 5, Action::enter, false, 5},
    {"a_panel_that_fits_closes_on_any_key", 11, 0, Action::down, false, 0},
};

class HelpKeys : public testing::TestWithParam<HelpKeyRow> {};

TEST_P(HelpKeys, scroll_a_tall_panel_or_close_it)
{
    const HelpKeyRow &row = GetParam();
    HelpPanel help{true, row.top};
    help_key(help, key(row.action), row.lines, 12);
    EXPECT_EQ(help.open, row.open);
    if (row.open) {
        EXPECT_EQ(help.top, row.top_after);
    }
}

INSTANTIATE_TEST_SUITE_P(help_panel, HelpKeys, testing::ValuesIn(help_key_rows), row_name<HelpKeyRow>);

TEST(help_panel, pages_are_the_rows_below_its_title)
{
    EXPECT_EQ(help_page(40, 12).rows, 11u);
    EXPECT_EQ(help_page(40, 12).last_top, 29u);
    EXPECT_EQ(help_page(11, 12).last_top, 0u) << "all of it fits";
    EXPECT_EQ(help_page(5, 1).rows, 1u) << "at least one row";
    // Built closed at 7, so open_help has to set the flag and also put the top back to 0.
    HelpPanel help{false, 7};
    open_help(help);
    EXPECT_TRUE(help.open);
    EXPECT_EQ(help.top, 0u);
}

} // namespace
