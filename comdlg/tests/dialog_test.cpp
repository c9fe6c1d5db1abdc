/*
 * Drives the terminal file dialog's model with events and checks where it ends: outcome, chosen
 * path, folder shown, name-box text, message, listed names and filter in force. apply returns a
 * TerminalStep whose read asks for a lookup or a folder read, and folder_read brings the answer
 * back as an event. Most tests answer each read at once through the helpers in dialog_steps.h,
 * against the prepared tree under tree::root(). Others build scratch folders or visit /proc.
 * MadeTree answers steps from a tree held in memory, showing that what Enter takes is resolved
 * only through those answers.
 */
#include "terminal/browse/model.h"
#include "request/letter_case.h"
#include "request/path.h"
#include "terminal/browse/view.h"
#include "terminal/disk/lookup.h"
#include "terminal/draw/frame.h"

#include "tests/dialog_steps.h"
#include "tests/rows.h"
#include "tests/tree.h"
#include "terminal/tunables.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <fstream>

using namespace comdlg;

namespace {

// An empty folder starts at the tree's root. filter indexes two_pairs: 0 for the ".ext" pair, 1
// for the ".txt" pair.
TerminalDialogState start(const std::string &folder, size_t filter = 0)
{
    // Both existence flags are set, so a missing name or folder ends in a message rather than a
    // choice.
    Request request{two_pairs, filter, "Open", "", "txt", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST};
    return started(request, {folder.empty() ? tree::root() : tree::at(folder), tree::at("sub"), ""});
}

const Event down = key(Action::down), up = key(Action::up), enter = key(Action::enter);

// A click in the name box that puts the cursor at a byte of its text.
Event pressed_at(size_t offset)
{
    Event event = pressed(Focus::name);
    event.offset = offset;
    return event;
}

// One scripted run: the events are applied in turn from the start folder, then the end state is
// compared field by field.
struct DialogRow {
    const char *name;
    std::string folder; // where the dialog starts, below the tree's root
    size_t filter;
    std::vector<Event> events;
    // choose is the only outcome for which path is compared.
    TerminalOutcome outcome;
    std::string path;    // chosen, below the tree's root
    std::string shown;   // the folder shown at the end
    std::string text;    // in the name box at the end
    std::string message; // shown at the end
    std::vector<std::string> listed = {}; // the list's names at the end, ".." left out; empty: not checked
    std::string in_force = "";            // the filter in force at the end; empty: not checked
};

// Row 0 of the list is "..", and the first down marks it. From the root with the ".txt" filter,
// four downs mark "..", link_to_sub, locked and sub, and Enter opens sub. There, three downs mark
// "..", deeper and inner.txt. next_part goes from the box to the types, then to Open, then to
// Cancel, as cancel_button and chosen_from_the_second_filter show.
const DialogRow dialog_rows[] = {
    {"typed_name_gets_the_default_extension", "", 0, {typed("notes"), key(Action::enter)}, TerminalOutcome::choose,
     "notes.txt", "", "notes", ""},
    {"typed_folder_opens", "", 0, {typed("sub"), key(Action::enter)}, TerminalOutcome::stay, "", "sub", "", ""},
    {"arrows_into_a_folder_then_a_file", "", 1,
     {down, down, down, down, enter, down, down, down, enter},
     TerminalOutcome::choose, "sub/inner.txt", "sub", "inner.txt", ""},
    {"missing_file_gives_a_message", "", 0, {typed("nothing.txt"), key(Action::enter)}, TerminalOutcome::stay, "", "",
     "nothing.txt", "File does not exist"},
    {"message_dismissed_keeps_the_text", "", 0,
     {typed("nowhere/x.txt"), key(Action::enter), key(Action::escape)}, TerminalOutcome::stay, "", "", "nowhere/x.txt",
     ""},
    {"escape_after_a_message_cancels", "", 0,
     {typed("nothing.txt"), key(Action::enter), key(Action::enter), key(Action::escape)}, TerminalOutcome::cancel, "", "",
     "nothing.txt", ""},
    {"escape_cancels", "", 0, {key(Action::escape)}, TerminalOutcome::cancel, "", "", "", ""},
    {"cancel_button", "", 0, {key(Action::next_part), key(Action::next_part), key(Action::next_part),
                              key(Action::enter)}, TerminalOutcome::cancel, "", "", "", ""},
    // The case match looks through every name read, also those the filter hides.
    {"a_name_the_filter_hides_is_matched_with_case_ignored", "", 0, {typed("file1.txt"), enter},
     TerminalOutcome::choose, "File1.txt", "", "file1.txt", ""},
    {"open_button_opens_the_typed_name", "", 0,
     {typed("README"), key(Action::next_part), key(Action::next_part), key(Action::enter)}, TerminalOutcome::choose,
     "README", "", "README", ""},
    // Going up marks the folder just left.
    {"backspace_in_the_list_goes_up", "sub", 0, {key(Action::previous_part), key(Action::backspace)},
     TerminalOutcome::stay, "", "", "sub/", ""},
    {"parent_key_goes_up", "sub/deeper", 0, {key(Action::parent)}, TerminalOutcome::stay, "", "sub", "deeper/", ""},
    {"backspace_in_the_empty_box_goes_up", "sub", 0, {key(Action::backspace)}, TerminalOutcome::stay, "", "", "sub/", ""},
    {"backspace_in_a_box_emptied_by_ctrl_u_goes_up", "sub", 0, {key(Action::clear_name), key(Action::backspace)},
     TerminalOutcome::stay, "", "", "sub/", ""},
    {"backspace_in_a_box_emptied_by_erasing_goes_up", "sub", 0,
     {typed("x"), key(Action::backspace), key(Action::backspace)}, TerminalOutcome::stay, "", "", "sub/", ""},
    {"enter_after_going_up_from_an_emptied_box_opens_the_folder_left", "sub", 0,
     {key(Action::clear_name), key(Action::backspace), enter}, TerminalOutcome::stay, "", "sub", "", ""},
    // Backspace held climbs on while the box holds only what a climb put there.
    {"backspace_climbs_again_over_the_name_a_climb_put", "sub/deeper", 0,
     {key(Action::backspace), key(Action::backspace)}, TerminalOutcome::stay, "", "", "sub/", ""},
    {"backspace_climbs_again_after_alt_up", "sub/deeper", 0, {key(Action::parent), key(Action::backspace)},
     TerminalOutcome::stay, "", "", "sub/", ""},
    {"backspace_erases_a_climbed_name_once_the_cursor_moved", "sub/deeper", 0,
     {key(Action::backspace), key(Action::left), key(Action::backspace)}, TerminalOutcome::stay, "", "sub", "deepe/",
     ""},
    {"backspace_erases_what_was_typed_after_a_climb", "sub/deeper", 0,
     {key(Action::backspace), typed("xy"), key(Action::backspace)}, TerminalOutcome::stay, "", "sub", "x", ""},
    {"backspace_erases_a_name_the_arrows_put", "sub", 0, {down, key(Action::backspace)}, TerminalOutcome::stay, "",
     "sub", "..", ""},
    {"going_up_keeps_the_typed_text", "sub/deeper", 0, {typed("inner"), key(Action::parent)}, TerminalOutcome::stay,
     "", "sub", "inner", ""},
    {"enter_on_dot_dot_goes_up", "sub", 0, {down, enter}, TerminalOutcome::stay, "", "", "sub/", ""},
    {"double_click_on_dot_dot_goes_up", "sub/deeper", 0, {on_row(Action::double_click, 0)}, TerminalOutcome::stay, "",
     "sub", "deeper/", ""},
    {"dot_dot_marked_names_the_parent", "sub", 0, {down}, TerminalOutcome::stay, "", "sub", "../", ""},
    {"double_click_opens_a_folder", "", 0, {on_row(Action::double_click, 3)}, TerminalOutcome::stay, "", "sub", "", ""},
    {"click_on_a_file_names_it", "sub", 1, {on_row(Action::click, 2)}, TerminalOutcome::stay, "", "sub", "inner.txt", ""},
    {"click_below_the_entries_does_nothing", "sub", 1, {on_row(Action::click, 7)}, TerminalOutcome::stay, "", "sub", "",
     ""},
    // Presses: the buttons do what they say; the box takes the focus back and the cursor.
    {"cancel_pressed_cancels", "", 0, {pressed(Focus::cancel)}, TerminalOutcome::cancel, "", "", "", ""},
    {"open_pressed_chooses_the_typed_name", "", 0, {typed("notes.txt"), pressed(Focus::open)},
     TerminalOutcome::choose, "notes.txt", "", "notes.txt", ""},
    {"a_press_in_the_box_from_the_list_puts_the_cursor_there", "", 0,
     {typed("notes"), key(Action::previous_part), pressed_at(2), typed("x")}, TerminalOutcome::stay, "", "", "noxtes",
     ""},
    {"a_press_in_the_marked_name_edits_it", "", 0, {down, down, pressed_at(0), typed("x")}, TerminalOutcome::stay, "",
     "", "xlink_to_sub/", ""},
    {"a_type_chosen_in_the_open_list_is_in_force", "", 0, {pressed(Focus::types), on_row(Action::choose_type, 1)},
     TerminalOutcome::stay, "", "", "", "", {}, two_pairs[1].description},
    {"line_editor", "", 0,
     {typed("abc"), key(Action::left), key(Action::left), key(Action::backspace), key(Action::end), typed("d"),
      key(Action::home), key(Action::erase)},
     TerminalOutcome::stay, "", "", "cd", ""},
    {"line_editor_steps_over_utf8", "", 0,
     {typed("a\xc3\xa9"), key(Action::left), key(Action::backspace), key(Action::right), typed("b")},
     TerminalOutcome::stay, "", "", "\xc3\xa9" "b", ""},
    {"clear_the_name", "", 0, {typed("abc"), key(Action::clear_name)}, TerminalOutcome::stay, "", "", "", ""},
    {"link_loop_is_refused", "", 0, {typed("loop_a"), key(Action::enter)}, TerminalOutcome::stay, "", "", "loop_a",
     "File does not exist"},
    {"chosen_from_the_second_filter", "", 0,
     {key(Action::next_part), key(Action::down), key(Action::previous_part), typed("both"), key(Action::enter)},
     TerminalOutcome::choose, "both.txt", "", "both", ""},
    // The box shows what Enter takes: the marked entry until the box is edited.
    {"marking_a_folder_names_it_and_enter_opens_it", "", 0, {down, down, down, down, down, down, up, enter},
     TerminalOutcome::stay, "", "wild", "", ""},
    {"the_mark_names_the_folder", "", 0, {down, down, down, down, down, down, up}, TerminalOutcome::stay, "", "", "wild/", ""},
    {"marking_a_file_names_it_and_enter_chooses_it", "", 0, {down, down, down, down, down, down, enter},
     TerminalOutcome::choose, "both.ext", "", "both.ext", ""},
    {"open_button_takes_the_mark", "", 0,
     {down, down, down, down, down, down, up, key(Action::next_part), key(Action::next_part), enter},
     TerminalOutcome::stay, "",
     "wild", "", ""},
    {"an_edited_box_takes_its_text", "", 0,
     {down, down, down, down, down, down, key(Action::clear_name), typed("README"), enter}, TerminalOutcome::choose,
     "README",
     "", "README", ""},
    {"editing_the_marked_name_parses_it", "", 0, {down, down, down, down, down, key(Action::backspace), enter},
     TerminalOutcome::stay, "", "wild", "", ""},
    // The name the mark put in the box is replaced by the first character typed; moving the cursor keeps it.
    {"typing_replaces_the_marked_name", "", 0, {down, down, down, down, down, down, typed("R"), typed("EADME"), enter},
     TerminalOutcome::choose, "README", "", "README", ""},
    {"typing_after_going_up_replaces_the_marked_name", "sub/deeper", 0, {key(Action::parent), typed("inner.txt"),
     enter}, TerminalOutcome::choose, "sub/inner.txt", "sub", "inner.txt", ""},
    // A paste is text: its line break presses no Enter, and of a list only the first line is taken.
    {"a_pasted_name_waits_for_enter", "", 0, {pasted("notes.txt\r")}, TerminalOutcome::stay, "", "", "notes.txt", ""},
    {"a_pasted_list_puts_its_first_line_in_the_box", "", 0, {pasted("\r\nnotes.txt\r\nREADME\r\n"), enter},
     TerminalOutcome::choose, "notes.txt", "", "notes.txt", ""},
    {"a_paste_in_the_list_goes_to_the_name_box", "", 0, {key(Action::previous_part), pasted("READ"), typed("ME"), enter},
     TerminalOutcome::choose, "README", "", "README", ""},
    {"a_paste_replaces_the_marked_name", "", 0, {down, down, down, down, down, down, pasted("README"), enter},
     TerminalOutcome::choose, "README", "", "README", ""},
    {"a_paste_of_line_breaks_only_changes_nothing", "", 0, {down, down, down, down, down, down, pasted("\r\r"), enter},
     TerminalOutcome::choose, "both.ext", "", "both.ext", ""},
    {"left_keeps_the_marked_name", "", 0, {down, down, down, down, down, down, key(Action::left), typed("x")},
     TerminalOutcome::stay, "", "", "both.exxt", ""},
    {"home_keeps_the_marked_name", "", 0, {down, down, down, down, down, down, key(Action::home), typed("x")},
     TerminalOutcome::stay, "", "", "xboth.ext", ""},
    {"end_keeps_the_marked_name", "", 0, {down, down, down, down, down, down, key(Action::end), typed("x")},
     TerminalOutcome::stay, "", "", "both.extx", ""},
    {"right_keeps_the_marked_name", "", 0, {down, down, down, down, down, down, key(Action::home),
     key(Action::right), typed("x")}, TerminalOutcome::stay, "", "", "bxoth.ext", ""},
    {"quoted_name", "", 0, {typed("\"notes.txt\""), enter}, TerminalOutcome::choose, "notes.txt", "", "\"notes.txt\"",
     ""},
    {"name_in_other_case", "", 0, {typed("NOTES.TXT"), enter}, TerminalOutcome::choose, "notes.txt", "", "NOTES.TXT", ""},
    // A typed pattern is the filter in force; picking a pair ends it.
    {"typed_pattern_becomes_the_filter", "", 0, {typed("*.c"), enter}, TerminalOutcome::stay, "", "", "*.c", "",
     {"link_to_sub", "locked", "sub", "wild", "a.b.c"}, "*.c"},
    {"picking_a_pair_ends_the_typed_pattern", "", 0, {typed("*.c"), enter, key(Action::next_part), down},
     TerminalOutcome::stay, "", "", "*.c", "", {}, two_pairs[0].description},
    {"typed_pattern_list_splits_at_semicolons", "sub", 0, {typed("*.none; *.TXT"), enter}, TerminalOutcome::stay, "",
     "sub", "*.none; *.TXT", "", {"deeper", "inner.txt"}, "*.none; *.TXT"},
    {"typed_pattern_of_a_pair_shows_that_pair", "", 0, {typed("*.TXT"), enter}, TerminalOutcome::stay, "", "", "*.TXT",
     "", {}, two_pairs[1].description},
    {"pattern_with_a_folder_part", "", 0, {typed("sub/*.txt"), enter}, TerminalOutcome::stay, "", "sub", "*.txt", ""},
    {"pattern_with_a_folder_part_twice", "", 0, {typed("sub/*.txt"), enter, enter}, TerminalOutcome::stay, "", "sub",
     "*.txt", ""},
    {"too_small_a_screen_takes_no_keys", "", 0, {sized(30, 10), typed("notes.txt"), enter}, TerminalOutcome::stay, "",
     "", "", ""},
    {"too_small_a_screen_still_cancels", "", 0, {sized(30, 10), key(Action::escape)}, TerminalOutcome::cancel, "", "",
     "", ""},
};

class DialogSteps : public testing::TestWithParam<DialogRow> {};

TEST_P(DialogSteps, end_where_the_keys_lead)
{
    const DialogRow &row = GetParam();
    TerminalDialogState state = start(row.folder, row.filter);
    TerminalStep step;
    for (const Event &event : row.events) {
        // Events after a choose or cancel would act on a finished dialog, so the row fails as soon
        // as one would be applied.
        ASSERT_EQ(step.outcome, TerminalOutcome::stay) << "the dialog ended before its last key";
        step = applied(state, event);
    }
    // At the start only the first screenful plus rows_ahead is ordered (see the paging test
    // below), so the rest is ordered before listed names are compared.
    while (rows_left_to_order(state))
        applied(state, key(Action::order_more));
    EXPECT_EQ(step.outcome, row.outcome);
    if (row.outcome == TerminalOutcome::choose) {
        EXPECT_EQ(step.path, tree::at(row.path));
    }
    EXPECT_EQ(state.folder.path, row.shown.empty() ? tree::root() : tree::at(row.shown));
    EXPECT_EQ(state.name.text, row.text);
    EXPECT_EQ(state.message, row.message);
    if (!row.listed.empty()) {
        EXPECT_EQ(names(state), row.listed);
    }
    if (!row.in_force.empty()) {
        // The offered filters may have none in force, hence the assert before the dereference.
        const Filter *in_force = filter_in_force(state.types.offered);
        ASSERT_TRUE(in_force);
        EXPECT_EQ(in_force->description, row.in_force);
    }
}

INSTANTIATE_TEST_SUITE_P(dialog, DialogSteps, testing::ValuesIn(dialog_rows), row_name<DialogRow>);

// An event nobody filled in is no key: whatever is open stays open.
TEST(dialog, an_event_made_by_default_does_nothing)
{
    // Each case reaches a different open part before the empty event is applied.
    struct {
        const char *name;
        std::vector<Event> before;
    } cases[] = {
        {"the_name_box", {}},
        {"a_marked_row", {key(Action::previous_part), down}},
        {"the_help_panel", {sized(40, 12), key(Action::help)}},
        {"a_message", {typed("nothing.txt"), enter}},
        {"the_list_of_types", {key(Action::next_part), enter}},
    };
    for (const auto &c : cases) {
        TerminalDialogState state = start("");
        for (const Event &event : c.before)
            applied(state, event);
        // A copy taken before the empty event, so every field it might touch can be compared
        // afterwards.
        TerminalDialogState was = state;
        EXPECT_EQ(applied(state, Event{}).outcome, TerminalOutcome::stay) << c.name;
        EXPECT_EQ(state.focus, was.focus) << c.name;
        EXPECT_EQ(state.name.text, was.name.text) << c.name;
        EXPECT_EQ(state.list.mark, was.list.mark) << c.name;
        EXPECT_EQ(state.list.marked, was.list.marked) << c.name;
        EXPECT_EQ(state.help.open, was.help.open) << c.name;
        EXPECT_EQ(state.message, was.message) << c.name;
        EXPECT_EQ(state.types.open, was.types.open) << c.name;
    }
}

TEST(dialog, toggling_dot_files)
{
    // Dot files start hidden. Once shown, .hidden_dir sorts before link_to_sub.
    TerminalDialogState state = start("");
    applied(state, key(Action::toggle_hidden));
    EXPECT_EQ(names(state).front(), ".hidden_dir");
    applied(state, key(Action::toggle_hidden));
    EXPECT_EQ(names(state).front(), "link_to_sub");
}

// The mark stays where Ctrl-D lists its entry again, so Enter takes that
// entry, not the box's text read as typed (a pattern, here).
TEST(dialog, toggling_dot_files_keeps_the_mark)
{
    std::string folder = tree::scratch("starred");
    // The '*' would make the name a pattern if it were read as typed text.
    std::ofstream(folder + "/a*b.ext") << "x\n";
    Request request{two_pairs, 0, "Open", "", "txt", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST};
    TerminalDialogState state = started(request, {folder, tree::at("sub"), ""});
    // Row 1 is the first entry below "..", the only file in the folder.
    applied(state, on_row(Action::click, 1));
    ASSERT_EQ(state.name.text, "a*b.ext");
    applied(state, key(Action::toggle_hidden));
    TerminalStep step = applied(state, enter);
    EXPECT_EQ(step.outcome, TerminalOutcome::choose);
    EXPECT_EQ(step.path, folder + "/a*b.ext");
}

TEST(dialog, a_folder_that_cannot_be_read_leaves_the_dialog_where_it_was)
{
    TerminalDialogState state = start("");
    // With the trailing slash the name is taken as a folder, so the message is "Path does not
    // exist". link_is_refused, typed without a slash, gets "File does not exist".
    applied(state, typed("loop_a/"));
    applied(state, key(Action::enter));
    EXPECT_EQ(state.folder.path, tree::root());
    EXPECT_EQ(state.message, "Path does not exist");
}

// Every name in "wild" would mean something else if typed; from the list
// each is chosen as it is, by Enter on its row and by a double-click.
TEST(dialog, every_listed_name_can_be_chosen)
{
    for (bool double_click : {false, true}) {
        for (const std::string &name : tree::wild_names) {
            // The "*" filter lists every name in wild, so each can be found in the list.
            Request all_files{{{"All files", {"*"}}}, 0, "Open", "", "txt", OFN_FILEMUSTEXIST};
            TerminalDialogState state = started(all_files, {tree::at("wild"), tree::at("sub"), ""});
            std::vector<std::string> shown = names(state);
            size_t index = static_cast<size_t>(std::find(shown.begin(), shown.end(), name) - shown.begin());
            ASSERT_LT(index, shown.size()) << name;
            size_t row = index + 1; // below ".."
            TerminalStep step = applied(state, on_row(double_click ? Action::double_click : Action::click, row));
            if (!double_click)
                step = applied(state, enter);
            EXPECT_EQ(step.outcome, TerminalOutcome::choose) << name;
            EXPECT_EQ(step.path, tree::at("wild/" + name));
        }
    }
}

TEST(dialog, paging_keeps_the_selection_on_screen)
{
    TerminalDialogState state = start("", 1);
    // 80x12 leaves four list rows. Two pages take the mark to 7 and scroll the top to 4, keeping
    // the mark on the last row shown (4 + 3).
    applied(state, sized(80, 12)); // four list rows
    applied(state, key(Action::page_down));
    applied(state, key(Action::page_down));
    EXPECT_EQ(state.list.mark, 7u);
    EXPECT_EQ(state.list.top, 4u);
    applied(state, key(Action::last));
    EXPECT_EQ(state.list.mark, row_count(state.folder) - 1);
    // top is count - 4 so that the last row fills the bottom of the four shown.
    EXPECT_EQ(state.list.top, row_count(state.folder) - 4);
    applied(state, key(Action::first));
    EXPECT_EQ(state.list.top, 0u);
}

// The model's screen before the first resize is the one the layout gives
// 80x24.
TEST(dialog, the_screen_before_a_resize_is_80x24s)
{
    // A default Screen must behave like the 80x24 layout, so a model used before any resize lays
    // out the same.
    Screen before, laid_out = screen_of(80, 24);
    EXPECT_EQ(before.list_rows, laid_out.list_rows);
    EXPECT_EQ(before.too_small, laid_out.too_small);
    EXPECT_EQ(before.details, laid_out.details);
}

TEST(dialog, the_first_screenful_is_ordered_first_and_the_rest_when_needed)
{
    std::string folder = tree::scratch("many");
    // Twice what the first screenful and its rows ahead cover, so ordering must stop partway at
    // the start.
    const size_t files = 2 * (16 + rows_ahead);
    for (size_t i = 0; i < files; ++i)
        std::ofstream(folder + "/f" + std::to_string(i) + ".ext") << "x\n";
    Request request{two_pairs, 0, "Open", "", "txt", 0};
    TerminalDialogState state = started(request, {folder, tree::at("sub"), ""});
    EXPECT_EQ(state.folder.listing.ordered, 16 + rows_ahead) << "80x24 shows 16 rows, and pages more come with them";
    applied(state, sized(80, 20));
    EXPECT_EQ(state.folder.listing.ordered, 16 + rows_ahead) << "fewer rows need no more order";
    // A screen taller than the folder needs every row, so all of them get ordered.
    applied(state, sized(80, 2 * files));
    EXPECT_EQ(state.folder.listing.ordered, files);
}

TEST(dialog, shrinking_keeps_the_mark_in_view)
{
    TerminalDialogState state = start("", 1);
    applied(state, key(Action::last));
    // With the ".txt" filter the root's rows all fit at 80x24, so the list does not scroll.
    ASSERT_EQ(state.list.top, 0u); // 24 rows show the whole list
    applied(state, sized(80, 12));
    // At four rows the top moves so the mark sits on the fourth row shown, index 3.
    EXPECT_EQ(state.list.top, state.list.mark - 3);
    EXPECT_TRUE(view_of(state).rows.at(3).marked) << "the mark on the last row shown";
}

TEST(dialog, filters_and_dot_files_are_applied_to_the_folder_read)
{
    TerminalDialogState state = start("");
    std::shared_ptr<const Folder> read = state.folder.listing.folder;
    applied(state, key(Action::next_part));
    applied(state, key(Action::down));
    applied(state, key(Action::toggle_hidden));
    // Compared by pointer: changing the filter and dot files re-sorts the same Folder object
    // rather than reading the disk again.
    EXPECT_EQ(state.folder.listing.folder, read);
    EXPECT_EQ(names(state).front(), ".hidden_dir");
}

TEST(dialog, going_back_up_reuses_the_folder_left)
{
    TerminalDialogState state = start("");
    std::shared_ptr<const Folder> root = state.folder.listing.folder;
    applied(state, typed("sub"));
    applied(state, enter);
    ASSERT_EQ(state.folder.path, tree::at("sub"));
    applied(state, key(Action::parent));
    // Pointer equality means the root's earlier read object was kept and reused.
    EXPECT_EQ(state.folder.listing.folder, root) << "the root did not change: not read again";
    applied(state, typed("sub"));
    applied(state, enter);
    applied(state, key(Action::parent));
    EXPECT_EQ(state.folder.listing.folder, root);
}

// /proc makes a folder for each new process and moves no folder's time:
// the folder left is read again.
TEST(dialog, going_back_up_in_proc_reads_it_again)
{
    TerminalDialogState state = start("");
    applied(state, typed("/proc/self"));
    applied(state, enter);
    ASSERT_EQ(state.folder.path, "/proc/self");
    applied(state, key(Action::parent));
    std::shared_ptr<const Folder> proc = state.folder.listing.folder;
    applied(state, key(Action::clear_name));
    applied(state, typed("/proc/self"));
    applied(state, enter);
    ASSERT_EQ(state.folder.path, "/proc/self");
    applied(state, key(Action::parent));
    // A different pointer shows that /proc was read afresh rather than reused.
    EXPECT_NE(state.folder.listing.folder, proc);
}

// A folder as the disk hands it back, made here.
std::shared_ptr<const Folder> made_of(const std::vector<std::string> &files)
{
    // Builds, as file entries, the folder a disk read would return, for answers made by hand.
    auto folder = std::make_shared<Folder>();
    for (const std::string &name : files)
        add_entry(*folder, name, EntryType::file, false);
    return folder;
}

// The model reads nothing: its step asks, and an event brings the folder.
TEST(dialog, a_folder_entered_is_a_read_the_step_asks_and_an_event_answers)
{
    TerminalDialogState state = start("", 1);
    applied(state, typed("sub"));
    // apply alone does no disk work. Its step only asks for what the typed text names to be looked
    // up.
    TerminalStep looked = apply(state, enter);
    ASSERT_TRUE(looked.read && looked.read->lookup) << "what the text names is asked first";
    // The lookup's answer turns into a read of the folder it found, with no lookup this time.
    TerminalStep step = apply(state, folder_read(perform(*looked.read)));
    ASSERT_TRUE(step.read);
    EXPECT_FALSE(step.read->lookup);
    EXPECT_EQ(step.read->path, tree::at("sub"));
    EXPECT_EQ(state.folder.path, tree::root()) << "shown until the answer";
    // An answer for a path that was not asked for must not change what is shown.
    apply(state, folder_read(answer_of(tree::at("elsewhere"), made_of({"stale.txt"}))));
    EXPECT_EQ(state.folder.path, tree::root()) << "an answer none asked for is dropped";
    apply(state, folder_read(answer_of(tree::at("sub"), made_of({"made.txt", "b.txt"}))));
    EXPECT_EQ(state.folder.path, tree::at("sub"));
    // The listing comes back sorted, whatever order the answer held.
    EXPECT_EQ(names(state), (std::vector<std::string>{"b.txt", "made.txt"}));
    EXPECT_EQ(state.name.text, "") << "a typed folder opened clears the box";
    // reading is cleared once the answer that was asked for has arrived.
    EXPECT_FALSE(state.reading);
}

// Going up asks the parent all in order, the mark then goes anywhere in it.
TEST(dialog, going_up_asks_the_parent_in_order_and_marks_the_folder_left)
{
    TerminalDialogState state = start("sub");
    TerminalStep step = apply(state, key(Action::parent));
    ASSERT_TRUE(step.read);
    EXPECT_EQ(step.read->path, tree::root());
    // The parent's read asks for the whole listing to be ordered, not just a screenful, so the
    // folder left can be marked wherever it sorts.
    ASSERT_TRUE(step.read->order);
    FolderAnswer answer = perform(*step.read);
    ASSERT_TRUE(answer.listing);
    // ordered equals size: every entry of the parent is ordered.
    EXPECT_EQ(answer.listing->ordered, answer.listing->size());
    apply(state, folder_read(std::move(answer)));
    EXPECT_EQ(state.folder.path, tree::root());
    EXPECT_EQ(state.name.text, "sub/");
}

// A change on disk is asked of the disk too: names looked up again, or the
// folder read unless unchanged.
TEST(dialog, a_change_on_disk_asks_the_names_or_the_folder)
{
    TerminalDialogState state = start("");
    // With names, the step asks for those names to be looked up again.
    TerminalStep named = apply(state, changed_on_disk({"a.txt"}));
    ASSERT_TRUE(named.read);
    EXPECT_EQ(named.read->names, (std::vector<std::string>{"a.txt"}));
    apply(state, folder_read(perform(*named.read)));
    TerminalStep unnamed = apply(state, changed_on_disk());
    ASSERT_TRUE(unnamed.read);
    // Without names, it asks for the folder to be read unless it still matches the Folder object
    // shown.
    EXPECT_EQ(unnamed.read->unless_unchanged, state.folder.listing.folder);
    TerminalStep asked = apply(state, folder_read(perform(*unnamed.read)));
    // An unchanged folder's answer asks for nothing more.
    EXPECT_FALSE(asked.read);
}

// A tree made here, on no disk: the steps' reads and lookups are answered
// from it, so a model that reached the disk would find nothing there.
class MadeTree : public PathFacts {
public:
    struct Entry {
        std::string name;
        bool folder;
    };
    explicit MadeTree(std::map<std::string, std::vector<Entry>> folders) : folders_(std::move(folders)) {}

    // A path that is a key is a folder. Otherwise the entries of its parent are searched by exact
    // name, and anything not found is missing.
    PathKind kind_of(const std::string &path) const override
    {
        if (folders_.count(path))
            return PathKind::folder;
        auto in = folders_.find(parent_of(path));
        if (in == folders_.end())
            return PathKind::missing;
        for (const Entry &entry : in->second)
            if (entry.name == last_name(path))
                return entry.folder ? PathKind::folder : PathKind::file;
        return PathKind::missing;
    }
    // Matches are gathered by CaseMatches over the listed folder's entry names. An unknown folder
    // yields whatever CaseMatches gives for no names.
    std::vector<std::vector<std::string>> case_matches(const std::string &folder,
                                                       const std::vector<std::string_view> &targets) const override
    {
        // shown is set by answer before each apply. The model should search its own read of the
        // shown folder, so being asked about it here fails the test.
        if (folder == shown)
            ADD_FAILURE() << "the folder shown is looked through in its read, not asked again";
        CaseMatches matches(targets);
        if (auto in = folders_.find(folder); in != folders_.end())
            for (const Entry &entry : in->second)
                matches.look_at(entry.name);
        return std::move(matches).found();
    }
    // A folder with no key comes back empty with error ENOENT.
    std::shared_ptr<const Folder> read(const std::string &path) const
    {
        auto folder = std::make_shared<Folder>();
        if (auto in = folders_.find(path); in != folders_.end())
            for (const Entry &entry : in->second)
                add_entry(*folder, entry.name, entry.folder ? EntryType::folder : EntryType::file, entry.folder);
        else
            folder->error = ENOENT;
        return folder;
    }
    // Answers what a step asks, as the loop's worker does from the disk.
    TerminalStep answer(TerminalDialogState &state, TerminalStep step)
    {
        // Keeps answering while the dialog stays and asks for more, since a lookup's answer can
        // lead to a folder read, as the disk worker's answers do.
        while (step.outcome == TerminalOutcome::stay && step.read) {
            const FolderRead &asked = *step.read;
            FolderAnswer answer = answer_of(asked.path);
            shown = state.folder.path;
            // A lookup read is resolved by look_up, with this tree as its PathFacts. Any other
            // read gets the folder's entries.
            if (asked.lookup)
                answer.resolution = look_up(asked.path, *asked.lookup, *this);
            else
                answer.folder = read(asked.path);
            step = apply(state, folder_read(std::move(answer)));
        }
        return step;
    }
    std::string shown;

private:
    std::map<std::string, std::vector<Entry>> folders_;
};

// What Enter takes is asked of the disk in a step, the typed text and a
// listed entry alike, and the case rules hold in the answer: in a folder
// part, in another folder, beyond ASCII; two folders that match are none.
TEST(dialog, what_enter_takes_is_looked_up_in_a_step)
{
    // A root path that no real disk is expected to hold, so a model that reached the disk would
    // find nothing.
    const std::string root = "/made-here-on-no-disk";
    MadeTree made({{root, {{"sub", true}, {"wild", true}, {"caf\xc3\xa9.txt", false}, {"notes.txt", false}}},
                   {root + "/sub", {{"Name.txt", false}, {"deeper", true}}},
                   {root + "/sub/deeper", {}},
                   {root + "/wild", {{"Pair", true}, {"PAIR", true}}},
                   {root + "/wild/Pair", {{"inner.txt", false}}},
                   {root + "/wild/PAIR", {{"inner.txt", false}}}});
    struct Row {
        const char *name;
        std::vector<Event> events;
        TerminalOutcome outcome;
        std::string path;    // chosen, or the folder shown at the end, below root
        std::string message;
    };
    // With the ".txt" filter the root lists "..", sub, wild, then the two text files sorted, so
    // row 3 of a_listed_entry is the first of those files.
    const Row rows[] = {
        {"a_name_in_another_folder_in_other_cases", {typed("SUB/name"), enter}, TerminalOutcome::choose,
         "/sub/Name.txt", ""},
        {"a_name_beyond_ascii_in_the_folder_shown", {typed("CAF\xc3\x89.TXT"), enter}, TerminalOutcome::choose,
         "/caf\xc3\xa9.txt", ""},
        {"a_folder_two_levels_down_in_other_case", {typed("Sub/DEEPER/"), enter}, TerminalOutcome::stay,
         "/sub/deeper", ""},
        {"two_folders_that_match_are_none", {typed("wild/pair/inner.txt"), enter}, TerminalOutcome::stay, "",
         "Path does not exist"},
        {"a_missing_name", {typed("nothing"), enter}, TerminalOutcome::stay, "", "File does not exist"},
        {"a_listed_entry", {on_row(Action::double_click, 3)}, TerminalOutcome::choose, "/caf\xc3\xa9.txt", ""},
    };
    // Filter 1 lists only the .txt files among the root's files.
    Request request{two_pairs, 1, "Open", "", "txt", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST}; // *.txt shown
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TerminalDialogState state;
        // The start's own read is answered from the made tree too, so every listing comes from it.
        made.answer(state, start_terminal_dialog(state, request, {root, root, ""}));
        TerminalStep step;
        for (const Event &event : row.events) {
            step = apply(state, event);
            // Enter and a double-click both give a lookup read first, and no message appears until
            // its answer arrives.
            if (event.action == Action::enter || event.action == Action::double_click) {
                ASSERT_TRUE(step.read && step.read->lookup) << "Enter resolves nothing itself";
                EXPECT_EQ(state.message, "");
            }
            step = made.answer(state, step);
        }
        EXPECT_EQ(step.outcome, row.outcome);
        // The path column holds the chosen file for choose rows and the folder shown for the
        // others.
        if (row.outcome == TerminalOutcome::choose)
            EXPECT_EQ(step.path, root + row.path);
        else
            EXPECT_EQ(state.folder.path, root + row.path);
        EXPECT_EQ(state.message, row.message);
    }
}

} // namespace
