#include "text.h"

#include "rows.h"

using namespace comdlg;

namespace {

const std::string e_acute = "e\xcc\x81"; // e and a combining acute: one character, one cell
const std::string nichi = "\xe6\x97\xa5"; // a wide character: two cells

struct CellsRow {
    const char *name;
    std::string text;
    size_t cells;
};

const CellsRow cells_rows[] = {
    {"ascii", "notes.txt", 9},
    {"latin", "caf\xc3\xa9", 4},
    {"combining", e_acute + e_acute, 2},
    {"wide", nichi + nichi + ".txt", 8},
    {"emoji", "\xf0\x9f\x98\x80", 2},
    {"empty", "", 0},
};

class TextCells : public testing::TestWithParam<CellsRow> {};

TEST_P(TextCells, count_what_the_terminal_draws)
{
    EXPECT_EQ(text_cells(GetParam().text), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(text, TextCells, testing::ValuesIn(cells_rows), row_name<CellsRow>);

struct StepRow {
    const char *name;
    std::string text;
    size_t at, previous, next;
};

const StepRow step_rows[] = {
    {"ascii", "abc", 1, 0, 2},
    {"over_a_combining_mark", "a" + e_acute + "b", 1, 0, 4},
    {"back_over_a_combining_mark", "a" + e_acute + "b", 4, 1, 5},
    {"two_marks", "x" "e\xcc\x81\xcc\xa3" "y", 1, 0, 6},
    {"wide", nichi + nichi, 3, 0, 6},
    {"invalid_bytes_stand_alone", "a\xe9\xff" "b", 2, 1, 3},
    {"at_the_start", "ab", 0, 0, 1},
    {"at_the_end", "ab", 2, 1, 2},
    {"mark_joins_an_invalid_byte", "\xff\xcc\x81" "a", 3, 0, 4},
};

class CharacterSteps : public testing::TestWithParam<StepRow> {};

TEST_P(CharacterSteps, move_by_whole_characters)
{
    const StepRow &row = GetParam();
    EXPECT_EQ(previous_character(row.text, row.at), row.previous);
    EXPECT_EQ(next_character(row.text, row.at), row.next);
}

INSTANTIATE_TEST_SUITE_P(text, CharacterSteps, testing::ValuesIn(step_rows), row_name<StepRow>);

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
    EXPECT_EQ(text_cells(elide_middle(row.text, row.cells)), row.cells);
}

INSTANTIATE_TEST_SUITE_P(text, Fit, testing::ValuesIn(fit_rows), row_name<FitRow>);

TEST(text, names_that_differ_at_the_end_stay_apart)
{
    std::string stem(60, 's');
    EXPECT_NE(elide_middle(stem + "-draft.txt", 30), elide_middle(stem + "-final.txt", 30));
}

} // namespace
