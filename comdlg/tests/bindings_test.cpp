// The key table: what keys do where, the hint line it gives each place, and
// the keys of the README and the manual page, which must follow it.
#include "terminal/draw/bindings.h"

#include "tests/rows.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

using namespace comdlg;

namespace {

// Keeps the low five bits, as a Ctrl chord does: ctrl('H') is 0x48 & 0x1f, which is 8.
constexpr int ctrl(char letter) { return letter & 0x1f; }

// One case for action_of_code: a raw key code, the place bits the dialog is in, and the action
// expected there.
struct CodeRow {
    const char *name;
    int code;
    unsigned place;
    // The same code maps to an action in one place and to nothing in another, as the '?' rows
    // show.
    std::optional<Action> action; // none: typed as a character, or nothing
};

// Each name becomes the instance's test name through row_name, so names must be unique and usable
// as identifiers.
const CodeRow code_rows[] = {
    {"question_mark_in_the_list_is_help", '?', in_list, Action::help},
    {"question_mark_in_the_name_box_is_typed", '?', in_empty_name, std::nullopt},
    {"question_mark_on_a_button_is_typed", '?', on_open, std::nullopt},
    {"ctrl_h_toggles_dot_files", ctrl('H'), in_name, Action::toggle_hidden},
    {"delete_byte_is_backspace", 0x7f, in_name, Action::backspace},
    {"ctrl_l_redraws", ctrl('L'), in_types_list, Action::redraw},
    {"return_is_enter", '\r', on_cancel, Action::enter},
    {"a_letter_is_typed", 'a', in_list, std::nullopt},
};

class Codes : public testing::TestWithParam<CodeRow> {};

TEST_P(Codes, bind_where_the_dialog_is)
{
    // Both sides are optionals, so a code that binds nothing must give nullopt, not some default
    // action.
    EXPECT_EQ(action_of_code(GetParam().code, GetParam().place), GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(bindings, Codes, testing::ValuesIn(code_rows), row_name<CodeRow>);

// The hint line at full width and in its short form, which hint_line gives when its second
// argument is true.
struct HintRow {
    const char *name;
    unsigned place;
    std::string text, short_text;
};

// The short forms drop Esc and other parts at the end, which shows which keys each place gives up
// first when space runs short.
const HintRow hint_rows[] = {
    {"list", in_list, "Up/Down: move  Enter: open  Bksp: up  ^D: dot-files  F1: keys  Esc: cancel",
     "Up/Down:move Bksp:up ^D:dots F1:keys"},
    {"empty_name_box", in_empty_name, "Enter: open  Bksp: up  ^T: complete  ^D: dot-files  F1: keys  Esc: cancel",
     "Bksp:up ^T:complete ^D:dots F1:keys"},
    {"name_box_with_text", in_name, "Enter: open  Bksp: erase  ^T: complete  ^D: dot-files  F1: keys  Esc: cancel",
     "Bksp:erase ^T:complete ^D:dots F1:keys"},
    {"types_box", in_types, "Up/Down: change type  Enter or Alt-Down: list the types  F1: keys",
     "Up/Down:type Enter:list F1:keys"},
    {"list_of_types", in_types_list, "Up/Down: move  Enter: take this type  Esc: close the list",
     "Up/Down Enter:take Esc:close"},
    {"open_button", on_open, "Tab: next part  Enter: open  F1: keys  Esc: cancel", "Tab:next Enter:open F1:keys"},
    {"cancel_button", on_cancel, "Tab: next part  Enter: cancel  F1: keys", "Tab:next Enter:cancel F1:keys"},
};

class Hints : public testing::TestWithParam<HintRow> {};

TEST_P(Hints, fit_the_place)
{
    EXPECT_EQ(hint_line(GetParam().place, false), GetParam().text);
    EXPECT_EQ(hint_line(GetParam().place, true), GetParam().short_text);
}

INSTANTIATE_TEST_SUITE_P(bindings, Hints, testing::ValuesIn(hint_rows), row_name<HintRow>);

// Paths are taken from OPENPROBE_SOURCE_DIR. A file that cannot be opened gives an empty string,
// so the tests below see no table and no keys rather than an error.
std::string read(const std::string &relative)
{
    std::ifstream in(std::string(OPENPROBE_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> panel_keys()
{
    std::vector<std::string> keys;
    // Follows help_rows' order, which both document tests compare against.
    for (const Binding *row : help_rows())
        keys.emplace_back(row->keys);
    return keys;
}

// The first cells of the README's key table, backticks dropped.
std::vector<std::string> readme_keys()
{
    std::istringstream lines(read("README.md"));
    std::vector<std::string> keys;
    bool in_table = false;
    for (std::string line; std::getline(lines, line);) {
        // The table starts only after this exact header line; rows before it are ignored.
        if (line == "| key | does |")
            in_table = true;
        else if (in_table && line.rfind("|---", 0) == 0)
            continue;
        else if (in_table && line.rfind("| ", 0) != 0)
            break;
        else if (in_table) {
            // The cell runs from after "| " to the first " | ". For "| `Tab, Shift-Tab` | moves |"
            // this gives "`Tab, Shift-Tab`", and the backticks are then dropped.
            std::string cell = line.substr(2, line.find(" | ") - 2);
            cell.erase(std::remove(cell.begin(), cell.end(), '`'), cell.end());
            keys.push_back(cell);
        }
    }
    return keys;
}

// A roff line as text: font macros' arguments joined, escapes undone.
std::string unroffed(const std::string &line)
{
    std::string text, rest = line;
    if (!rest.empty() && rest[0] == '.') {
        // Drops the macro name, keeping its arguments.
        rest = rest.substr(rest.find(' ') + 1);
        for (size_t at = 0; at < rest.size();) {
            if (rest[at] == ' ') {
                ++at;
            } else if (rest[at] == '"') {
                size_t end = rest.find('"', at + 1);
                // A quoted argument is taken without its quotes, spaces and all, so .B "Shift Tab"
                // gives "Shift Tab".
                text += rest.substr(at + 1, end - at - 1);
                at = end + 1;
            } else {
                // Unquoted words are joined with nothing between them: .BR Tab , Shift\-Tab gives
                // "Tab,Shift-Tab" once the escape is undone.
                size_t end = std::min(rest.find(' ', at), rest.size());
                text += rest.substr(at, end - at);
                at = end;
            }
        }
    } else {
        text = rest;
    }
    // Turns roff's escaped minus into a plain hyphen everywhere in the line.
    for (size_t at; (at = text.find("\\-")) != std::string::npos;)
        text.replace(at, 2, "-");
    return text;
}

// The manual page's sections as text, the tag and text of each KEYS entry.
struct Manual {
    // Text of each .SH section keyed by its heading, e.g. "DESCRIPTION".
    std::map<std::string, std::string> sections;
    // Each KEYS entry in page order: the tag line after a .TP, then the text under it.
    std::vector<std::pair<std::string, std::string>> keys;
};

Manual manual()
{
    std::istringstream lines(read("doc/openprobe.1.in"));
    Manual page;
    std::string section;
    bool tag_next = false;
    // Joins pieces with a single space and puts none before the first piece.
    auto append = [](std::string &text, const std::string &more) { text += (text.empty() ? "" : " ") + more; };
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".SH", 0) == 0) {
            // Skips ".SH " to keep just the heading.
            section = line.substr(4);
        } else if (section == "KEYS" && line == ".TP") {
            tag_next = true;
        } else if (tag_next) {
            page.keys.emplace_back(unroffed(line), "");
            tag_next = false;
        } else if (line.rfind(".SS", 0) == 0 || line == ".PP" || line.rfind(".IP", 0) == 0) {
            // Paragraph breaks become a "\n" in the section's text, so a search can't match across
            // two paragraphs joined by a space.
            append(page.sections[section], "\n");
        } else {
            // Inside KEYS, text after the first tag belongs to the latest entry; text before it
            // goes to the section.
            append(section == "KEYS" && !page.keys.empty() ? page.keys.back().second : page.sections[section],
                   unroffed(line));
        }
    }
    return page;
}

std::vector<std::string> manual_keys()
{
    std::vector<std::string> keys;
    for (const auto &entry : manual().keys)
        keys.push_back(entry.first);
    return keys;
}

// The README lists a newcomer's few keys, each a line of the table or one of
// its keys ("Tab" of "Tab, Shift-Tab"), in the table's order.
TEST(bindings, the_readme_names_keys_of_the_table_in_its_order)
{
    std::vector<std::string> keys = readme_keys();
    ASSERT_FALSE(keys.empty()) << "no \"| key | does |\" table in README.md";
    std::vector<std::string> panel = panel_keys();
    // The search only moves forward, which enforces the table's order. It restarts at the line
    // last matched, so two README keys may both come from one line, such as "Tab" and "Shift-Tab".
    auto line = panel.begin();
    for (const std::string &key : keys) {
        auto names = [&](const std::string &keys_of_line) {
            if (keys_of_line == key)
                return true;
            std::istringstream parts(keys_of_line);
            // Splits the line on commas and skips the spaces before each part, so "Tab, Shift-Tab"
            // yields "Tab" and "Shift-Tab".
            for (std::string part; std::getline(parts >> std::ws, part, ',');)
                if (part == key)
                    return true;
            return false;
        };
        line = std::find_if(line, panel.end(), names);
        EXPECT_NE(line, panel.end()) << key << " is no key of the table, or out of its order";
        // Stops at the first key that fails, because every later search from the end would fail
        // too and repeat the message.
        if (line == panel.end())
            return;
    }
}

TEST(bindings, the_manual_page_lists_every_key_of_the_table_in_its_order)
{
    // An exact match: the manual must list every key of the table, no others, and in the same
    // order.
    EXPECT_EQ(manual_keys(), panel_keys());
}

// The name box's '<' and '>' are told where the box is, not under a key.
TEST(bindings, the_manual_page_tells_of_the_name_box_where_it_describes_it)
{
    Manual page = manual();
    EXPECT_NE(page.sections["DESCRIPTION"].find("The name box always shows what Enter will take: the marked entry "
                                                "until the box is edited, then the typed text. It scrolls to keep "
                                                "the cursor in view, with a < or a > at the edge beyond which text "
                                                "is hidden."),
              std::string::npos)
        << page.sections["DESCRIPTION"];
    // The same sentence must not reappear under any key's entry.
    for (const auto &[key, text] : page.keys)
        EXPECT_EQ(text.find("scrolls to keep the cursor"), std::string::npos) << key << ": " << text;
}

} // namespace
