// What people reach for while browsing: jumping by typing, completing a
// name, reading the folder again, the list of types and help.
#include "terminal/browse/model.h"
#include "terminal/draw/frame.h"
#include "request/path.h"

#include "tests/dialog_steps.h"
#include "tests/rows.h"
#include "tests/tree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

using namespace comdlg;

namespace {


// Every dialog under test opens on folder with the given filter index and an 80 by 24 screen. The
// flags make Enter on a missing name end in a message rather than a path, as the rename test
// expects.
TerminalDialogState start(const std::string &folder, size_t filter = 0)
{
    Request request{two_pairs, filter, "Open", "", "txt", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST};
    TerminalDialogState state = started(request, {folder, tree::at("sub"), ""});
    applied(state, sized(80, 24));
    return state;
}

std::string marked(const TerminalDialogState &state)
{
    // "(none)" stands for no mark here and in the rows below, where it also means the name box is
    // empty.
    if (!state.list.marked)
        return "(none)";
    return std::string(row_at(state.folder, state.list.mark).entry.name);
}

// A folder for jumping: names sharing their starts.
std::string jump_folder()
{
    // Built once per run by the lambda and reused by every test that asks for it. Some names share
    // their starts and differ only in case.
    static const std::string folder = [] {
        std::string path = tree::scratch("jump");
        for (const char *name : {"apple.txt", "Apricot.txt", "banana.txt", "blueberry.txt", "Blackberry.txt", "cherry.txt",
                                 "REPORT-old.ext", "Report.ext", "report.txt", "summary-2025.txt", "summary-2026.txt"})
            std::ofstream(path + "/" + name) << "x\n";
        return path;
    }();
    return folder;
}

struct JumpRow {
    const char *name;
    // The second argument of typed is the time of the key in milliseconds. Only the gaps between
    // keys matter, and they are compared with jump_pause_ms, which is 1000.
    std::vector<Event> keys;
    std::string marked;
};

// In list order, apple, Apricot, banana, Blackberry, blueberry: a repeated letter steps to the
// next name with that start, wrapping round. Typing b then b leaves banana for Blackberry, and a
// three times goes apple, Apricot, apple.
const JumpRow jump_rows[] = {
    {"first_letter", {typed("b", 0)}, "banana.txt"},
    {"case_ignored", {typed("B", 0)}, "banana.txt"},
    {"letters_typed_together", {typed("b", 0), typed("l", 300), typed("u", 600)}, "blueberry.txt"},
    {"same_letter_again_goes_on", {typed("b", 0), typed("b", 200)}, "Blackberry.txt"},
    {"same_letter_cycles_round", {typed("a", 0), typed("a", 100), typed("a", 200)}, "apple.txt"},
    {"a_pause_starts_again", {typed("b", 0), typed("c", 2000)}, "cherry.txt"},
    {"no_pause_no_match_stays", {typed("c", 0), typed("x", 100)}, "cherry.txt"},
    {"nothing_starts_so", {typed("z", 0)}, "(none)"},
    {"dot_dot_is_never_one", {typed(".", 0)}, "(none)"},
};

class Jump : public testing::TestWithParam<JumpRow> {};

TEST_P(Jump, moves_the_mark_to_the_name_typed)
{
    TerminalDialogState state = start(jump_folder(), 1);
    // Jumping works in the list; typed letters in the name box would edit the box instead.
    applied(state, key(Action::previous_part)); // the list
    for (const Event &event : GetParam().keys)
        applied(state, event);
    EXPECT_EQ(marked(state), GetParam().marked);
    // The box follows the mark, and is empty when nothing is marked.
    EXPECT_EQ(state.name.text, GetParam().marked == "(none)" ? "" : GetParam().marked) << "the box shows the mark";
}

INSTANTIATE_TEST_SUITE_P(browsing, Jump, testing::ValuesIn(jump_rows), row_name<JumpRow>);

// Folders come first: searching on from the mark would find a file below
// it before the folder above it.
TEST(browsing, a_new_jump_searches_from_the_top)
{
    std::string folder = tree::scratch("jump_top");
    std::filesystem::create_directory(folder + "/-dir");
    for (const char *name : {" lead.ext", "-x.ext"})
        std::ofstream(folder + "/" + name) << "x\n";
    TerminalDialogState state = start(folder, 0);
    applied(state, key(Action::previous_part));
    applied(state, typed(" ", 0));
    ASSERT_EQ(marked(state), " lead.ext");
    // 2000 ms after the space is a new jump. The search starts from the top, where the folder -dir
    // is listed above the files.
    applied(state, typed("-", 2000));
    EXPECT_EQ(marked(state), "-dir");
    // Only 100 ms later, the same letter moves on to the next name that starts with it.
    applied(state, typed("-", 2100));
    EXPECT_EQ(marked(state), "-x.ext");
}

struct CompleteRow {
    const char *name;
    std::string typed;
    std::string completed;
    // Only when this is non-empty is the whole listing compared with it.
    std::vector<std::string> listed; // the candidates the list shows; empty: the list as it was
    std::string shown = "";          // the folder shown then; empty: the jump folder
    // Defaults to 9, the count of .txt names in the jump folder.
    size_t after_edit = 9;           // the list's length once editing ends the candidates
};

// A single match completes in full, a folder gets a trailing slash, and several matches complete
// only to what they share and list themselves as the candidates.
const CompleteRow complete_rows[] = {
    {"one_file", "ch", "cherry.txt", {}},
    {"several_to_their_common_start", "b", "b", {"banana.txt", "Blackberry.txt", "blueberry.txt"}},
    {"common_start_case_ignored", "ap", "ap", {"apple.txt", "Apricot.txt"}},
    {"longer_common_start", "bl", "bl", {"Blackberry.txt", "blueberry.txt"}},
    {"a_folder_gets_its_slash", "@sub/de", "@sub/deeper/", {}},
    {"in_another_folder", "@sub/i", "@sub/inner.txt", {}},
    {"nothing_matches", "zz", "zz", {}},
    // As the names write what they share when they all write it alike, else as typed.
    {"one_file_takes_its_case", "CH", "cherry.txt", {}},
    {"names_written_unlike_keep_the_typed_text", "BL", "BL", {"Blackberry.txt", "blueberry.txt"}},
    {"a_folder_takes_its_case", "@SU", "@sub/", {}},
    {"no_mix_of_the_names_spellings", "rep", "rep", {"REPORT-old.ext", "Report.ext", "report.txt"}},
    {"what_the_names_write_alike", "SUM", "summary-202", {"summary-2025.txt", "summary-2026.txt"}},
    // Several candidates in another folder: that folder lists them.
    {"candidates_in_another_folder", "@wild/TW", "TW", {"Twin.txt", "twin.txt"}, "@wild", 7},
    {"a_folder_typed_alone_is_shown", "@sub/", "", {}, "@sub"},
};

class Complete : public testing::TestWithParam<CompleteRow> {};

TEST_P(Complete, completes_as_far_as_the_names_agree)
{
    const CompleteRow &row = GetParam();
    // A leading '@' stands for the scratch tree's root, so "@sub/de" becomes root + "/sub/de".
    auto rooted = [](const std::string &text) { return text[0] == '@' ? tree::root() + "/" + text.substr(1) : text; };
    TerminalDialogState state = start(jump_folder(), 1);
    applied(state, typed(rooted(row.typed)));
    applied(state, key(Action::complete));
    EXPECT_EQ(state.name.text, rooted(row.completed));
    // Completion always leaves the cursor at the end of the box.
    EXPECT_EQ(state.name.cursor, state.name.text.size());
    EXPECT_EQ(state.folder.path, row.shown.empty() ? jump_folder() : rooted(row.shown));
    std::vector<std::string> listed;
    // The loop condition skips the comparison for rows whose candidates are not checked; listed
    // then stays empty and equals them.
    for (size_t i = 0; i < state.folder.listing.size() && !row.listed.empty(); ++i)
        listed.emplace_back(state.folder.listing[i].name);
    EXPECT_EQ(listed, row.listed);
    if (!row.listed.empty()) {
        // Any edit drops the candidate list and brings the folder's full listing back.
        applied(state, key(Action::backspace)); // editing ends the candidates
        EXPECT_EQ(state.folder.listing.size(), row.after_edit);
    }
}

INSTANTIATE_TEST_SUITE_P(browsing, Complete, testing::ValuesIn(complete_rows), row_name<CompleteRow>);

TEST(browsing, refresh_keeps_the_mark_and_the_typed_text)
{
    std::string folder = tree::scratch("refresh");
    for (const char *name : {"a.txt", "c.txt", "d.txt"})
        std::ofstream(folder + "/" + name) << "x\n";
    TerminalDialogState state = start(folder, 1);
    applied(state, key(Action::down));
    applied(state, key(Action::down));
    // After the refresh the list is a, b, c, so c.txt moves from index 1 to index 2. The mark
    // follows the name, not the position.
    applied(state, key(Action::down)); // c.txt
    applied(state, typed("x")); // replaces the marked name
    std::ofstream(folder + "/b.txt") << "x\n";
    std::remove((folder + "/d.txt").c_str());
    applied(state, key(Action::refresh));
    EXPECT_EQ(names(state), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(marked(state), "c.txt");
    EXPECT_EQ(state.name.text, "x");
    // The typed text survives the reread and is still counted as edited.
    EXPECT_TRUE(state.name.edited);
}

// The marked file renamed on disk, seen by F5 or told by the watch.
TEST(browsing, when_the_marked_file_goes_nothing_is_marked_and_the_box_keeps_its_name)
{
    // Run twice, once for a key and once for a watch report that names both the old and the new
    // name.
    for (const Event &seen : {key(Action::refresh), changed_on_disk({"b.txt", "0.txt"})}) {
        std::string folder = tree::scratch("losing");
        for (const char *name : {"a.txt", "b.txt"})
            std::ofstream(folder + "/" + name) << "x\n";
        TerminalDialogState state = start(folder, 1);
        state.focus = Focus::list;
        applied(state, key(Action::last)); // b.txt
        // 0.txt sorts before a.txt, so the new name also lands at another position.
        std::rename((folder + "/b.txt").c_str(), (folder + "/0.txt").c_str());
        applied(state, seen);
        EXPECT_EQ(names(state), (std::vector<std::string>{"0.txt", "a.txt"}));
        EXPECT_EQ(marked(state), "(none)");
        EXPECT_EQ(state.name.text, "b.txt");
        applied(state, key(Action::enter));
        // The box still holds the lost name, and the must-exist flag turns Enter into this
        // message.
        EXPECT_EQ(state.message, "File does not exist");
        std::filesystem::remove_all(folder);
    }
}

TEST(browsing, a_change_on_disk_is_read_and_nothing_else_is)
{
    std::string folder = tree::scratch("watched");
    std::ofstream(folder + "/a.txt") << "x\n";
    TerminalDialogState state = start(folder, 1);
    // A width of 120 is at least details_width, so sizes are shown and each row on screen has its
    // details looked up.
    applied(state, sized(120, 24));
    std::shared_ptr<const Folder> read = state.folder.listing.folder;
    // A stale value, so the check below can tell whether the size was looked at again.
    state.folder.details[state.folder.listing.listed[0]].size = 999; // a size that is no longer so
    applied(state, key(Action::folder_changed));
    EXPECT_EQ(state.folder.listing.folder, read) << "unchanged: not read again";
    // "x\n" is 2 bytes. The size was looked at again even though the listing was not reread.
    EXPECT_EQ(state.folder.details[state.folder.listing.listed[0]].size, 2) << "a file's size changes no folder's time";
    std::ofstream(folder + "/b.txt") << "x\n";
    // Two seconds past the read time, so the folder's time surely moves even on a file system with
    // coarse timestamps.
    timespec later[2] = {{read->modified.tv_sec + 2, 0}, {read->modified.tv_sec + 2, 0}};
    utimensat(AT_FDCWD, folder.c_str(), later, 0);
    applied(state, key(Action::folder_changed));
    EXPECT_EQ(state.folder.listing.size(), 2u);
}

TEST(browsing, changes_a_watch_tells_move_neither_the_mark_nor_the_typed_text)
{
    std::string folder = tree::scratch("told");
    for (const char *name : {"a.txt", "c.txt", "d.txt"})
        std::ofstream(folder + "/" + name) << "x\n";
    TerminalDialogState state = start(folder, 1);
    applied(state, sized(120, 24)); // details: each row on screen is looked at once
    applied(state, key(Action::last)); // d.txt
    applied(state, typed("x")); // replaces the marked name
    state.help.open = true;
    // d.txt sits at index 2 both before (a, c, d) and after (b, c, d), so listed[2] names it
    // throughout.
    uint32_t d_item = state.folder.listing.listed[2];
    state.folder.details[d_item].size = 12345; // as if d.txt had been looked at with that size
    std::ofstream(folder + "/b.txt") << "x\n";
    std::remove((folder + "/a.txt").c_str());
    applied(state, changed_on_disk({"b.txt", "a.txt"}));
    EXPECT_EQ(names(state), (std::vector<std::string>{"b.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(marked(state), "d.txt");
    EXPECT_EQ(state.name.text, "x");
    EXPECT_TRUE(state.help.open) << "a change on disk is no key";
    // Only the names the watch reported are looked at again, so d.txt keeps its fake size.
    EXPECT_EQ(state.folder.details[state.folder.listing.listed[2]].size, 12345) << "what did not change is not looked at again";
}

// A new entry that neither a watch nor the folder's time tells, as in /proc:
// F5 still shows it, under a watch that saw nothing and after a look at the
// folder's time that saw nothing either.
TEST(browsing, refresh_reads_the_folder_even_when_nothing_told_a_change)
{
    for (bool watched : {true, false}) {
        std::string folder = tree::scratch(watched ? "watched_refresh" : "unwatched_refresh");
        std::ofstream(folder + "/a.txt") << "x\n";
        TerminalDialogState state = start(folder, 1);
        applied(state, sized(120, 24));
        std::shared_ptr<const Folder> read = state.folder.listing.folder;
        state.folder.details[state.folder.listing.listed[0]].size = 999; // a size that is no longer so
        std::ofstream(folder + "/b.txt") << "x\n";
        // Puts the folder's times back to what was read, so the new b.txt leaves no trace in its
        // time.
        timespec before[2] = {read->modified, read->modified};
        utimensat(AT_FDCWD, folder.c_str(), before, 0);
        if (!watched) {
            applied(state, key(Action::folder_changed)); // the look at the time
            ASSERT_EQ(names(state), (std::vector<std::string>{"a.txt"})) << "the time did not move";
            // The look at the time refreshed the sizes too, so the stale value is set again for
            // the check after F5.
            state.folder.details[state.folder.listing.listed[0]].size = 999;
        }
        applied(state, key(Action::refresh));
        EXPECT_EQ(names(state), (std::vector<std::string>{"a.txt", "b.txt"})) << watched;
        // F5 looks every size up again, whatever the time or the watch said.
        EXPECT_EQ(state.folder.details[state.folder.listing.listed[0]].size, 2) << "sizes are looked at again";
    }
}

// Seen by a look at the folder's time, by the watch, and by F5.
TEST(browsing, a_folder_gone_while_shown_shows_no_rows_and_up_lands_on_a_usable_list)
{
    // Three ways of noticing the loss: a look at the folder's time, a watch report, and F5.
    for (const Event &seen : {key(Action::folder_changed), changed_on_disk({"a.txt"}), key(Action::refresh)}) {
        std::string parent = tree::scratch("going");
        std::string folder = parent + "/shown";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/a.txt") << "x\n";
        std::ofstream(parent + "/other.txt") << "x\n";
        TerminalDialogState state = start(folder, 1);
        state.focus = Focus::list;
        // The first row is "..", so the box holds "../".
        applied(state, key(Action::first)); // the box holds "../"
        std::filesystem::remove_all(folder);
        applied(state, seen);
        EXPECT_EQ(state.message, "Cannot read " + folder + ": No such file or directory");
        // Only ".." is left, so the user can still go up.
        EXPECT_EQ(row_count(state.folder), 1u) << "only ..";
        EXPECT_EQ(marked(state), "..");
        applied(state, key(Action::enter)); // closes the message
        applied(state, key(Action::parent));
        EXPECT_EQ(state.folder.path, parent);
        // other.txt is the parent's only entry now, so it is marked and shown in the box.
        EXPECT_EQ(marked(state), "other.txt");
        EXPECT_EQ(state.name.text, "other.txt");
        EXPECT_EQ(applied(state, key(Action::enter)).path, parent + "/other.txt");
        std::filesystem::remove_all(parent);
    }
}

// Root reads every folder whatever its mode, so the check runs as nobody.
TEST(browsing, a_folder_made_unreadable_while_shown_leaves_a_message_and_the_list)
{
    std::string folder = tree::scratch("closing");
    std::ofstream(folder + "/a.txt") << "x\n";
    if (geteuid() == 0) {
        // As root the mode would not stop the read. The folder is handed to 65534, so that the
        // lambda run by tree::as_nobody may change its mode.
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0) << "nobody's, so that nobody may change its mode";
    }
    EXPECT_TRUE(tree::as_nobody([&] {
        TerminalDialogState state = start(folder, 1);
        std::filesystem::permissions(folder, std::filesystem::perms::none);
        applied(state, key(Action::refresh));
        // The list still holds a.txt after the failed read; only the message is new.
        return state.message == "Cannot read " + folder + ": Permission denied" && state.folder.listing.size() == 1;
    }));
    // Gives the folder back its owner's access once the check is done.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

TEST(browsing, the_types_box_opens_a_list_to_choose_from)
{
    TerminalDialogState state = start(tree::root());
    applied(state, pressed(Focus::types));
    EXPECT_TRUE(state.types.open);
    applied(state, key(Action::down));
    // Down moves only the open list's own mark; the filter in force changes on Enter.
    EXPECT_EQ(state.types.offered.pair, 0u) << "the list's mark moves, the filter waits for Enter";
    applied(state, key(Action::enter));
    EXPECT_FALSE(state.types.open);
    EXPECT_EQ(state.types.offered.pair, 1u);
    applied(state, key(Action::open_types));
    applied(state, on_row(Action::choose_type, 0));
    EXPECT_EQ(state.types.offered.pair, 0u);
    EXPECT_FALSE(state.types.open) << "a type chosen closes the list";
    applied(state, key(Action::open_types));
    // Escape closes the types list and does not cancel the dialog.
    EXPECT_EQ(applied(state, key(Action::escape)).outcome, TerminalOutcome::stay) << "Esc closes the list first";
    EXPECT_FALSE(state.types.open);
    applied(state, key(Action::down)); // closed: Down changes the type in place
    EXPECT_EQ(state.types.offered.pair, 1u);
}

// A typed pattern is the type in force: the list offers it first and its
// keys move from there.
TEST(browsing, the_list_of_types_starts_on_a_typed_pattern)
{
    TerminalDialogState state = start(tree::root());
    applied(state, typed("*.c"));
    applied(state, key(Action::enter));
    applied(state, pressed(Focus::types));
    ASSERT_TRUE(state.types.open);
    EXPECT_EQ(state.types.mark, 0u);
    // Typed and confirmed, "*.c" becomes the filter in force and is offered at index 0, above the
    // pairs.
    EXPECT_EQ(offered_filter(state.types.offered, state.types.mark).description, "*.c");
    applied(state, key(Action::up));
    EXPECT_EQ(state.types.mark, 0u) << "nothing above the typed pattern";
    applied(state, key(Action::enter));
    EXPECT_EQ(filter_in_force(state.types.offered)->description, "*.c") << "the typed pattern taken again stays";
    applied(state, key(Action::open_types));
    applied(state, key(Action::down));
    // From the pattern at 0, two steps down reach index 2, which is the second pair, pairs[1].
    applied(state, key(Action::down));
    applied(state, key(Action::enter));
    EXPECT_EQ(filter_in_force(state.types.offered), &state.types.offered.pairs[1]);
    // Once a pair is chosen the typed pattern is no longer offered, leaving only the two pairs.
    EXPECT_EQ(offered_count(state.types.offered), 2u) << "the pattern gave way to a pair";
}

TEST(browsing, help_closes_on_any_key_but_those_that_scroll_it)
{
    TerminalDialogState state = start(tree::root());
    applied(state, key(Action::help));
    EXPECT_TRUE(state.help.open);
    EXPECT_EQ(applied(state, key(Action::escape)).outcome, TerminalOutcome::stay);
    EXPECT_FALSE(state.help.open);
    applied(state, key(Action::help));
    applied(state, typed("x"));
    EXPECT_FALSE(state.help.open);
    // The key that closes help is used up and not passed on, so no "x" reaches the name box.
    EXPECT_EQ(state.name.text, "") << "the key that closes help does nothing else";
    applied(state, key(Action::help));
    applied(state, key(Action::page_down));
    // At 80 by 24 the whole panel fits on screen, so Page Down counts as a key that closes help.
    EXPECT_FALSE(state.help.open) << "the whole panel fits: nothing to scroll";
    applied(state, sized(40, 12));
    applied(state, key(Action::help));
    applied(state, key(Action::page_down));
    EXPECT_TRUE(state.help.open) << "a panel taller than the screen scrolls";
    applied(state, key(Action::end));
    // At 12 rows help shows 11 lines, so End puts the top 11 lines from the end; for a 30-line
    // text that is 19.
    EXPECT_EQ(state.help.top, help_text(40).size() - 11) << "End shows the last 11 of the lines drawn at 40x12";
}

} // namespace
