// The one table of keys: what each key does, its line in the help panel and
// its words on the hint line all come from it.
#pragma once

#include "terminal/browse/event.h"

#include <optional>
#include <string>
#include <vector>

namespace comdlg {

// Where the dialog is, as keys and hints see it.
enum Place : unsigned {
    in_list = 1U << 0,
    in_empty_name = 1U << 1, // the name box, empty
    in_name = 1U << 2,       // the name box, holding text
    in_types = 1U << 3,
    in_types_list = 1U << 4, // the open list of types
    on_open = 1U << 5,
    on_cancel = 1U << 6,
};
constexpr unsigned in_any_name = in_empty_name | in_name;
constexpr unsigned anywhere = in_list | in_any_name | in_types | in_types_list | on_open | on_cancel;

unsigned place_of(Focus focus, bool types_open, bool name_empty);

// Words for the hint line where places holds; short_text, if any, for a narrow screen.
struct Hint {
    unsigned places;
    const char *text, *short_text;
};

struct Binding {
    Action action;
    std::vector<int> codes;             // curses key codes or bytes
    std::vector<std::string> sequences; // after ESC, where the terminal description lacks the key
    std::vector<int> after_escape;      // codes that a lone ESC before makes this key (Alt as ESC)
    const char *capability;             // a terminfo key whose code binds too, or nullptr
    unsigned places;                    // where the key does this
    const char *keys;                   // the help panel's line; nullptr: the line of the row above tells it
    const char *does;
    std::vector<Hint> hints;
};

const std::vector<Binding> &bindings();

// What a key does where the dialog is.
std::optional<Action> action_of_code(int code, unsigned place);
std::optional<Action> action_of_sequence(const std::string &sequence);
std::optional<Action> action_after_escape(int code);

// The help panel's lines, "keys" and "does" for each.
std::vector<const Binding *> help_rows();

// The hint line's words where the dialog is, long or short.
std::string hint_line(unsigned place, bool short_form);

} // namespace comdlg
