#include "frame.h"
#include "text.h"

#include "rows.h"

#include <functional>

using namespace comdlg;

namespace {

const std::vector<Filter> two_pairs = {{"EXT Files (*.ext)", {"*.ext"}}, {"Text Files (*.txt)", {"*.txt"}}};
struct Named {
    std::string name;
    bool folder;
};

const std::vector<Named> small_tree = {
    {"reports", true}, {"budget.ext", false}, {"odd\x1b[2Jname.ext", false}, {"plan.ext", false}};
const std::string nihon = "\xe6\x97\xa5\xe6\x9c\xac"; // two wide characters
const std::string e_acute = "e\xcc\x81";                 // e and a combining acute accent
const std::vector<Named> wide_tree = {
    {nihon + "\xe8\xaa\x9e", true}, {"caf" + e_acute + ".ext", false}, {nihon + nihon + nihon + ".ext", false}};
const std::string long_typed = "a-very-long-name-typed-into-the-box-to-see-it-scroll.txt";

DialogState hand_made(int width, int height, const std::vector<Named> &entries)
{
    auto folder = std::make_shared<Folder>();
    for (const Named &entry : entries)
        add_entry(*folder, entry.name, entry.folder ? EntryType::folder : EntryType::file, entry.folder);
    DialogState state;
    state.folder = "/home/ann/data";
    state.filters = two_pairs;
    state.listing = show_folder(folder, {});
    state.screen = {width, height, true};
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

struct FrameRow {
    const char *name;
    std::function<DialogState()> state;
    std::vector<std::string> rows;
    int cursor_row, cursor_column; // -1: no cursor
};

const FrameRow frame_rows[] = {
    {"a_small_tree",
     [] {
         return hand_made(60, 14, small_tree);
     },
     {
      "                           « Open »",
      "Look in: /home/ann/data",
      "------------------------------------------------------------",
      "  reports/",
      "  budget.ext",
      "  odd\\x1B[2Jname.ext",
      "  plan.ext",
      "",
      "",
      "------------------------------------------------------------",
      "File name:     [                                          ]",
      "Files of type: [EXT Files (*.ext) v                       ]",
      "               [ Open ]  [ Cancel ]",
      "Tab: next part  Enter: open  Esc: cancel  ^D: dot-files"
     },
     10, 16},
    {"the_mark_in_the_focused_list",
     [] {
         DialogState state = hand_made(60, 14, small_tree);
         state.focus = Focus::list;
         state.list_has_selection = true;
         state.selected = 1;
         state.name = "budget.ext";
         state.cursor = state.name.size();
         return state;
     },
     {
      "                           « Open »",
      "Look in: /home/ann/data",
      "------------------------------------------------------------",
      "  reports/",
      "«> budget.ext                                                »",
      "  odd\\x1B[2Jname.ext",
      "  plan.ext",
      "",
      "",
      "------------------------------------------------------------",
      "File name:     [budget.ext                                ]",
      "Files of type: [EXT Files (*.ext) v                       ]",
      "               [ Open ]  [ Cancel ]",
      "Tab: next part  Enter: open  Esc: cancel  ^D: dot-files"
     },
     -1, -1},
    {"a_long_typed_name_scrolls_to_the_cursor",
     [] {
         DialogState state = hand_made(40, 12, small_tree);
         state.name = long_typed;
         state.cursor = state.name.size();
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
      "----------------------------------------",
      "File name:     [-to-see-it-scroll.txt ]",
      "Files of type: [EXT Files (*.ext) v   ]",
      "               [ Open ]  [ Cancel ]",
      "Tab:next Enter:open Esc:cancel ^D:dots"
     },
     8, 37},
    {"a_long_typed_name_with_the_cursor_near_its_start",
     [] {
         DialogState state = hand_made(40, 12, small_tree);
         state.name = long_typed;
         state.cursor = 3;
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
      "----------------------------------------",
      "File name:     [a-very-long-name-typed]",
      "Files of type: [EXT Files (*.ext) v   ]",
      "               [ Open ]  [ Cancel ]",
      "Tab:next Enter:open Esc:cancel ^D:dots"
     },
     8, 19},
    {"wide_and_combining_characters",
     [] {
         DialogState state = hand_made(50, 12, wide_tree);
         state.name = nihon + "x" + e_acute;
         state.cursor = state.name.size();
         return state;
     },
     {
      "                      « Open »",
      "Look in: /home/ann/data",
      "--------------------------------------------------",
      "  日本語/",
      "  café.ext",
      "  日本日本日本.ext",
      "",
      "--------------------------------------------------",
      "File name:     [日本xé                          ]",
      "Files of type: [EXT Files (*.ext) v             ]",
      "               [ Open ]  [ Cancel ]",
      "Tab:next Enter:open Esc:cancel ^D:dots"
     },
     8, 22},
    {"a_message_keeps_its_reason_and_hint",
     [] {
         DialogState state = hand_made(40, 12, small_tree);
         state.folder = "/home/ann/projects/2026/quarterly-reports/final";
         state.message = "Cannot open " + state.folder + "/locked: Permission denied";
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/proj...-reports/final",
      "----------------------------------------",
      "  reports/",
      "  budget.ext",
      "  odd\\x1B[2Jname.ext",
      "  plan.ext",
      "----------------------------------------",
      "File name:     [                      ]",
      "Files of type: [EXT Files (*.ext) v   ]",
      "               [ Open ]  [ Cancel ]",
      "« Cannot ...: Permission denied  (Enter) »"
     },
     -1, -1},
    {"too_small",
     [] {
         return hand_made(30, 10, small_tree);
     },
     {
      "Terminal too small for the dia",
      "(needs 40x12). Esc cancels."
     },
     -1, -1},
    {"an_ascii_screen",
     [] {
         DialogState state = hand_made(50, 12, wide_tree);
         state.screen.utf8 = false;
         return state;
     },
     {
      "                      « Open »",
      "Look in: /home/ann/data",
      "--------------------------------------------------",
      "  \\u65E5\\u672C\\u8A9E/",
      "  cafe\\u0301.ext",
      "  \\u65E5\\u672C\\u65E5\\u672C\\u65E5\\u672C.ext",
      "",
      "--------------------------------------------------",
      "File name:     [                                ]",
      "Files of type: [EXT Files (*.ext) v             ]",
      "               [ Open ]  [ Cancel ]",
      "Tab:next Enter:open Esc:cancel ^D:dots"
     },
     8, 16},
    {"long_names_that_differ_at_the_end",
     [] {
         DialogState state = hand_made(40, 12, {{std::string(50, 'r') + "-draft.txt", false},
                                                 {std::string(50, 'r') + "-final.txt", false}});
         state.focus = Focus::types;
         return state;
     },
     {
      "                 « Open »",
      "Look in: /home/ann/data",
      "----------------------------------------",
      "  rrrrrrrrrrrrrrrrr...rrrrrrrr-draft.txt",
      "  rrrrrrrrrrrrrrrrr...rrrrrrrr-final.txt",
      "",
      "",
      "----------------------------------------",
      "File name:     [                      ]",
      "Files of type: «[EXT Files (*.ext) v   ]»",
      "               [ Open ]  [ Cancel ]",
      "Tab:next Enter:open Esc:cancel ^D:dots"
     },
     -1, -1},
};

class Frames : public testing::TestWithParam<FrameRow> {};

TEST_P(Frames, show_every_row_and_the_cursor)
{
    const FrameRow &row = GetParam();
    DialogState state = row.state();
    Frame frame = render(state);
    EXPECT_EQ(picture(frame), row.rows);
    EXPECT_EQ(frame.cursor_row, row.cursor_row);
    EXPECT_EQ(frame.cursor_column, row.cursor_column);
    for (const FrameLine &line : frame.lines)
        EXPECT_EQ(text_cells(line.text), static_cast<size_t>(state.screen.width)) << line.text;
}

INSTANTIATE_TEST_SUITE_P(frame, Frames, testing::ValuesIn(frame_rows), row_name<FrameRow>);

} // namespace
