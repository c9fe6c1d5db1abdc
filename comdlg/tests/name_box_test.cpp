/*
 * Tests the name box: edit() applies one event to its UTF-8 text and byte cursor, set_text() fills
 * it from the mark or from typing, pasted_line() picks the line a paste types, and put_cursor()
 * places the cursor from a click. The edit cases run as rows through one parameterized test.
 */
#include "terminal/browse/name_box.h"

#include "tests/rows.h"

using namespace comdlg;

namespace {

struct EditRow {
    const char *name;
    std::string text;
    // A byte offset into text; "a" followed by e_acute ends at 3.
    size_t cursor;
    bool selected; // the mark put the text there
    Event event;
    std::string after;
    size_t cursor_after;
    bool edited; // what edit() says
};

const std::string e_acute = "\xc3\xa9"; // two bytes, one character

// Cursors are byte offsets: backspace at 3 after "a" plus e_acute removes both bytes of the
// character and leaves the cursor at 1. Keys that edit report true even when nothing changes, as
// at the start or end; moving keys and other parts' keys report false.
const EditRow edit_rows[] = {
    {"typing_inserts_at_the_cursor", "ac", 1, false, typed("b"), "abc", 2, true},
    {"typing_replaces_what_the_mark_put", "notes.txt", 9, true, typed("x"), "x", 1, true},
    {"moving_keeps_what_the_mark_put", "notes.txt", 9, true, key(Action::left), "notes.txt", 8, false},
    {"backspace_takes_a_whole_character", "a" + e_acute, 3, false, key(Action::backspace), "a", 1, true},
    {"backspace_at_the_start_takes_nothing", "ab", 0, false, key(Action::backspace), "ab", 0, true},
    {"erase_takes_the_character_under_the_cursor", e_acute + "b", 0, false, key(Action::erase), "b", 0, true},
    {"erase_at_the_end_takes_nothing", "ab", 2, false, key(Action::erase), "ab", 2, true},
    {"left_steps_over_a_whole_character", "a" + e_acute, 3, false, key(Action::left), "a" + e_acute, 1, false},
    {"right_stops_at_the_end", "ab", 2, false, key(Action::right), "ab", 2, false},
    {"home_and_end", "abc", 1, false, key(Action::end), "abc", 3, false},
    {"clear_empties_the_box", "abc", 1, false, key(Action::clear_name), "", 0, true},
    {"a_key_of_another_part_does_nothing", "abc", 1, false, key(Action::down), "abc", 1, false},
};

class NameBoxEdits : public testing::TestWithParam<EditRow> {};

TEST_P(NameBoxEdits, change_the_text_and_cursor)
{
    const EditRow &row = GetParam();
    NameBox box{row.text, row.cursor, false, row.selected};
    EXPECT_EQ(edit(box, row.event), row.edited);
    EXPECT_EQ(box.text, row.after);
    EXPECT_EQ(box.cursor, row.cursor_after);
    EXPECT_EQ(box.edited, row.edited);
    EXPECT_FALSE(box.selected) << "any key in the box ends the mark's selection";
}

INSTANTIATE_TEST_SUITE_P(name_box, NameBoxEdits, testing::ValuesIn(edit_rows), row_name<EditRow>);

TEST(name_box, text_the_mark_puts_is_selected_and_typed_text_is_not)
{
    NameBox box;
    // From the mark (false): the whole text is selected, not edited, and the cursor sits after its
    // four bytes; typed (true): edited and not selected.
    set_text(box, "sub/", false);
    EXPECT_TRUE(box.selected);
    EXPECT_FALSE(box.edited);
    EXPECT_EQ(box.cursor, 4u);
    set_text(box, "", false);
    EXPECT_FALSE(box.selected) << "nothing to replace";
    set_text(box, "*.c", true);
    EXPECT_FALSE(box.selected);
    EXPECT_TRUE(box.edited);
}

TEST(name_box, a_paste_types_its_first_line)
{
    // Line breaks before the first line are skipped, the line ends at the first \r or \n, a tab is
    // kept, and breaks alone give an empty line.
    for (auto [pasted, line] : std::initializer_list<std::pair<const char *, const char *>>{
             {"", ""},
             {"notes.txt", "notes.txt"},
             {"notes.txt\r", "notes.txt"},
             {"/a/my file.txt\n", "/a/my file.txt"},
             {"\r\n\nfirst.ext\r\nsecond.ext\r\n", "first.ext"},
             {"\r\n\r", ""},
             {"tab\tkept", "tab\tkept"},
         })
        EXPECT_EQ(pasted_line(pasted), line) << pasted;
}

TEST(name_box, a_click_puts_the_cursor_on_a_characters_start)
{
    NameBox box;
    set_text(box, "a" + e_acute + "b", false);
    // Offset 2 falls inside e_acute's two bytes and moves back to its start, 1; 3 is the start of
    // "b"; 99 stops at the end, 4.
    for (auto [offset, cursor] : {std::pair<size_t, size_t>{0, 0}, {2, 1}, {3, 3}, {99, 4}}) {
        put_cursor(box, offset);
        EXPECT_EQ(box.cursor, cursor) << offset;
        EXPECT_FALSE(box.selected);
    }
}

} // namespace
