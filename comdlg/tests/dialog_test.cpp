#include "dialog.h"
#include "frame.h"

#include "rows.h"
#include "tree.h"

using namespace comdlg;

namespace {

const std::vector<Filter> two_pairs = {{"EXT Files (*.ext)", {"*.ext"}}, {"Text Files (*.txt)", {"*.txt"}}};

Event key(Action action) { return {action, "", 0}; }
Event typed(const std::string &text) { return {Action::insert, text, 0}; }
Event on_row(Action action, size_t row) { return {action, "", row}; }

DialogState start(const std::string &folder, size_t filter = 0)
{
    TypedContext context{"", tree::at("sub"), "", "txt", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST};
    return open_dialog(folder.empty() ? tree::root() : tree::at(folder), two_pairs, filter, context);
}

struct DialogRow {
    const char *name;
    std::string folder; // where the dialog starts, below the tree's root
    size_t filter;
    std::vector<Event> events;
    Outcome outcome;
    std::string path;    // chosen, below the tree's root
    std::string shown;   // the folder shown at the end
    std::string text;    // in the name box at the end
    std::string message; // shown at the end
};

const DialogRow dialog_rows[] = {
    {"typed_name_gets_the_default_extension", "", 0, {typed("notes"), key(Action::enter)}, Outcome::choose,
     "notes.txt", "", "notes", ""},
    {"typed_folder_opens", "", 0, {typed("sub"), key(Action::enter)}, Outcome::stay, "", "sub", "", ""},
    {"arrows_into_a_folder_then_a_file", "", 1,
     {key(Action::down), key(Action::down), key(Action::down), key(Action::enter), key(Action::down),
      key(Action::down), key(Action::enter)},
     Outcome::choose, "sub/inner.txt", "sub", "inner.txt", ""},
    {"missing_file_gives_a_message", "", 0, {typed("nothing.txt"), key(Action::enter)}, Outcome::stay, "", "",
     "nothing.txt", "File does not exist"},
    {"message_dismissed_keeps_the_text", "", 0,
     {typed("nowhere/x.txt"), key(Action::enter), key(Action::escape)}, Outcome::stay, "", "", "nowhere/x.txt",
     ""},
    {"escape_after_a_message_cancels", "", 0,
     {typed("nothing.txt"), key(Action::enter), key(Action::enter), key(Action::escape)}, Outcome::cancel, "", "",
     "nothing.txt", ""},
    {"escape_cancels", "", 0, {key(Action::escape)}, Outcome::cancel, "", "", "", ""},
    {"cancel_button", "", 0, {key(Action::next_part), key(Action::next_part), key(Action::next_part),
                              key(Action::enter)}, Outcome::cancel, "", "", "", ""},
    {"open_button_opens_the_typed_name", "", 0,
     {typed("README"), key(Action::next_part), key(Action::next_part), key(Action::enter)}, Outcome::choose,
     "README", "", "README", ""},
    {"backspace_in_the_list_goes_up", "sub", 0, {key(Action::previous_part), key(Action::backspace)},
     Outcome::stay, "", "", "", ""},
    {"parent_key_goes_up", "sub/deeper", 0, {key(Action::parent)}, Outcome::stay, "", "sub", "", ""},
    {"double_click_opens_a_folder", "", 0, {on_row(Action::double_click, 2)}, Outcome::stay, "", "sub", "", ""},
    {"click_on_a_file_names_it", "sub", 1, {on_row(Action::click, 1)}, Outcome::stay, "", "sub", "inner.txt", ""},
    {"click_below_the_entries_does_nothing", "sub", 1, {on_row(Action::click, 7)}, Outcome::stay, "", "sub", "",
     ""},
    {"line_editor", "", 0,
     {typed("abc"), key(Action::left), key(Action::left), key(Action::backspace), key(Action::end), typed("d"),
      key(Action::home), key(Action::erase)},
     Outcome::stay, "", "", "cd", ""},
    {"line_editor_steps_over_utf8", "", 0,
     {typed("a\xc3\xa9"), key(Action::left), key(Action::backspace), key(Action::right), typed("b")},
     Outcome::stay, "", "", "\xc3\xa9" "b", ""},
    {"clear_the_name", "", 0, {typed("abc"), key(Action::clear_name)}, Outcome::stay, "", "", "", ""},
    {"link_loop_is_refused", "", 0, {typed("loop_a"), key(Action::enter)}, Outcome::stay, "", "", "loop_a",
     "File does not exist"},
    {"chosen_from_the_second_filter", "", 0,
     {key(Action::next_part), key(Action::down), key(Action::previous_part), typed("both"), key(Action::enter)},
     Outcome::choose, "both.txt", "", "both", ""},
};

class DialogSteps : public testing::TestWithParam<DialogRow> {};

TEST_P(DialogSteps, end_where_the_keys_lead)
{
    const DialogRow &row = GetParam();
    DialogState state = start(row.folder, row.filter);
    Step step;
    for (const Event &event : row.events) {
        ASSERT_EQ(step.outcome, Outcome::stay) << "the dialog ended before its last key";
        step = apply(state, event);
    }
    EXPECT_EQ(step.outcome, row.outcome);
    if (row.outcome == Outcome::choose)
        EXPECT_EQ(step.path, tree::at(row.path));
    EXPECT_EQ(state.folder, row.shown.empty() ? tree::root() : tree::at(row.shown));
    EXPECT_EQ(state.name, row.text);
    EXPECT_EQ(state.message, row.message);
}

INSTANTIATE_TEST_SUITE_P(dialog, DialogSteps, testing::ValuesIn(dialog_rows), row_name<DialogRow>);

std::vector<std::string> names(const DialogState &state)
{
    std::vector<std::string> shown;
    for (const Entry &entry : state.listing.entries)
        shown.push_back(entry.name);
    return shown;
}

TEST(dialog, typed_pattern_becomes_the_filter)
{
    DialogState state = start("");
    apply(state, typed("*.c"));
    apply(state, key(Action::enter));
    EXPECT_EQ(names(state), (std::vector<std::string>{"link_to_sub", "locked", "sub", "a.b.c"}));
    apply(state, key(Action::next_part));
    apply(state, key(Action::up)); // picking a pair again ends the typed pattern
    EXPECT_EQ(current_filter(state), &state.filters[0]);
}

TEST(dialog, toggling_dot_files)
{
    DialogState state = start("");
    apply(state, key(Action::toggle_hidden));
    EXPECT_EQ(names(state).front(), ".hidden_dir");
    apply(state, key(Action::toggle_hidden));
    EXPECT_EQ(names(state).front(), "link_to_sub");
}

TEST(dialog, a_folder_that_cannot_be_read_leaves_the_dialog_where_it_was)
{
    DialogState state = start("");
    apply(state, typed("loop_a/"));
    apply(state, key(Action::enter));
    EXPECT_EQ(state.folder, tree::root());
    EXPECT_EQ(state.message, "Path does not exist");
}

TEST(dialog, paging_keeps_the_selection_on_screen)
{
    DialogState state = start("", 1);
    state.list_rows = 3;
    apply(state, key(Action::page_down));
    apply(state, key(Action::page_down));
    EXPECT_EQ(state.selected, 5u);
    EXPECT_EQ(state.top, 3u);
    apply(state, key(Action::last));
    EXPECT_EQ(state.selected, state.listing.entries.size() - 1);
    EXPECT_EQ(state.top, state.listing.entries.size() - 3);
    apply(state, key(Action::first));
    EXPECT_EQ(state.top, 0u);
}

struct FrameRow {
    const char *name;
    int width, height;
    size_t line;
    std::string text; // the line's start
};

class FrameLines : public testing::TestWithParam<FrameRow> {};

const FrameRow frame_rows[] = {
    {"title_centered", 40, 12, 0, std::string(17, ' ') + " Open "},
    {"look_in", 40, 12, 1, "Look in: " + tree::root().substr(0, 31)},
    {"first_folder", 40, 12, 3, "  link_to_sub/"},
    {"name_box", 40, 12, 8, "File name:     [                      ] "},
    {"types_box", 40, 12, 9, "Files of type: [EXT Files (*.ext) v   ] "},
    {"buttons", 40, 12, 10, "               [ Open ]  [ Cancel ]"},
    {"too_small", 20, 6, 0, "Terminal too small f"},
};

TEST_P(FrameLines, show_the_dialog)
{
    const FrameRow &row = GetParam();
    Frame frame = render(start(""), row.width, row.height);
    ASSERT_GT(frame.lines.size(), row.line);
    EXPECT_EQ(frame.lines[row.line].text.substr(0, row.text.size()), row.text);
}

INSTANTIATE_TEST_SUITE_P(frame, FrameLines, testing::ValuesIn(frame_rows), row_name<FrameRow>);

TEST(frame, hostile_names_are_escaped_and_the_selection_marked)
{
    DialogState state = start("", 1);
    state.focus = Focus::list;
    apply(state, key(Action::down));
    apply(state, key(Action::down));
    apply(state, key(Action::down));
    apply(state, key(Action::down)); // the first file: the escape name
    Frame frame = render(state, 80, 24);
    EXPECT_EQ(frame.lines[6].text.rfind("> \\x1B]52;c;aGk=\\x07\\x1B[2J.txt  ", 0), 0u) << frame.lines[6].text;
    EXPECT_EQ(frame.lines[6].reverse_from, 0u);
    EXPECT_EQ(frame.lines[6].reverse_to, 80u);
    for (const FrameLine &line : frame.lines)
        for (char c : line.text)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << line.text;
    EXPECT_EQ(frame.lines.size(), 24u);
}

TEST(frame, cursor_sits_in_the_name_box)
{
    DialogState state = start("");
    apply(state, typed("ab"));
    Frame frame = render(state, 80, 24);
    EXPECT_EQ(frame.cursor_row, 20);
    EXPECT_EQ(frame.cursor_column, 18);
}

} // namespace
