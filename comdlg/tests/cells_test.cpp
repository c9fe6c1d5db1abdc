/*
 * Checks that text is fitted to an exact number of cells. For each row, elide_middle hides the
 * middle of the text behind three dots and pad_or_cut cuts the end or pads it with spaces. Neither
 * may split a wide or combining character.
 */
#include "terminal/draw/cells.h"
#include "request/text.h"

#include "tests/rows.h"

using namespace comdlg;

namespace {

const std::string e_acute = "e\xcc\x81"; // e and a combining acute: one character, one cell
const std::string nichi = "\xe6\x97\xa5"; // a wide character: two cells

struct FitRow {
    const char *name;
    std::string text;
    size_t cells;
    std::string elided, padded;
};

const FitRow fit_rows[] = {
    {"fits", "abc", 5, "abc  ", "abc  "},
    {"exact", "abcde", 5, "abcde", "abcde"},
    {"long", "report-2024-final-A.txt", 15, "report...-A.txt", "report-2024-fin"},
    {"wide_never_split", nichi + nichi + nichi + "x", 6, "..." + nichi + "x", nichi + nichi + nichi},
    {"wide_padded", nichi + "abcdefgh", 7, nichi + "...gh", nichi + "abcde"},
    {"combining_kept_whole", "a" + e_acute + e_acute + e_acute + "bcdef", 7, "a" + e_acute + "...ef",
     "a" + e_acute + e_acute + e_acute + "bcd"},
    {"too_narrow_for_dots", "abcdef", 3, "abc", "abc"},
};

class Fit : public testing::TestWithParam<FitRow> {};

TEST_P(Fit, takes_exactly_the_cells_asked)
{
    const FitRow &row = GetParam();
    EXPECT_EQ(elide_middle(row.text, row.cells), row.elided);
    EXPECT_EQ(pad_or_cut(row.text, row.cells), row.padded);
    // The elided text must measure exactly the cells asked for. In wide_padded that is 2 for the
    // wide character, 3 for the dots and 2 for "gh": 7 in all.
    EXPECT_EQ(text_cells(elide_middle(row.text, row.cells)), row.cells);
}

INSTANTIATE_TEST_SUITE_P(text, Fit, testing::ValuesIn(fit_rows), row_name<FitRow>);

TEST(text, names_that_differ_at_the_end_stay_apart)
{
    // The 60-cell stem makes both names lose their middle at 30 cells, so only the kept tails can
    // tell them apart.
    std::string stem(60, 's');
    EXPECT_NE(elide_middle(stem + "-draft.txt", 30), elide_middle(stem + "-final.txt", 30));
}

} // namespace
