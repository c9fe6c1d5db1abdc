/*
 * Looks up keys, escape sequences and Alt keys in one table, and builds the help panel's rows and
 * the hint line from the same rows. Every lookup scans the table in order and takes the first row
 * that matches, so a code bound in two rows goes to the earlier one. Places are bit masks, so a
 * row or hint holds wherever its mask and the dialog's place share a bit.
 */
#include "terminal/draw/bindings.h"

#include <curses.h>

namespace comdlg {

namespace {

// Keeps the low five bits, the byte a Ctrl chord sends: ctrl('U') is 0x55 & 0x1f = 21, and a
// lowercase letter gives the same code.
constexpr int ctrl(char letter) { return letter & 0x1f; }

constexpr unsigned editing = in_list | in_any_name;
constexpr unsigned buttons = on_open | on_cancel;

// In the order of the help panel and of the hint line's words.
const std::vector<Binding> table = {
    {Action::next_part, {'\t'}, {}, {}, nullptr, anywhere, "Tab, Shift-Tab", "next, previous part",
     {{buttons, "Tab: next part", "Tab:next"}}},
    {Action::previous_part, {KEY_BTAB}, {"[Z"}, {}, nullptr, anywhere, nullptr, nullptr, {}},
    {Action::up, {KEY_UP}, {}, {}, nullptr, anywhere, "Up, Down",
     "move in a list or this help; in Files of type change the type",
     {{in_list, "Up/Down: move", "Up/Down:move"},
      {in_types, "Up/Down: change type", "Up/Down:type"},
      {in_types_list, "Up/Down: move", "Up/Down"}}},
    {Action::down, {KEY_DOWN}, {}, {}, nullptr, anywhere, nullptr, nullptr, {}},
    {Action::page_up, {KEY_PPAGE}, {"[5~"}, {}, nullptr, anywhere, "PgUp, PgDn", "a page up, down in the list or this help",
     {}},
    {Action::page_down, {KEY_NPAGE}, {"[6~"}, {}, nullptr, anywhere, nullptr, nullptr, {}},
    {Action::home, {KEY_HOME}, {"[1~"}, {}, nullptr, anywhere, "Home, End",
     "first, last entry; in the name box its start, end", {}},
    {Action::end, {KEY_END}, {"[4~"}, {}, nullptr, anywhere, nullptr, nullptr, {}},
    {Action::left, {KEY_LEFT}, {}, {}, nullptr, anywhere, "Left, Right", "move in the name box by whole characters",
     {}},
    {Action::right, {KEY_RIGHT}, {}, {}, nullptr, anywhere, nullptr, nullptr, {}},
    {Action::enter, {'\r', '\n', KEY_ENTER}, {}, {}, nullptr, anywhere, "Enter",
     "open or choose what the box shows; press a button; list types",
     {{editing, "Enter: open", nullptr},
      {in_types, "Enter or Alt-Down: list the types", "Enter:list"},
      {in_types_list, "Enter: take this type", "Enter:take"},
      {on_open, "Enter: open", "Enter:open"},
      {on_cancel, "Enter: cancel", "Enter:cancel"}}},
    {Action::backspace, {KEY_BACKSPACE, 0x7f}, {}, {}, nullptr, anywhere, "Backspace",
     "parent folder (in the list or an empty box); else erase",
     {{in_list | in_empty_name, "Bksp: up", "Bksp:up"}, {in_name, "Bksp: erase", "Bksp:erase"}}},
    {Action::erase, {KEY_DC}, {"[3~"}, {}, nullptr, anywhere, "Delete", "erase the character at the cursor", {}},
    {Action::clear_name, {ctrl('U')}, {}, {}, nullptr, anywhere, "Ctrl-U", "clear the name box", {}},
    {Action::parent, {}, {"[1;3A", "\x1b[A", "\x1bOA"}, {KEY_UP}, "kUP3", anywhere, "Alt-Up", "parent folder", {}},
    {Action::open_types, {}, {"[1;3B", "\x1b[B", "\x1bOB"}, {KEY_DOWN}, "kDN3", anywhere, "Alt-Down",
     "open the list of types", {}},
    {Action::insert, {}, {}, {}, nullptr, anywhere, "letters",
     "type a name; in the list jump to the first that starts so", {}},
    {Action::complete, {ctrl('T')}, {}, {}, nullptr, anywhere, "Ctrl-T", "complete the typed name",
     {{in_any_name, "^T: complete", "^T:complete"}}},
    {Action::toggle_hidden, {ctrl('D'), ctrl('H')}, {}, {}, nullptr, anywhere, "Ctrl-D, Ctrl-H",
     "show or hide dot-files (Ctrl-H where it is not Backspace)", {{editing, "^D: dot-files", "^D:dots"}}},
    {Action::refresh, {KEY_F(5), ctrl('R')}, {"[15~"}, {}, nullptr, anywhere, "F5, Ctrl-R", "read the folder again",
     {}},
    {Action::redraw, {ctrl('L')}, {}, {}, nullptr, anywhere, "Ctrl-L", "redraw the screen", {}},
    {Action::help, {KEY_F(1)}, {"OP", "[11~"}, {}, nullptr, anywhere, "F1", "this help",
     {{anywhere & ~in_types_list, "F1: keys", "F1:keys"}}},
    {Action::help, {'?'}, {}, {}, nullptr, in_list, "? (in the list)", "this help", {}},
    {Action::escape, {0x1b}, {}, {}, nullptr, anywhere, "Esc", "cancel; first closes a message, this help or a list",
     {{editing | on_open, "Esc: cancel", nullptr}, {in_types_list, "Esc: close the list", "Esc:close"}}},
    {Action::click, {}, {}, {}, nullptr, anywhere, "click",
     "mark an entry, place the cursor, list types, press a button", {}},
    {Action::double_click, {}, {}, {}, nullptr, anywhere, "double-click", "open the entry", {}},
    {Action::wheel_down, {}, {}, {}, nullptr, anywhere, "wheel", "scroll the list", {}},
    // The start of a bracketed paste; its text is read to the end it marks.
    {Action::paste, {}, {"[200~"}, {}, nullptr, anywhere, nullptr, nullptr, {}},
};

} // namespace

const std::vector<Binding> &bindings()
{
    return table;
}

// An open list of types outranks the focus, so while it is open every key and hint sees
// in_types_list. name_empty picks between the two name places, which is how Backspace's hint reads
// "up" only in an empty box.
unsigned place_of(Focus focus, bool types_open, bool name_empty)
{
    if (types_open)
        return in_types_list;
    switch (focus) {
    case Focus::list: return in_list;
    case Focus::name: return name_empty ? in_empty_name : in_name;
    case Focus::types: return in_types;
    case Focus::open: return on_open;
    case Focus::cancel: return on_cancel;
    }
    // Reached only for a focus outside the cases listed, which counts as the list.
    return in_list;
}

// The place is the only filter: KEY_UP in in_types_list still gives up, since that row is bound
// anywhere, while '?' gives help only in in_list and nothing elsewhere.
std::optional<Action> action_of_code(int code, unsigned place)
{
    for (const Binding &binding : table)
        for (int bound : binding.codes)
            if (bound == code && (binding.places & place))
                return binding.action;
    return std::nullopt;
}

// Sequences match wherever the dialog is, so "[5~" gives page_up in every place.
std::optional<Action> action_of_sequence(const std::string &sequence)
{
    for (const Binding &binding : table)
        for (const std::string &bound : binding.sequences)
            if (bound == sequence)
                return binding.action;
    return std::nullopt;
}

// For Alt sent as ESC then the key: KEY_UP after a lone ESC gives parent, and KEY_DOWN gives
// open_types.
std::optional<Action> action_after_escape(int code)
{
    for (const Binding &binding : table)
        for (int bound : binding.after_escape)
            if (bound == code)
                return binding.action;
    return std::nullopt;
}

// Rows whose keys is nullptr are left out, since the row above names their keys; the paste row has
// neither keys nor words, so it never shows.
std::vector<const Binding *> help_rows()
{
    std::vector<const Binding *> rows;
    for (const Binding &binding : table)
        if (binding.keys)
            rows.push_back(&binding);
    return rows;
}

// Takes every hint of every row, in table order, whose mask meets place and that has words of the
// form asked for; two spaces part the long words, one space the short. In in_list the long line is
// "Up/Down: move  Enter: open  Bksp: up  ^D: dot-files  F1: keys  Esc: cancel"; the short one
// drops Enter and Esc, which have no short words: "Up/Down:move Bksp:up ^D:dots F1:keys".
std::string hint_line(unsigned place, bool short_form)
{
    std::string line;
    for (const Binding &binding : table)
        for (const Hint &hint : binding.hints) {
            const char *text = short_form ? hint.short_text : hint.text;
            if ((hint.places & place) && text)
                line += (line.empty() ? "" : short_form ? " " : "  ") + std::string(text);
        }
    return line;
}

} // namespace comdlg
