/*
 * Checks view_of, which turns a TerminalDialogState into the DialogView the frame draws. It covers
 * which list rows fit the screen from list.top, whether the mark is among them, the parent row,
 * rows not yet in order, looked-up details, the foot's counts and filter, the types list and the
 * plain fields the frame reads. five_files builds the shared starting state, and each row's lambda
 * changes one part of it before view_of runs.
 */
#include "terminal/browse/view.h"

#include "terminal/browse/model.h"

#include "tests/dialog_steps.h"
#include "tests/rows.h"

#include <functional>

using namespace comdlg;

namespace {

// "/data" with a folder and five files, on a screen whose list shows three rows.
TerminalDialogState five_files(size_t ordered = SIZE_MAX)
{
    auto folder = std::make_shared<Folder>();
    add_entry(*folder, "a", EntryType::folder, true);
    for (const char *name : {"b.ext", "c.ext", "d.ext", "e.ext", "notes.txt"})
        add_entry(*folder, name, EntryType::file, false);
    TerminalDialogState state;
    state.folder.path = "/data";
    state.types.offered.pairs = two_pairs;
    // ordered defaults to SIZE_MAX, so every entry counts as in order, while five_files(1) leaves
    // only the first in order. The first pair is in force and leaves notes.txt out.
    state.folder.listing = list_folder(folder, list_options(state.folder, filter_in_force(state.types.offered)), ordered);
    state.screen.list_rows = 3;
    return state;
}

// A row as the table spells it: "> " when marked, its size once looked up.
std::string spelled(const ViewRow &row)
{
    std::string text = row.marked ? "> " : "";
    text += row.parent ? ".." : std::string(row.entry.name);
    if (row.details)
        text += " " + std::to_string(row.details->size);
    return text;
}

struct RowsRow {
    const char *name;
    std::function<TerminalDialogState()> state;
    std::vector<std::string> rows;
    // mark_on_screen says the marked row is among those shown; nothing_here says the view reports
    // an empty folder.
    bool mark_on_screen, nothing_here;
};

const RowsRow rows_rows[] = {
    {"from_the_top_with_the_parent_row", [] { return five_files(); }, {"..", "a", "b.ext"}, false, false},
    {"scrolled",
     [] {
         TerminalDialogState state = five_files();
         // Indexes count the parent row: "..", a, b.ext, c.ext, d.ext, e.ext. Top 2 therefore
         // starts the three rows at b.ext.
         state.list.top = 2;
         return state;
     },
     {"b.ext", "c.ext", "d.ext"}, false, false},
    {"the_end_fills_less_than_a_screen",
     [] {
         TerminalDialogState state = five_files();
         // Top 4 leaves only d.ext and e.ext, fewer than the three list rows.
         state.list.top = 4;
         return state;
     },
     {"d.ext", "e.ext"}, false, false},
    {"the_marked_row",
     [] {
         TerminalDialogState state = five_files();
         // The expected rows show top 2 with c.ext marked, which is index 3 counting the parent
         // row.
         state.list = {3, 2, true, "", 0};
         return state;
     },
     {"b.ext", "> c.ext", "d.ext"}, true, false},
    {"a_mark_scrolled_away",
     [] {
         TerminalDialogState state = five_files();
         // The mark here is at index 0, the parent row, which lies above top 2, so no row shows ">
         // " and mark_on_screen is false.
         state.list = {0, 2, true, "", 0};
         return state;
     },
     {"b.ext", "c.ext", "d.ext"}, false, false},
    {"the_root_has_no_parent_row",
     [] {
         TerminalDialogState state = five_files();
         // At "/" there is no parent row, so index 0 is "a".
         state.folder.path = "/";
         return state;
     },
     {"a", "b.ext", "c.ext"}, false, false},
    {"rows_not_in_order_yet_are_left_out", [] { return five_files(1); }, {"..", "a"}, false, false},
    {"details_with_a_size_and_a_time",
     [] {
         TerminalDialogState state = five_files();
         state.list.top = 2;
         // Indexes 1 to 3 are b.ext to d.ext. Only b.ext, with both a size and a time, is expected
         // to show a size.
         state.folder.details[1] = {true, 1536, 1781600000}; // b.ext
         state.folder.details[2] = {true, -1, 1781600000};   // c.ext: no size
         state.folder.details[3] = {true, 10, 0};            // d.ext: no time
         return state;
     },
     {"b.ext 1536", "c.ext", "d.ext"}, false, false},
    {"an_empty_folder_below_the_root",
     [] {
         TerminalDialogState state = five_files();
         // An empty listing below the root still shows "..", so nothing_here stays false.
         state.folder.listing = list_folder(std::make_shared<Folder>(), {});
         return state;
     },
     {".."}, false, false},
    {"nothing_in_the_root",
     [] {
         TerminalDialogState state = five_files();
         state.folder.path = "/";
         state.folder.listing = list_folder(std::make_shared<Folder>(), {});
         return state;
     },
     {}, false, true},
    {"nothing_in_the_root_scrolled_past_its_top",
     [] {
         TerminalDialogState state = five_files();
         state.folder.path = "/";
         state.folder.listing = list_folder(std::make_shared<Folder>(), {});
         // Top 1 lies past the end of an empty root listing, and the expected view shows no rows
         // without setting nothing_here.
         state.list.top = 1;
         return state;
     },
     {}, false, false},
};

class ViewRows : public testing::TestWithParam<RowsRow> {};

TEST_P(ViewRows, are_the_rows_on_screen)
{
    TerminalDialogState state = GetParam().state();
    DialogView view = view_of(state);
    std::vector<std::string> rows;
    for (const ViewRow &row : view.rows)
        rows.push_back(spelled(row));
    EXPECT_EQ(rows, GetParam().rows);
    EXPECT_EQ(view.mark_on_screen, GetParam().mark_on_screen);
    EXPECT_EQ(view.nothing_here, GetParam().nothing_here);
}

INSTANTIATE_TEST_SUITE_P(view, ViewRows, testing::ValuesIn(rows_rows), row_name<RowsRow>);

TEST(view, the_foot_counts_the_entries_listed_of_those_read)
{
    TerminalDialogState state = five_files();
    DialogView view = view_of(state);
    // Six entries were read, "a" and five files. Five are listed: "a" and the four .ext files. The
    // parent row counts in neither number.
    EXPECT_EQ(view.listed, 5u) << "the filter leaves notes.txt out";
    EXPECT_EQ(view.read, 6u);
    ASSERT_TRUE(view.filter);
    EXPECT_EQ(view.filter->description, two_pairs[0].description);
}

TEST(view, the_open_types_list_offers_a_typed_pattern_first)
{
    TerminalDialogState state = five_files();
    EXPECT_TRUE(view_of(state).type_choices.empty()) << "closed";
    state.types.offered.typed = Filter{"*.log", {"*.log"}};
    state.types.open = true;
    // With the typed pattern at 0, mark 2 is the second pair.
    state.types.mark = 2;
    DialogView view = view_of(state);
    std::vector<std::string_view> choices = {"*.log", two_pairs[0].description, two_pairs[1].description};
    EXPECT_EQ(view.type_choices, choices);
    EXPECT_EQ(view.type_mark, 2u);
    ASSERT_TRUE(view.filter);
    EXPECT_EQ(view.filter->description, "*.log") << "the typed pattern rules";
}

// The frame draws the view alone: each part of the state it shows is carried.
TEST(view, carries_the_parts_of_the_state_the_frame_draws)
{
    TerminalDialogState state = five_files();
    state.title = "Pick";
    // list_rows is set again on the next line, because assigning the whole screen resets it.
    state.screen = {100, 30, false};
    state.screen.list_rows = 3;
    state.folder.completing = "no";
    state.name = {"notes", 2, true, true, false};
    state.focus = Focus::cancel;
    state.message = "File does not exist";
    state.help = {true, 7};
    state.reading = Reading{Reading::For::open, "/data/big", ""};
    DialogView view = view_of(state);
    EXPECT_EQ(view.title, "Pick");
    EXPECT_EQ(view.folder, "/data");
    EXPECT_EQ(view.screen.width, 100);
    EXPECT_EQ(view.screen.height, 30);
    EXPECT_FALSE(view.screen.utf8);
    EXPECT_EQ(view.completing, "no");
    EXPECT_EQ(view.name, "notes");
    EXPECT_EQ(view.name_cursor, 2u);
    EXPECT_TRUE(view.name_selected);
    EXPECT_FALSE(view.name_climbed);
    EXPECT_EQ(view.focus, Focus::cancel);
    EXPECT_EQ(view.message, "File does not exist");
    EXPECT_TRUE(view.help);
    EXPECT_EQ(view.help_top, 7u);
    EXPECT_EQ(view.reading, "/data/big");
    EXPECT_FALSE(view.names_read) << "the loop tells the names read, once the read has taken long";
}

} // namespace
