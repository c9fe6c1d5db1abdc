#include "terminal/tty/keys.h"

#include "terminal/draw/bindings.h"
#include "terminal/tty/clock.h"
#include "terminal/tunables.h"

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

// The next key or byte, or ERR when none comes within the time (0: none
// waiting, -1: no limit).
int key_within(int ms)
{
    // Curses would decode the terminal's mouse reports too, but it takes
    // the reports that come in one read (a double click over ssh) for one;
    // and it takes them back whenever it turns the mouse on (after fg).
    keyok(KEY_MOUSE, FALSE);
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
Input left_press(KeyDecoder &keyboard, int row, int column)
{
    long long now = now_ms();
    bool twice = row == keyboard.last_click_row && now - keyboard.last_click_ms <= click_interval_ms;
    keyboard.last_click_ms = twice ? -1 : now;
    keyboard.last_click_row = row;
    return at_cell(twice ? Input::double_click : Input::click, row, column);
}

// One report of the terminal's mouse: its button (0 the left one, 64 and
// 65 the wheel), its cell from 1, and whether it is a press.
Input mouse_report(KeyDecoder &keyboard, int button, int column, int row, bool press)
{
    Input input;
    if (button == 0) {
        keyboard.button_down = press;
        if (press)
            input = left_press(keyboard, row - 1, column - 1);
    } else if (press && (button == 64 || button == 65)) {
        input = act(button == 64 ? Action::wheel_up : Action::wheel_down);
    }
    input.mouse = true;
    return input;
}

// A mouse report in the SGR encoding: "[<button;column;row", then M for a
// press, m for a release.
Input sgr_mouse(const std::string &sequence, KeyDecoder &keyboard)
{
    int button = 0, column = 0, row = 0;
    char end = 0;
    if (std::sscanf(sequence.c_str(), "[<%d;%d;%d%c", &button, &column, &row, &end) != 4)
        return {};
    if (end != 'M' && end != 'm')
        return {};
    return mouse_report(keyboard, button, column, row, end == 'M');
}

// A mouse report in the X10 encoding: after "[M", three bytes of 32 plus
// the button (3 a release, of whichever button), the column and the row.
Input x10_mouse(KeyDecoder &keyboard)
{
    int bytes[3];
    for (int &byte : bytes) {
        byte = key_within(key_gap_ms);
        if (byte < 32 || byte > 0xff)
            return {};
    }
    int button = bytes[0] - 32;
    bool release = button == 3;
    return mouse_report(keyboard, release ? 0 : button, bytes[1] - 32, bytes[2] - 32, !release);
}

// The console's mouse, which curses reads apart from the terminal's bytes
// (the terminal's reports are decoded above, one at a time).
Input curses_mouse(KeyDecoder &keyboard)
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

// A bracketed paste's text, read to the sequence that ends it, so that no
// byte of it is left for whatever reads the terminal next. The keys curses
// would make of it are none of its text; a change of size waits its turn.
std::string paste_text()
{
    static const std::string end = "\x1b[201~";
    std::string text;
    bool resized = false;
    for (int next; (next = key_within(paste_gap_ms)) != ERR;) {
        if (next >= KEY_MIN) {
            resized = resized || next == KEY_RESIZE;
            continue;
        }
        text += static_cast<char>(next);
        if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0) {
            text.resize(text.size() - end.size());
            break;
        }
    }
    if (resized)
        ungetch(KEY_RESIZE);
    return text;
}

// ESC alone is Esc. With more after it, it is a key the terminal
// description does not name, or Alt with a key.
Input after_escape(KeyDecoder &keyboard)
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
    if (sequence == "[M")
        return x10_mouse(keyboard);
    std::optional<Action> action = action_of_sequence(sequence);
    if (action == Action::paste)
        return act(pasted(paste_text()));
    if (action)
        return act(*action);
    return {};
}

// What a key read from curses stands for.
Input input_of(int key, KeyDecoder &keyboard)
{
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

} // namespace

KeyDecoder open_key_decoder()
{
    KeyDecoder keyboard;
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

Input read_input(KeyDecoder &keyboard) { return input_of(key_within(-1), keyboard); }

void read_the_release(KeyDecoder &keyboard)
{
    long long end = now_ms() + release_wait_ms;
    // A key typed while the button is still down is taken with the click:
    // stopping at it would leave the release behind.
    for (long long left = release_wait_ms; keyboard.button_down && left > 0; left = end - now_ms()) {
        int key = key_within(static_cast<int>(left));
        if (key == ERR)
            return;
        input_of(key, keyboard);
    }
}

} // namespace comdlg
