#include "terminal/draw/frame.h"
#include "request/text.h"

#include "tests/dialog_steps.h"
#include "tests/golden_frames.h"
#include "tests/rows.h"

#include <cstdlib>
#include <ctime>
#include <functional>

using namespace comdlg;

namespace {

struct Named {
    std::string name;
    bool folder;
    EntryType type = folder ? EntryType::folder : EntryType::file;
};

const std::vector<Named> small_tree = {
    {"reports", true}, {"budget.ext", false}, {"odd\x1b[2Jname.ext", false}, {"plan.ext", false}};
const std::string nihon = "\xe6\x97\xa5\xe6\x9c\xac"; // two wide characters
const std::string e_acute = "e\xcc\x81";                 // e and a combining acute accent
const std::vector<Named> wide_tree = {
    {nihon + "\xe8\xaa\x9e", true}, {"caf" + e_acute + ".ext", false}, {nihon + nihon + nihon + ".ext", false}};
const std::vector<Named> typed_tree = {
    {"reports", true}, {"latest", true, EntryType::link}, {"budget.ext", false}, {"plan.ext", false},
    {"notes.ext", false, EntryType::link}, {"pipe.ext", false, EntryType::fifo}, {"socket.ext", false, EntryType::socket},
    {"tty.ext", false, EntryType::device}};
const std::string long_typed = "a-very-long-name-typed-into-the-box-to-see-it-scroll.txt";

TerminalDialogState hand_made(int width, int height, const std::vector<Named> &entries)
{
    auto folder = std::make_shared<Folder>();
    for (const Named &entry : entries)
        add_entry(*folder, entry.name, entry.type, entry.folder);
    TerminalDialogState state;
    state.folder.path = "/home/ann/data";
    state.types.offered.pairs = two_pairs;
    state.folder.listing = list_folder(folder, {});
    state.screen = screen_of(width, height);
    return state;
}

// The frame as a person sees it: each row without its trailing blanks, with
// the part in reverse video between '«' and '»'.
std::vector<std::string> picture(const Frame &frame)
{
    std::vector<std::string> rows;
    for (const FrameLine &line : frame.lines) {
        std::string row = line.text;
        if (line.reverse_to > line.reverse_from) {
            row.insert(line.reverse_to, "\xc2\xbb");
            row.insert(line.reverse_from, "\xc2\xab");
        }
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    return rows;
}

// Rows as the table below spells them, to paste when a frame changes on purpose.
std::string as_literals(const std::vector<std::string> &rows)
{
    std::string text;
    for (const std::string &row : rows) {
        text += "      \"";
        for (char c : row)
            text += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
        text += "\",\n";
    }
    return text;
}

// Details of the entries of typed_tree, in UTC.
void add_details(TerminalDialogState &state)
{
    setenv("TZ", "UTC", 1);
    tzset();
    const long long sizes[] = {4096, 4096, 1536, 5 * 1024 * 1024 + 1, 0, 0, 0, 0};
    for (uint32_t item = 0; item < state.folder.listing.folder->items.size(); ++item)
        state.folder.details[item] = {true, sizes[item], 1781600000 + 86400 * static_cast<time_t>(item)};
}

// The small tree at 60x14 as it first shows, with the rows given changed:
// a row of the table below says where its frame differs, and the frame is
// compared whole.
std::vector<std::string> small_tree_60x14(std::initializer_list<std::pair<size_t, std::string>> changed = {})
{
    std::vector<std::string> rows = {
        "                           « Open »",
        "Look in: /home/ann/data",
        "------------------------------------------------------------",
        "  ..",
        "  reports/",
        "  budget.ext",
        "  odd\\x1B[2Jname.ext",
        "  plan.ext",
        "",
        "-- 4 of 4 shown, EXT Files (*.ext) -------------------------",
        "File name:     [                                          ]",
        "Files of type: [EXT Files (*.ext)                        v]",
        "               [ Open ]  [ Cancel ]",
        "Bksp:up ^T:complete ^D:dots F1:keys",
    };
    for (const auto &[row, text] : changed)
        rows.at(row) = text;
    return rows;
}

struct FrameRow {
    const char *name;
    std::function<TerminalDialogState()> state;
    std::vector<std::string> rows;
    int cursor_row, cursor_column; // -1: no cursor
};

const FrameRow frame_rows[] = {
    {"a_small_tree",
     [] {
         return hand_made(60, 14, small_tree);
     },
     small_tree_60x14(),
     10, 16},
    {"the_mark_in_the_focused_list",
     [] {
         TerminalDialogState state = hand_made(60, 14, small_tree);
         state.focus = Focus::list;
         state.list.marked = true;
         state.list.mark = 1;
         state.name.text = "budget.ext";
         state.name.cursor = state.name.text.size();
         return state;
     },
     small_tree_60x14({
         {4, "«> reports/                                                  »"},
         {10, "File name:     [budget.ext                                ]"},
         {13, "Up/Down:move Bksp:up ^D:dots F1:keys"},
     }),
     -1, -1},
    // Shift-Tab from an empty box: the list has the focus and nothing is marked.
    {"the_focused_list_with_nothing_marked",
     [] {
         TerminalDialogState state = hand_made(60, 14, small_tree);
         state.focus = Focus::list;
         return state;
     },
     small_tree_60x14({{13, "Up/Down:move Bksp:up ^D:dots F1:keys"}}),
     3, 0},
    // The wheel scrolled the mark off the screen.
    {"the_focused_list_with_its_mark_scrolled_away",
     [] {
         TerminalDialogState state = hand_made(40, 12, small_tree);
         state.focus = Focus::list;
         state.list.marked = true;
         state.list.mark = 0;
         state.list.top = 1;
         state.name.text = "../";
         state.name.cursor = state.name.text.size();
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/data",
      "----------------------------------------",
      "  reports/",
      "  budget.ext",
      "  odd\\x1B[2Jname.ext",
      "  plan.ext",
      "-- 4 of 4 shown, EXT Files (*.ext) -----",
      "File name:     [../                   ]",
      "Files of type: [EXT Files (*.ext)    v]",
      "               [ Open ]  [ Cancel ]",
      "Up/Down:move Bksp:up ^D:dots F1:keys",
     },
     3, 0},
    {"the_name_the_mark_put_in_the_box_is_selected",
     [] {
         TerminalDialogState state = hand_made(60, 14, small_tree);
         state.list.marked = true;
         state.list.mark = 1;
         state.name.text = "reports/";
         state.name.cursor = state.name.text.size();
         state.name.selected = true;
         return state;
     },
     small_tree_60x14({
         {4, "> reports/"},
         {10, "File name:     [«reports/»                                  ]"},
         {13, "Bksp:erase ^T:complete ^D:dots F1:keys"},
     }),
     10, 24},
    {"cancel_has_the_focus",
     [] {
         TerminalDialogState state = hand_made(60, 14, small_tree);
         state.name.text = "budget.ext";
         state.name.cursor = state.name.text.size();
         state.focus = Focus::cancel;
         return state;
     },
     small_tree_60x14({
         {10, "File name:     [budget.ext                                ]"},
         {12, "               [ Open ]  «[ Cancel ]»"},
         {13, "Tab: next part  Enter: cancel  F1: keys"},
     }),
     -1, -1},
    {"a_long_typed_name_scrolls_to_the_cursor",
     [] {
         TerminalDialogState state = hand_made(40, 12, small_tree);
         state.name.text = long_typed;
         state.name.cursor = state.name.text.size();
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/data",
      "----------------------------------------",
      "  ..",
      "  reports/",
      "  budget.ext",
      "  odd\\x1B[2Jname.ext",
      "-- 4 of 4 shown, EXT Files (*.ext) -----",
      "File name:     [<to-see-it-scroll.txt ]",
      "Files of type: [EXT Files (*.ext)    v]",
      "               [ Open ]  [ Cancel ]",
      "Bksp:erase ^T:complete ^D:dots F1:keys",
     },
     8, 37},
    {"a_long_typed_name_with_the_cursor_near_its_start",
     [] {
         TerminalDialogState state = hand_made(40, 12, small_tree);
         state.name.text = long_typed;
         state.name.cursor = 3;
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/data",
      "----------------------------------------",
      "  ..",
      "  reports/",
      "  budget.ext",
      "  odd\\x1B[2Jname.ext",
      "-- 4 of 4 shown, EXT Files (*.ext) -----",
      "File name:     [a-very-long-name-type>]",
      "Files of type: [EXT Files (*.ext)    v]",
      "               [ Open ]  [ Cancel ]",
      "Bksp:erase ^T:complete ^D:dots F1:keys",
     },
     8, 19},
    {"a_long_typed_name_hidden_at_both_edges",
     [] {
         TerminalDialogState state = hand_made(40, 12, small_tree);
         state.name.text = long_typed;
         state.name.cursor = 30;
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/data",
      "----------------------------------------",
      "  ..",
      "  reports/",
      "  budget.ext",
      "  odd\\x1B[2Jname.ext",
      "-- 4 of 4 shown, EXT Files (*.ext) -----",
      "File name:     [<-name-typed-into-the>]",
      "Files of type: [EXT Files (*.ext)    v]",
      "               [ Open ]  [ Cancel ]",
      "Bksp:erase ^T:complete ^D:dots F1:keys",
     },
     8, 36},
    {"a_long_wide_name_scrolled",
     [] {
         TerminalDialogState state = hand_made(40, 12, wide_tree);
         for (int i = 0; i < 8; ++i)
             state.name.text += nihon;
         state.name.cursor = state.name.text.size();
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/data",
      "----------------------------------------",
      "  ..",
      "  日本語/",
      "  cafe\xcc\x81.ext",
      "  日本日本日本.ext",
      "-- 3 of 3 shown, EXT Files (*.ext) -----",
      "File name:     [<日本日本日本日本日本 ]",
      "Files of type: [EXT Files (*.ext)    v]",
      "               [ Open ]  [ Cancel ]",
      "Bksp:erase ^T:complete ^D:dots F1:keys",
     },
     8, 37},
    {"wide_and_combining_characters",
     [] {
         TerminalDialogState state = hand_made(50, 12, wide_tree);
         state.name.text = nihon + "x" + e_acute;
         state.name.cursor = state.name.text.size();
         return state;
     },
     {
      "                      « Open »",
      "Look in: /home/ann/data",
      "--------------------------------------------------",
      "  ..",
      "  日本語/",
      "  café.ext",
      "  日本日本日本.ext",
      "-- 3 of 3 shown, EXT Files (*.ext) ---------------",
      "File name:     [日本xé                          ]",
      "Files of type: [EXT Files (*.ext)              v]",
      "               [ Open ]  [ Cancel ]",
      "Bksp:erase ^T:complete ^D:dots F1:keys",
     },
     8, 22},
    // A message that does not fit wraps above the bottom row; none is cut inside.
    {"a_message_wraps_onto_more_rows",
     [] {
         TerminalDialogState state = hand_made(40, 12, small_tree);
         state.folder.path = "/home/ann/projects/2026/quarterly-reports/final";
         state.message = "Cannot open " + state.folder.path + "/locked: Permission denied";
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/proj...-reports/final",
      "----------------------------------------",
      "  ..",
      "  reports/",
      "  budget.ext",
      "  odd\\x1B[2Jname.ext",
      "-- 4 of 4 shown, EXT Files (*.ext) -----",
      "File name:     [                      ]",
      "« Cannot open /home/ann/projects/2026/qu »",
      "« arterly-reports/final/locked:          »",
      "« Permission denied  (Enter)             »",
     },
     -1, -1},
    {"the_message_of_a_deleted_current_folder_at_40_columns",
     [] {
         TerminalDialogState state = hand_made(40, 12, small_tree);
         state.message = "Cannot open the current folder: No such file or directory; showing /";
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/data",
      "----------------------------------------",
      "  ..",
      "  reports/",
      "  budget.ext",
      "  odd\\x1B[2Jname.ext",
      "-- 4 of 4 shown, EXT Files (*.ext) -----",
      "File name:     [                      ]",
      "« Cannot open the current folder: No »",
      "« such file or directory; showing /  »",
      "« (Enter)                            »",
     },
     -1, -1},
    {"a_message_that_fits_takes_the_bottom_row",
     [] {
         TerminalDialogState state = hand_made(60, 14, small_tree);
         state.message = "File does not exist";
         return state;
     },
     small_tree_60x14({{13, "« File does not exist  (Enter) »"}}),
     -1, -1},
    {"a_message_longer_than_the_screen_is_cut_at_its_end",
     [] {
         TerminalDialogState state = hand_made(40, 12, small_tree);
         state.message = "Cannot open /" + std::string(400, 'x') + ": Permission denied";
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/data",
      "----------------------------------------",
      "« Cannot open /xxxxxxxxxxxxxxxxxxxxxxxxx »",
      "« xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx »",
      "« xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx »",
      "« xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx »",
      "« xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx »",
      "« xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx »",
      "« xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx »",
      "« xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx »",
      "« xxxxxxxxxxxxxxxxxxxxxxxxxx...  (Enter) »",
     },
     -1, -1},
    {"too_small",
     [] {
         return hand_made(30, 10, small_tree);
     },
     {
      "Terminal too small for the",
      "dialog (needs 40x12). Esc",
      "cancels.",
     },
     -1, -1},
    {"too_small_wraps_at_12_columns",
     [] { return hand_made(12, 7, small_tree); },
     {"Terminal too", "small for", "the dialog", "(needs", "40x12). Esc", "cancels."},
     -1, -1},
    {"too_small_breaks_a_long_word_and_keeps_to_the_height",
     [] { return hand_made(5, 3, small_tree); },
     {"Termi", "nal", "too"},
     -1, -1},
    {"an_ascii_screen",
     [] {
         TerminalDialogState state = hand_made(50, 12, wide_tree);
         state.screen.utf8 = false;
         return state;
     },
     {
      "                      « Open »",
      "Look in: /home/ann/data",
      "--------------------------------------------------",
      "  ..",
      "  \\u65E5\\u672C\\u8A9E/",
      "  cafe\\u0301.ext",
      "  \\u65E5\\u672C\\u65E5\\u672C\\u65E5\\u672C.ext",
      "-- 3 of 3 shown, EXT Files (*.ext) ---------------",
      "File name:     [                                ]",
      "Files of type: [EXT Files (*.ext)              v]",
      "               [ Open ]  [ Cancel ]",
      "Bksp:up ^T:complete ^D:dots F1:keys",
     },
     8, 16},
    {"long_names_that_differ_at_the_end",
     [] {
         TerminalDialogState state = hand_made(40, 12, {{std::string(50, 'r') + "-draft.txt", false},
                                                 {std::string(50, 'r') + "-final.txt", false}});
         state.focus = Focus::types;
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/data",
      "----------------------------------------",
      "  ..",
      "  rrrrrrrrrrrrrrrrr...rrrrrrrr-draft.txt",
      "  rrrrrrrrrrrrrrrrr...rrrrrrrr-final.txt",
      "",
      "-- 2 of 2 shown, EXT Files (*.ext) -----",
      "File name:     [                      ]",
      "Files of type: «[EXT Files (*.ext)    v]»",
      "               [ Open ]  [ Cancel ]",
      "Up/Down:type Enter:list F1:keys",
     },
     -1, -1},
    {"details_and_marks_at_100_columns",
     [] {
         TerminalDialogState state = hand_made(100, 17, typed_tree);
         add_details(state);
         return state;
     },
     {
      "                                               « Open »",
      "Look in: /home/ann/data",
      "----------------------------------------------------------------------------------------------------",
      "  ..",
      "  latest@/                                                                          2026-06-17 08:53",
      "  reports/                                                                          2026-06-16 08:53",
      "  budget.ext                                                                  1.5K  2026-06-18 08:53",
      "  notes.ext@                                                                     0  2026-06-20 08:53",
      "  pipe.ext|                                                                      0  2026-06-21 08:53",
      "  plan.ext                                                                    5.1M  2026-06-19 08:53",
      "  socket.ext=                                                                    0  2026-06-22 08:53",
      "  tty.ext#                                                                       0  2026-06-23 08:53",
      "-- 8 of 8 shown, EXT Files (*.ext) -----------------------------------------------------------------",
      "File name:     [                                                                                  ]",
      "Files of type: [EXT Files (*.ext)                                                                v]",
      "               [ Open ]  [ Cancel ]",
      "Enter: open  Bksp: up  ^T: complete  ^D: dot-files  F1: keys  Esc: cancel",
     },
     13, 16},
    {"marks_without_details",
     [] { return hand_made(60, 17, typed_tree); },
     {
      "                           « Open »",
      "Look in: /home/ann/data",
      "------------------------------------------------------------",
      "  ..",
      "  latest@/",
      "  reports/",
      "  budget.ext",
      "  notes.ext@",
      "  pipe.ext|",
      "  plan.ext",
      "  socket.ext=",
      "  tty.ext#",
      "-- 8 of 8 shown, EXT Files (*.ext) -------------------------",
      "File name:     [                                          ]",
      "Files of type: [EXT Files (*.ext)                        v]",
      "               [ Open ]  [ Cancel ]",
      "Bksp:up ^T:complete ^D:dots F1:keys",
     },
     13, 16},
    {"the_list_of_types_open",
     [] {
         TerminalDialogState state = hand_made(60, 14, small_tree);
         state.focus = Focus::types;
         state.types.open = true;
         state.types.mark = 1;
         return state;
     },
     small_tree_60x14({
         {9, "               [EXT Files (*.ext)                         ]"},
         {10, "               «[Text Files (*.txt)                        ]»"},
         {11, "Files of type: «[EXT Files (*.ext)                        v]»"},
         {13, "Up/Down: move  Enter: take this type  Esc: close the list"},
     }),
     -1, -1},
    {"the_list_of_types_after_a_typed_pattern",
     [] {
         TerminalDialogState state = hand_made(60, 14, small_tree);
         state.types.offered.typed = Filter{"*.log", {"*.log"}};
         state.focus = Focus::types;
         state.types.open = true;
         state.types.mark = 0;
         return state;
     },
     {
      "                           « Open »",
      "Look in: /home/ann/data",
      "------------------------------------------------------------",
      "  ..",
      "  reports/",
      "  budget.ext",
      "  odd\\x1B[2Jname.ext",
      "  plan.ext",
      "               «[*.log                                     ]»",
      "               [EXT Files (*.ext)                         ]",
      "               [Text Files (*.txt)                        ]",
      "Files of type: «[*.log                                    v]»",
      "               [ Open ]  [ Cancel ]",
      "Up/Down: move  Enter: take this type  Esc: close the list",
     },
     -1, -1},
    {"candidates_of_a_completion",
     [] {
         TerminalDialogState state = hand_made(60, 14, small_tree);
         state.folder.completing = "p";
         state.name.text = "p";
         state.name.cursor = 1;
         state.folder.listing = list_folder(state.folder.listing.folder, {nullptr, false, "p"});
         return state;
     },
     {
      "                           « Open »",
      "Look in: /home/ann/data",
      "------------------------------------------------------------",
      "  ..",
      "  plan.ext",
      "",
      "",
      "",
      "",
      "-- 1 of 4 shown, names starting with p ---------------------",
      "File name:     [p                                         ]",
      "Files of type: [EXT Files (*.ext)                        v]",
      "               [ Open ]  [ Cancel ]",
      "Bksp:erase ^T:complete ^D:dots F1:keys",
     },
     10, 17},
    // At 40 columns the foot leaves out "shown" rather than cut the start typed.
    {"candidates_of_a_completion_at_40_columns",
     [] {
         TerminalDialogState state = hand_made(40, 12, small_tree);
         state.folder.completing = "plan";
         state.name.text = "plan";
         state.name.cursor = 4;
         state.folder.listing = list_folder(state.folder.listing.folder, {nullptr, false, "plan"});
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/data",
      "----------------------------------------",
      "  ..",
      "  plan.ext",
      "",
      "",
      "-- 1 of 4, names starting with plan ----",
      "File name:     [plan                  ]",
      "Files of type: [EXT Files (*.ext)    v]",
      "               [ Open ]  [ Cancel ]",
      "Bksp:erase ^T:complete ^D:dots F1:keys",
     },
     8, 20},
    {"the_help_panel",
     [] {
         TerminalDialogState state = hand_made(80, 24, small_tree);
         state.help.open = true;
         return state;
     },
     {
      "« Keys (any key closes this) »",
      " Tab, Shift-Tab    next, previous part",
      " Up, Down          move in a list or this help; in Files of type change the type",
      " PgUp, PgDn        a page up, down in the list or this help",
      " Home, End         first, last entry; in the name box its start, end",
      " Left, Right       move in the name box by whole characters",
      " Enter             open or choose what the box shows; press a button; list types",
      " Backspace         parent folder (in the list or an empty box); else erase",
      " Delete            erase the character at the cursor",
      " Ctrl-U            clear the name box",
      " Alt-Up            parent folder",
      " Alt-Down          open the list of types",
      " letters           type a name; in the list jump to the first that starts so",
      " Ctrl-T            complete the typed name",
      " Ctrl-D, Ctrl-H    show or hide dot-files (Ctrl-H where it is not Backspace)",
      " F5, Ctrl-R        read the folder again",
      " Ctrl-L            redraw the screen",
      " F1                this help",
      " ? (in the list)   this help",
      " Esc               cancel; first closes a message, this help or a list",
      " click             mark an entry, place the cursor, list types, press a button",
      " double-click      open the entry",
      " wheel             scroll the list",
      "",
     },
     -1, -1},
    // The words wrap under their key.
    {"the_help_panel_at_40x12_scrolled_to_its_end",
     [] {
         TerminalDialogState state = hand_made(40, 12, small_tree);
         state.help.open = true;
         state.help.top = 100; // past the end: the frame shows the last page
         return state;
     },
     golden::title_reversed(golden::help_40x12_last_page),
     -1, -1},
};

class Frames : public testing::TestWithParam<FrameRow> {};

TEST_P(Frames, show_every_row_and_the_cursor)
{
    const FrameRow &row = GetParam();
    TerminalDialogState state = row.state();
    Frame frame = render(view_of(state));
    EXPECT_EQ(picture(frame), row.rows) << "got:\n" << as_literals(picture(frame));
    EXPECT_EQ(frame.cursor_row, row.cursor_row);
    EXPECT_EQ(frame.cursor_column, row.cursor_column);
    for (const FrameLine &line : frame.lines)
        EXPECT_EQ(text_cells(line.text), static_cast<size_t>(state.screen.width)) << line.text;
}

INSTANTIATE_TEST_SUITE_P(frame, Frames, testing::ValuesIn(frame_rows), row_name<FrameRow>);

} // namespace

namespace {

// Each row the layout names holds its part, whatever the size; the rows
// are the screen's height.
TEST(frame, each_part_is_drawn_on_the_row_the_layout_names)
{
    for (auto [width, height] : {std::pair{40, 12}, std::pair{80, 24}, std::pair{132, 50}}) {
        Frame frame = render(view_of(hand_made(width, height, small_tree)));
        const Geometry &g = frame.geometry;
        ASSERT_EQ(frame.lines.size(), static_cast<size_t>(height)) << width << "x" << height;
        auto row = [&](int at) { return frame.lines[static_cast<size_t>(at)].text; };
        EXPECT_NE(row(g.title_row).find(" Open "), std::string::npos) << width << "x" << height;
        EXPECT_EQ(row(g.folder_row).rfind("Look in: ", 0), 0u);
        EXPECT_EQ(row(g.rule_row), std::string(static_cast<size_t>(width), '-'));
        EXPECT_EQ(row(g.list_top).rfind("  ..", 0), 0u);
        EXPECT_EQ(row(g.foot_row).rfind("-- 4 of 4", 0), 0u);
        EXPECT_EQ(row(g.name_row).rfind("File name:", 0), 0u);
        EXPECT_EQ(row(g.types_row).rfind("Files of type:", 0), 0u);
        EXPECT_NE(row(g.buttons_row).find("[ Open ]"), std::string::npos);
        EXPECT_EQ(g.hint_row, height - 1);
    }
}

} // namespace

namespace {

// A long read: the frame comes up with the old list and, in its foot, the
// folder read and the names it has so far.
TEST(frame, a_long_read_says_what_it_has_read_in_the_foot)
{
    TerminalDialogState state = hand_made(60, 14, small_tree);
    state.reading = Reading{Reading::For::open, "/home/ann/big", ""};
    DialogView view = view_of(state);
    EXPECT_EQ(picture(render(view))[9], "-- 4 of 4 shown, EXT Files (*.ext) -------------------------")
        << "a short read says nothing";
    view.names_read = 412000;
    EXPECT_EQ(picture(render(view)),
              small_tree_60x14({{9, "-- Reading /home/ann/big ... 412,000 names -----------------"}}));
}

} // namespace
