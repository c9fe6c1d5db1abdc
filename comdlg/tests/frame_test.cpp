/*
 * Renders DialogView values into Frames and compares them row by row with what a person reads,
 * then checks that a click on a rendered frame means the part drawn under it. Helpers build views
 * of one folder from lists of Named entries, then mark a row, type a name, add details or open the
 * list of types. picture turns each FrameLine into text with its reverse-video part set off by '«'
 * and '»'. Each frame case gives a view builder, the expected rows and the cursor cell, most as
 * small_tree_60x14 or small_tree_40x12 with a few rows changed. Further cases check the layout's
 * named rows, the foot during a long read, and click_at through spelled.
 */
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
    // This default reads folder, so folder must stay declared above type; rows give only a name
    // and a flag unless they override the type, as typed_tree does.
    EntryType type = folder ? EntryType::folder : EntryType::file;
};

// The third name holds an escape byte, which the frame spells out as text instead of sending it to
// the terminal, as small_tree_60x14 expects.
const std::vector<Named> small_tree = {
    {"reports", true}, {"budget.ext", false}, {"odd\x1b[2Jname.ext", false}, {"plan.ext", false}};
const std::string nihon = "\xe6\x97\xa5\xe6\x9c\xac"; // two wide characters
const std::string e_acute = "e\xcc\x81";                 // e and a combining acute accent
// Names whose bytes, characters and cells differ, used to check that the list and the name box
// count widths in cells.
const std::vector<Named> wide_tree = {
    {nihon + "\xe8\xaa\x9e", true}, {"caf" + e_acute + ".ext", false}, {nihon + nihon + nihon + ".ext", false}};
// In the list's order: folders first.
const std::vector<Named> typed_tree = {
    {"latest", true, EntryType::link}, {"reports", true}, {"budget.ext", false},
    {"notes.ext", false, EntryType::link}, {"pipe.ext", false, EntryType::fifo}, {"plan.ext", false},
    {"socket.ext", false, EntryType::socket}, {"tty.ext", false, EntryType::device}};
// Longer than the name box at 40 columns, so the box must scroll. The cases below put the cursor
// at its end, at byte 3 and at byte 30, and the box shows '<' or '>' on the side where text is
// hidden.
const std::string long_typed = "a-very-long-name-typed-into-the-box-to-see-it-scroll.txt";
// Two names alike in their first 50 characters, so a name cut in its middle must still show the
// end where they differ.
const std::vector<Named> long_names = {{std::string(50, 'r') + "-draft.txt", false},
                                       {std::string(50, 'r') + "-final.txt", false}};

// What the frame is handed of "/home/ann/data" holding these entries, in
// the list's order, from its top and nothing marked, under the first filter.
// The view points into the entries, which must outlive it.
DialogView tree_view(int width, int height, const std::vector<Named> &entries)
{
    DialogView view;
    view.screen = screen_of(width, height);
    view.title = "Open";
    view.folder = "/home/ann/data";
    // Row 0 of the list, with its flag set and no entry, is the one drawn as ".."; marked() counts
    // rows from it, so row 1 is the first entry.
    view.rows.push_back(ViewRow{true, {}, std::nullopt, false});
    // Only as many rows as the list holds go into the view, while listed and read below count
    // every entry. At 40x12 plan.ext is therefore left out, yet the foot still says 4 of 4.
    for (const Named &entry : entries)
        if (view.rows.size() < view.screen.list_rows)
            view.rows.push_back(ViewRow{false, {entry.name, entry.folder, entry.type}, std::nullopt, false});
    view.listed = view.read = entries.size();
    // The first of two_pairs, whose description is the "EXT Files (*.ext)" shown in the foot and
    // in the types box of every frame below.
    view.filter = &two_pairs[0];
    return view;
}

DialogView small_view(int width, int height) { return tree_view(width, height, small_tree); }

// The view with its list's row marked (0: "..") and on screen.
DialogView marked(DialogView view, size_t row)
{
    // at() throws for a row past the end instead of writing outside the vector.
    view.rows.at(row).marked = true;
    view.mark_on_screen = true;
    return view;
}

// The view with text in the name box, the cursor after it.
DialogView named(DialogView view, std::string_view text, size_t cursor = SIZE_MAX)
{
    view.name = text;
    // The default SIZE_MAX puts the cursor after the text; any larger cursor is clamped to the
    // text's size in bytes.
    view.name_cursor = std::min(cursor, text.size());
    return view;
}

// The frame as a person sees it: each row without its trailing blanks, with
// the part in reverse video between '«' and '»'.
std::vector<std::string> picture(const Frame &frame)
{
    std::vector<std::string> rows;
    for (const FrameLine &line : frame.lines) {
        std::string row = line.text;
        // The closing mark goes in first, so that inserting the opening mark's bytes cannot shift
        // the place the closing one belongs; both positions are byte offsets into the text.
        if (line.reverse_to > line.reverse_from) {
            row.insert(line.reverse_to, "\xc2\xbb");
            row.insert(line.reverse_from, "\xc2\xab");
        }
        // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // row is erased to an empty string.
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

// The view of typed_tree with each row's size and time, in UTC.
DialogView with_details(DialogView view)
{
    // The zone is set to UTC before any time is formatted, so the dates in the details case do not
    // depend on the machine's zone. setenv changes the whole process, so every later case formats
    // in UTC too.
    setenv("TZ", "UTC", 1);
    tzset();
    // Sizes and days are listed per entry in typed_tree's order. Row 0 of the view is ".." and
    // gets no details, which is why entry + 1 indexes the rows. Example: budget.ext, the third
    // entry, has 1536 bytes, drawn as 1.5K, and day 2, one day after latest at day 1.
    const long long sizes[] = {4096, 4096, 1536, 0, 0, 5 * 1024 * 1024 + 1, 0, 0};
    const time_t days[] = {1, 0, 2, 4, 5, 3, 6, 7};
    // The arrays hold eight values each, so the view must not hold more than eight entries.
    for (size_t entry = 0; entry + 1 < view.rows.size(); ++entry)
        view.rows[entry + 1].details = Details{true, sizes[entry], 1781600000 + 86400 * days[entry]};
    return view;
}

using Changed = std::initializer_list<std::pair<size_t, std::string>>;

std::vector<std::string> changed_rows(std::vector<std::string> rows, Changed changed)
{
    // Whole rows are replaced by index; at() throws for a row the table does not have, so a wrong
    // row number fails the case.
    for (const auto &[row, text] : changed)
        rows.at(row) = text;
    return rows;
}

// The small tree at 60x14 and at 40x12 as it first shows, with the rows
// given changed: a row of the table below says where its frame differs,
// and the frame is compared whole.
std::vector<std::string> small_tree_60x14(Changed changed = {})
{
    // Row 0 is the reversed title and row 8 is blank below the four entries. Row 9 is the foot,
    // rows 10 and 11 are the name and types boxes, and row 13 is the hint; cursor cells count rows
    // and columns from 0 the same way.
    return changed_rows(
        {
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
        },
        changed);
}

std::vector<std::string> small_tree_40x12(Changed changed = {})
{
    // At 12 rows the list has room for ".." and three entries, so the foot lands on row 7 and the
    // boxes, buttons and hint follow it.
    return changed_rows(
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
            "Files of type: [EXT Files (*.ext)    v]",
            "               [ Open ]  [ Cancel ]",
            "Bksp:up ^T:complete ^D:dots F1:keys",
        },
        changed);
}

// The hint follows the focus: keys for erasing while the name box holds text, and keys for moving
// while the list has the focus.
const std::string hint_erase = "Bksp:erase ^T:complete ^D:dots F1:keys";
const std::string hint_list = "Up/Down:move Bksp:up ^D:dots F1:keys";

const std::string eight_nihon = nihon + nihon + nihon + nihon + nihon + nihon + nihon + nihon;
const std::string nihon_x_e_acute = nihon + "x" + e_acute;
const std::string long_folder = "/home/ann/projects/2026/quarterly-reports/final";
// A folder and a message too long for one row at 40 columns, so the folder is cut and the message
// wraps.
const std::string locked_message = "Cannot open " + long_folder + "/locked: Permission denied";
const std::string long_message = "Cannot open /" + std::string(400, 'x') + ": Permission denied";
// A filter whose description is its own pattern, as after a pattern is typed into the box.
const Filter log_filter{"*.log", {"*.log"}};

// While a start typed completes to several names: the small tree's one
// name that starts so, of the four read.
DialogView candidates(int width, int height, std::string_view typed)
{
    // Static so that the entries the view points into still exist after candidates returns.
    static const std::vector<Named> plan = {{"plan.ext", false}};
    DialogView view = named(tree_view(width, height, plan), typed);
    // read still counts the four names of small_tree, so the foot says 1 of 4 while only plan.ext
    // is listed.
    view.read = small_tree.size();
    view.completing = typed;
    return view;
}

// A case of the frame table: the builder runs when the case runs, the rows are what picture() must
// give, and the cursor cell is -1, -1 when no cursor shows.
struct FrameRow {
    const char *name;
    std::function<DialogView()> view;
    std::vector<std::string> rows;
    int cursor_row, cursor_column; // -1: no cursor
};

// Example: a_small_tree has the cursor at 10, 16, where the text of the empty name box starts. For
// the long typed name with its cursor at the end, the cursor is at 37 because the box shows the
// name's end after '<'.
const FrameRow frame_rows[] = {
    {"a_small_tree", [] { return small_view(60, 14); }, small_tree_60x14(), 10, 16},
    {"the_mark_in_the_focused_list",
     [] {
         // Row 1 is reports/, the first entry after "..". With the list focused its whole row is
         // drawn reversed, no cursor shows, and the hint turns to the list's keys.
         DialogView view = named(marked(small_view(60, 14), 1), "budget.ext");
         view.focus = Focus::list;
         return view;
     },
     small_tree_60x14({
         {4, "«> reports/                                                  »"},
         {10, "File name:     [budget.ext                                ]"},
         {13, hint_list},
     }),
     -1, -1},
    // Shift-Tab from an empty box: the list has the focus and nothing is marked.
    {"the_focused_list_with_nothing_marked",
     [] {
         // With nothing marked the cursor rests on the ".." row at the list's top, cell 3, 0.
         DialogView view = small_view(60, 14);
         view.focus = Focus::list;
         return view;
     },
     small_tree_60x14({{13, hint_list}}),
     3, 0},
    // The wheel scrolled the mark (on "..") off the screen.
    {"the_focused_list_with_its_mark_scrolled_away",
     [] {
         // Dropping row 0 and adding plan.ext gives the rows as they are after a scroll of one,
         // with the marked ".." no longer among them.
         DialogView view = named(small_view(40, 12), "../");
         view.rows.erase(view.rows.begin());
         view.rows.push_back(ViewRow{false, {"plan.ext", false, EntryType::file}, std::nullopt, false});
         view.focus = Focus::list;
         return view;
     },
     small_tree_40x12({
         {3, "  reports/"},
         {4, "  budget.ext"},
         {5, "  odd\\x1B[2Jname.ext"},
         {6, "  plan.ext"},
         {8, "File name:     [../                   ]"},
         {11, hint_list},
     }),
     3, 0},
    {"the_name_the_mark_put_in_the_box_is_selected",
     [] {
         // Only the name is drawn reversed, and the cursor stays after it at column 24: the box's
         // text starts at 16, and reports/ is 8 bytes.
         DialogView view = named(marked(small_view(60, 14), 1), "reports/");
         view.name_selected = true;
         return view;
     },
     small_tree_60x14({
         {4, "> reports/"},
         {10, "File name:     [«reports/»                                  ]"},
         {13, hint_erase},
     }),
     10, 24},
    {"cancel_has_the_focus",
     [] {
         // With Cancel focused no cursor shows, and the hint spells its keys out in words.
         DialogView view = named(small_view(60, 14), "budget.ext");
         view.focus = Focus::cancel;
         return view;
     },
     small_tree_60x14({
         {10, "File name:     [budget.ext                                ]"},
         {12, "               [ Open ]  «[ Cancel ]»"},
         {13, "Tab: next part  Enter: cancel  F1: keys"},
     }),
     -1, -1},
    {"a_long_typed_name_scrolls_to_the_cursor", [] { return named(small_view(40, 12), long_typed); },
     small_tree_40x12({{8, "File name:     [<to-see-it-scroll.txt ]"}, {11, hint_erase}}), 8, 37},
    {"a_long_typed_name_with_the_cursor_near_its_start", [] { return named(small_view(40, 12), long_typed, 3); },
     small_tree_40x12({{8, "File name:     [a-very-long-name-type>]"}, {11, hint_erase}}), 8, 19},
    {"a_long_typed_name_hidden_at_both_edges", [] { return named(small_view(40, 12), long_typed, 30); },
     small_tree_40x12({{8, "File name:     [<-name-typed-into-the>]"}, {11, hint_erase}}), 8, 36},
    {"a_long_wide_name_scrolled", [] { return named(tree_view(40, 12, wide_tree), eight_nihon); },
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
    {"wide_and_combining_characters", [] { return named(tree_view(50, 12, wide_tree), nihon_x_e_acute); },
     {
      "                      « Open »",
      "Look in: /home/ann/data",
      "--------------------------------------------------",
      "  ..",
      "  日本語/",
      "  cafe\xcc\x81.ext",
      "  日本日本日本.ext",
      "-- 3 of 3 shown, EXT Files (*.ext) ---------------",
      "File name:     [日本xe\xcc\x81                          ]",
      "Files of type: [EXT Files (*.ext)              v]",
      "               [ Open ]  [ Cancel ]",
      "Bksp:erase ^T:complete ^D:dots F1:keys",
     },
     8, 22},
    // A message that does not fit wraps above the bottom row; none is cut inside.
    {"a_message_wraps_onto_more_rows",
     [] {
         // The folder is cut in its middle with "..." to fit its row. The message then takes the
         // bottom rows upward, here the types, buttons and hint rows, each framed in reverse with
         // a blank on either side.
         DialogView view = small_view(40, 12);
         view.folder = long_folder;
         view.message = locked_message;
         return view;
     },
     small_tree_40x12({
         {1, "Look in: /home/ann/proj...-reports/final"},
         {9, "« Cannot open /home/ann/projects/2026/qu »"},
         {10, "« arterly-reports/final/locked:          »"},
         {11, "« Permission denied  (Enter)             »"},
     }),
     -1, -1},
    {"the_message_of_a_deleted_current_folder_at_40_columns",
     [] {
         // The message wraps between words: the first row ends at "No" because "such" would not
         // fit after it.
         DialogView view = small_view(40, 12);
         view.message = "Cannot open the current folder: No such file or directory; showing /";
         return view;
     },
     small_tree_40x12({
         {9, "« Cannot open the current folder: No »"},
         {10, "« such file or directory; showing /  »"},
         {11, "« (Enter)                            »"},
     }),
     -1, -1},
    {"a_message_that_fits_takes_the_bottom_row",
     [] {
         // A message that fits replaces only the hint row and is followed by "(Enter)".
         DialogView view = small_view(60, 14);
         view.message = "File does not exist";
         return view;
     },
     small_tree_60x14({{13, "« File does not exist  (Enter) »"}}),
     -1, -1},
    {"a_message_longer_than_the_screen_is_cut_at_its_end",
     [] {
         // long_message fills every row below the rule, and the last row ends in "..." before
         // "(Enter)".
         DialogView view = small_view(40, 12);
         view.message = long_message;
         return view;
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
     [] { return small_view(30, 10); },
     {
      "Terminal too small for the",
      "dialog (needs 40x12). Esc",
      "cancels.",
     },
     -1, -1},
    {"too_small_wraps_at_12_columns",
     [] { return small_view(12, 7); },
     {"Terminal too", "small for", "the dialog", "(needs", "40x12). Esc", "cancels."},
     -1, -1},
    {"too_small_breaks_a_long_word_and_keeps_to_the_height",
     [] { return small_view(5, 3); },
     {"Termi", "nal", "too"},
     -1, -1},
    {"an_ascii_screen",
     [] {
         DialogView view = tree_view(50, 12, wide_tree);
         view.screen.utf8 = false;
         return view;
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
         // With the types box focused the whole box is drawn reversed and no cursor shows. Each
         // long name keeps its start and its differing end around "...".
         DialogView view = tree_view(40, 12, long_names);
         view.focus = Focus::types;
         return view;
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
    {"details_and_marks_at_100_columns", [] { return with_details(tree_view(100, 17, typed_tree)); },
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
    {"marks_without_details", [] { return tree_view(60, 17, typed_tree); },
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
         // type_mark 1 marks the second choice. The open list stands above its box, one row per
         // choice, so its two choices take rows 9 and 10.
         DialogView view = small_view(60, 14);
         view.focus = Focus::types;
         view.types_open = true;
         view.type_choices = {two_pairs[0].description, two_pairs[1].description};
         view.type_mark = 1;
         return view;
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
         // The typed pattern's filter heads the choices, ahead of the two pairs, so the list grows
         // upward to row 8.
         DialogView view = small_view(60, 14);
         view.filter = &log_filter;
         view.focus = Focus::types;
         view.types_open = true;
         view.type_choices = {log_filter.description, two_pairs[0].description, two_pairs[1].description};
         view.type_mark = 0;
         return view;
     },
     small_tree_60x14({
         {8, "               «[*.log                                     ]»"},
         {9, "               [EXT Files (*.ext)                         ]"},
         {10, "               [Text Files (*.txt)                        ]"},
         {11, "Files of type: «[*.log                                    v]»"},
         {13, "Up/Down: move  Enter: take this type  Esc: close the list"},
     }),
     -1, -1},
    {"candidates_of_a_completion",
     [] { return candidates(60, 14, "p"); },
     small_tree_60x14({
         {4, "  plan.ext"},
         {5, ""},
         {6, ""},
         {7, ""},
         {9, "-- 1 of 4 shown, names starting with p ---------------------"},
         {10, "File name:     [p                                         ]"},
         {13, hint_erase},
     }),
     10, 17},
    // At 40 columns the foot leaves out "shown" rather than cut the start typed.
    {"candidates_of_a_completion_at_40_columns",
     [] { return candidates(40, 12, "plan"); },
     small_tree_40x12({
         {4, "  plan.ext"},
         {5, ""},
         {6, ""},
         {7, "-- 1 of 4, names starting with plan ----"},
         {8, "File name:     [plan                  ]"},
         {11, hint_erase},
     }),
     8, 20},
    {"the_help_panel",
     [] {
         // At 80x24 the whole help fits on the screen, every row is the panel's, and no cursor
         // shows.
         DialogView view = small_view(80, 24);
         view.help = true;
         return view;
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
         DialogView view = small_view(40, 12);
         view.help = true;
         view.help_top = 100; // past the end: the frame shows the last page
         return view;
     },
     golden::title_reversed(golden::help_40x12_last_page),
     -1, -1},
};

class Frames : public testing::TestWithParam<FrameRow> {};

TEST_P(Frames, show_every_row_and_the_cursor)
{
    const FrameRow &row = GetParam();
    // The view is kept in a local because the frame is checked against view.screen below.
    DialogView view = row.view();
    Frame frame = render(view);
    // On a mismatch the frame is printed as literals, ready to paste into the table.
    EXPECT_EQ(picture(frame), row.rows) << "got:\n" << as_literals(picture(frame));
    EXPECT_EQ(frame.cursor_row, row.cursor_row);
    EXPECT_EQ(frame.cursor_column, row.cursor_column);
    for (const FrameLine &line : frame.lines)
        EXPECT_EQ(text_cells(line.text), static_cast<size_t>(view.screen.width)) << line.text;
}

INSTANTIATE_TEST_SUITE_P(frame, Frames, testing::ValuesIn(frame_rows), row_name<FrameRow>);

} // namespace

namespace {

// Each row the layout names holds its part, whatever the size; the rows
// are the screen's height.
TEST(frame, each_part_is_drawn_on_the_row_the_layout_names)
{
    // Three sizes, from 40x12, the smallest the too_small cases name, to a large one.
    for (auto [width, height] : {std::pair{40, 12}, std::pair{80, 24}, std::pair{132, 50}}) {
        Frame frame = render(small_view(width, height));
        const Geometry &g = frame.geometry;
        // Each part is found by its text on the row the geometry names, so a layout that moves a
        // part without updating its geometry fails here. The hint must always be the last row.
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
    // With reading set but no names counted yet, the foot stays as it was.
    DialogView view = small_view(60, 14);
    view.reading = "/home/ann/big";
    EXPECT_EQ(picture(render(view))[9], "-- 4 of 4 shown, EXT Files (*.ext) -------------------------")
        << "a short read says nothing";
    // Once names are counted, the foot gives the folder being read and the count, with thousands
    // grouped by commas.
    view.names_read = 412000;
    EXPECT_EQ(picture(render(view)),
              small_tree_60x14({{9, "-- Reading /home/ann/big ... 412,000 names -----------------"}}));
}

} // namespace

namespace {

// An event as the click table spells it.
std::string spelled(const std::optional<Event> &event)
{
    // Gives "none" when click_at returns no event. A press names its part, and for the name box
    // also the byte offset the cursor goes to.
    if (!event)
        return "none";
    switch (event->action) {
    case Action::click: return "click " + std::to_string(event->row);
    case Action::double_click: return "double_click " + std::to_string(event->row);
    case Action::choose_type: return "choose_type " + std::to_string(event->row);
    case Action::escape: return "escape";
    case Action::press:
        switch (event->part) {
        case Focus::name: return "press name at " + std::to_string(event->offset);
        case Focus::types: return "press types";
        case Focus::open: return "press open";
        case Focus::cancel: return "press cancel";
        case Focus::list: return "press list";
        }
        break;
    default: break;
    }
    // Any action or part not spelled above comes out as "another event", which no row expects.
    return "another event";
}

// 78 bytes, too long for the box at 80 columns, so the box shows its end. Its first shown byte, at
// column 17, is size - 60, and the '<' at column 16 maps there too. Column 21, four cells on, is
// therefore size - 56.
const std::string long_text = std::string(70, 'a') + "-end.txt";

// Opens the list of types with the two pairs as choices. At 80x24 they stand just above the types
// box on rows 19 and 20, so row 20 chooses type 1.
DialogView types_open(DialogView view)
{
    view.focus = Focus::types;
    view.types_open = true;
    view.type_choices = {two_pairs[0].description, two_pairs[1].description};
    return view;
}

// twice makes click_at take the click as the second on that cell, which gives a double click. List
// rows count from the top at row 3, so row 5 is click 2. Row 18 is click 15 even with five rows
// listed, because click_at goes by the list's rows, not its entries.
struct ClickRow {
    const char *name;
    std::function<DialogView()> view;
    int row, column; // a cell of the screen, from 0
    bool twice;
    std::string event;
};

// At 80x24 the list's rows are 3 to 18, the name box 20, the types box 21
// and the buttons 22; the box's text starts at column 16.
const ClickRow click_rows[] = {
    {"open_button", [] { return small_view(80, 24); }, 22, 17, false, "press open"},
    {"cancel_button", [] { return small_view(80, 24); }, 22, 30, false, "press cancel"},
    {"beside_the_buttons", [] { return small_view(80, 24); }, 22, 5, false, "none"},
    {"types_box", [] { return small_view(80, 24); }, 21, 70, false, "press types"},
    {"name_box", [] { return small_view(80, 24); }, 20, 40, false, "press name at 0"},
    {"a_list_row", [] { return small_view(80, 24); }, 5, 70, false, "click 2"},
    {"a_list_row_twice", [] { return small_view(60, 20); }, 5, 0, true, "double_click 2"},
    {"a_list_row_below_the_entries", [] { return small_view(80, 24); }, 18, 0, false, "click 15"},
    {"the_rule_above_the_list", [] { return small_view(80, 24); }, 2, 0, false, "none"},
    {"the_foot_below_the_list", [] { return small_view(80, 24); }, 19, 0, false, "none"},
    {"a_screen_too_small", [] { return small_view(30, 10); }, 3, 0, false, "none"},
    // In the name box: the byte of the text the cursor goes to.
    {"the_box_on_a_character", [] { return named(small_view(80, 24), "notes.txt"); }, 20, 18, false,
     "press name at 2"},
    {"the_box_past_the_end", [] { return named(small_view(80, 24), "notes.txt"); }, 20, 46, false, "press name at 9"},
    {"the_box_on_the_second_cell_of_a_wide_character", [] { return named(small_view(80, 24), nihon); }, 20, 17,
     false, "press name at 0"},
    {"the_box_on_a_wide_character", [] { return named(small_view(80, 24), nihon); }, 20, 18, false,
     "press name at 3"},
    {"the_box_on_the_mark_of_hidden_text", [] { return named(small_view(80, 24), long_text); }, 20, 16, false,
     "press name at " + std::to_string(long_text.size() - 60)},
    {"the_box_on_a_scrolled_character", [] { return named(small_view(80, 24), long_text); }, 20, 21, false,
     "press name at " + std::to_string(long_text.size() - 56)},
    // The open list of types stands above its box: a click on it takes a
    // type, anywhere else closes it.
    {"the_open_list_of_types", [] { return types_open(small_view(80, 24)); }, 20, 20, false, "choose_type 1"},
    {"beside_the_open_list_of_types", [] { return types_open(small_view(80, 24)); }, 5, 20, false, "escape"},
    {"the_help_panel", [] {
         // While the help shows, a click anywhere, even on the Open button's cell, closes it as an
         // escape.
         DialogView view = small_view(80, 24);
         view.help = true;
         return view;
     }, 22, 17, false, "escape"},
};

class Clicks : public testing::TestWithParam<ClickRow> {};

TEST_P(Clicks, mean_what_is_drawn_there)
{
    const ClickRow &row = GetParam();
    // click_at reads the rendered frame, so a click means whatever that frame drew at the cell,
    // help panel and open lists included.
    EXPECT_EQ(spelled(click_at(render(row.view()), row.row, row.column, row.twice)), row.event);
}

INSTANTIATE_TEST_SUITE_P(frame, Clicks, testing::ValuesIn(click_rows), row_name<ClickRow>);

} // namespace
