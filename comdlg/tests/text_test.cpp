/*
 * Checks, through parameterized rows named by row_name, that text_cells counts the cells a
 * terminal draws for a string, and that previous_character and next_character move a byte offset
 * across whole characters. Combining marks, wide characters and invalid bytes are never split.
 */
#include "request/text.h"

#include "tests/rows.h"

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

} // namespace
