// Turns what the terminal sends (keys, escape sequences, mouse reports)
// into the dialog's actions.
#pragma once

#include "terminal/draw/bindings.h"
#include "terminal/browse/event.h"

#include <utility>
#include <vector>

namespace comdlg {

// One thing read from the terminal.
struct Input {
    enum Kind { nothing, act, click, double_click, redraw, resize } kind = nothing;
    Event event; // act
    int row = 0, column = 0;            // click, double_click: the cell, from 0
    bool mouse = false;                 // read from a mouse report
};

// What reading keys needs to remember.
struct KeyDecoder {
    std::vector<std::pair<int, Action>> named; // codes curses gives keys the description names (Alt-Up)
    unsigned place = in_empty_name; // where the dialog is, which some keys depend on
    int erase = 0;                // the terminal's own erase character (stty erase), which is Backspace
    long long last_click_ms = -1;
    int last_click_row = -1;
    bool button_down = false; // a press of the left button was read, its release not yet
};

// Once the screen is set up.
KeyDecoder open_key_decoder();

// Waits for the next key, mouse report or change of size (COLS and LINES tell the new one).
Input read_input(KeyDecoder &keyboard);

// Reads the release of the left button when its press was read and the
// release was not, with the reports before it, for at most release_wait_ms:
// a report left behind would reach whatever reads the terminal next.
// Keys typed while the button is down are read with it.
void read_the_release(KeyDecoder &keyboard);

// Whether a key comes within ms (0: whether one is there already); it stays
// to be read.
bool key_comes_within(int ms);

} // namespace comdlg
