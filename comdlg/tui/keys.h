// Turns what the terminal sends (keys, escape sequences, mouse reports)
// into the dialog's actions.
#pragma once

#include "dialog.h"

namespace comdlg {

// One thing read from the terminal.
struct Input {
    enum Kind { nothing, act, click, double_click, redraw } kind = nothing;
    Event event{Action::escape, "", 0}; // act
    int row = 0, column = 0;            // click, double_click: the cell, from 0
};

// What reading keys needs to remember.
struct Keyboard {
    int alt_up = 0, alt_down = 0; // the codes curses gives Alt-Up and Alt-Down, when the description names them
    long long last_click_ms = -1;
    int last_click_row = -1;
};

// The longest gap between the bytes of one key that still leaves them one
// key (a key sent in pieces); a lone ESC is Esc once it has passed.
constexpr int key_gap_ms = 125;

// The longest time between the presses of a double click.
constexpr int click_interval_ms = 200;

// Once the screen is set up.
Keyboard open_keyboard();

// Waits for the next key, mouse report or change of size.
Input read_input(Keyboard &keyboard);

// Whether a key comes within ms (0: whether one is there already); it stays
// to be read.
bool key_comes_within(int ms);

// Milliseconds on a clock that only goes forward.
long long now_ms();

} // namespace comdlg
