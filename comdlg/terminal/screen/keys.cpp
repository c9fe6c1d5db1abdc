#include "keys.h"

#include "bindings.h"
#include "session.h"
#include "tunables.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include <curses.h>

namespace comdlg {

namespace {

Input act(Event event)
{
    Input input;
    input.kind = Input::act;
    input.event = std::move(event);
    return input;
}

Input act(Action action)
{
    if (action == Action::redraw) {
        Input input;
        input.kind = Input::redraw;
        return input;
    }
    return act(key(action));
}

Input at_cell(Input::Kind kind, int row, int column)
{
    Input input;
    input.kind = kind;
    input.row = row;
    input.column = column;
    return input;
}

// What the key table binds a code to where the dialog is; nothing if it binds none.
Input bound(int code, unsigned place)
{
    std::optional<Action> action = action_of_code(code, place);
    return action ? act(*action) : Input{};
}

// The next key or byte, or ERR when none comes within the time (0: none waiting).
int key_within(int ms)
{
    wtimeout(stdscr, ms);
    int key = wgetch(stdscr);
    wtimeout(stdscr, -1);
    return key;
}

enum class Bytes { character, incomplete, invalid };

Bytes decode(const std::string &bytes)
{
    std::mbstate_t state{};
    size_t length = std::mbrlen(bytes.data(), bytes.size(), &state);
    if (length == static_cast<size_t>(-2))
        return Bytes::incomplete;
    return length == static_cast<size_t>(-1) ? Bytes::invalid : Bytes::character;
}

// One typed character in the locale's encoding, from its first byte on.
// Bytes that make no character in the locale are typed as they are: a
// name is bytes, and the screen shows such bytes escaped.
std::string typed_character(int first)
{
    std::string bytes(1, static_cast<char>(first));
    while (decode(bytes) == Bytes::incomplete) {
        int next = key_within(key_gap_ms);
        if (next == ERR)
            break;
        if (next >= KEY_MIN || decode(bytes + static_cast<char>(next)) == Bytes::invalid) {
            ungetch(next);
            break;
        }
        bytes += static_cast<char>(next);
    }
    return bytes;
}

// The rest of a sequence after ESC: "[", parameters and one final byte, or
// "O" and one byte.
std::string control_sequence(int introducer)
{
    std::string sequence(1, static_cast<char>(introducer));
    while (sequence.size() < 32) {
        int next = key_within(key_gap_ms);
        if (next == ERR)
            break;
        if (next >= KEY_MIN) {
            ungetch(next);
            break;
        }
        sequence += static_cast<char>(next);
        if (introducer == 'O' || (next >= 0x40 && next <= 0x7e))
            break;
    }
    return sequence;
}

// A press of the left button; a second one on the same row soon after is a double click.
Input left_press(Keyboard &keyboard, int row, int column)
{
    long long now = now_ms();
    bool twice = row == keyboard.last_click_row && now - keyboard.last_click_ms <= click_interval_ms;
    keyboard.last_click_ms = twice ? -1 : now;
    keyboard.last_click_row = row;
    return at_cell(twice ? Input::double_click : Input::click, row, column);
}

// A mouse report in the SGR encoding ("[<button;column;row" and M for a
// press, m for a release), which curses decodes only where the terminal
// description says the terminal sends it.
Input sgr_mouse(const std::string &sequence, Keyboard &keyboard)
{
    int button = 0, column = 0, row = 0;
    char end = 0;
    if (std::sscanf(sequence.c_str(), "[<%d;%d;%d%c", &button, &column, &row, &end) != 4 || end != 'M')
        return {};
    switch (button) {
    case 0: return left_press(keyboard, row - 1, column - 1);
    case 64: return act(Action::wheel_up);
    case 65: return act(Action::wheel_down);
    default: return {};
    }
}

// Curses gives presses only (it waits for no release): double clicks are
// told here, as for the SGR reports, so a key typed after a click is never
// held back or put before it.
Input curses_mouse(Keyboard &keyboard)
{
    MEVENT mouse;
    if (getmouse(&mouse) != OK)
        return {};
    if (mouse.bstate & BUTTON4_PRESSED)
        return act(Action::wheel_up);
    if (mouse.bstate & BUTTON5_PRESSED)
        return act(Action::wheel_down);
    if (mouse.bstate & BUTTON1_PRESSED)
        return left_press(keyboard, mouse.y, mouse.x);
    return {};
}

// ESC alone is Esc. With more after it, it is a key the terminal
// description does not name, or Alt with a key.
Input after_escape(Keyboard &keyboard)
{
    int next = key_within(0); // curses has waited for the rest already
    if (next == ERR)
        return bound(0x1b, keyboard.place);
    if (std::optional<Action> action = action_after_escape(next))
        return act(*action);
    std::string prefix;
    if (next == 0x1b) {
        prefix = "\x1b";
        next = key_within(key_gap_ms);
        if (next != '[' && next != 'O') { // Esc twice
            if (next != ERR)
                ungetch(next);
            ungetch(0x1b);
            return bound(0x1b, keyboard.place);
        }
    }
    if (next != '[' && next != 'O')
        return {};
    std::string sequence = prefix + control_sequence(next);
    if (sequence.compare(0, 2, "[<") == 0)
        return sgr_mouse(sequence, keyboard);
    if (std::optional<Action> action = action_of_sequence(sequence))
        return act(*action);
    return {};
}

} // namespace

Keyboard open_keyboard()
{
    Keyboard keyboard;
    auto code_of = [](const char *capability) {
        const char *sequence = tigetstr(capability);
        return sequence && sequence != reinterpret_cast<char *>(-1) ? key_defined(sequence) : 0;
    };
    for (const Binding &binding : bindings()) {
        if (int code = binding.capability ? code_of(binding.capability) : 0; code > 0)
            keyboard.named.push_back({code, binding.action});
        // A sequence the description names under a capability of its own
        // (linux has ESC [ Z so) comes as that key's code, not after ESC.
        for (const std::string &sequence : binding.sequences)
            if (int code = key_defined(("\x1b" + sequence).c_str()); code > 0)
                keyboard.named.push_back({code, binding.action});
    }
    keyboard.erase = static_cast<unsigned char>(erasechar());
    return keyboard;
}

bool key_comes_within(int ms)
{
    int key = key_within(ms);
    if (key == ERR)
        return false;
    ungetch(key);
    return true;
}

Input read_input(Keyboard &keyboard)
{
    int key = wgetch(stdscr);
    if (key == ERR)
        return {};
    if (key == KEY_RESIZE)
        return at_cell(Input::resize, 0, 0);
    if (key == KEY_MOUSE)
        return curses_mouse(keyboard);
    if (key == 0x1b)
        return after_escape(keyboard);
    for (const auto &[code, action] : keyboard.named)
        if (key == code)
            return act(action);
    if (keyboard.erase > 0 && key == keyboard.erase)
        return bound(KEY_BACKSPACE, keyboard.place);
    if (std::optional<Action> action = action_of_code(key, keyboard.place))
        return act(*action);
    if (key < 0x20 || key >= KEY_MIN)
        return {};
    return act(typed(typed_character(key), static_cast<long>(now_ms())));
}

} // namespace comdlg
