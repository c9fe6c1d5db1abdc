// The terminal dialog's tunables, in one place.
#pragma once

#include <cstddef>

namespace comdlg {

// Keys.
constexpr int key_gap_ms = 50;          // the longest gap inside one key sent in pieces; a lone ESC is Esc after it
constexpr int click_interval_ms = 500;  // the longest time between the presses of a double click: the platform's
constexpr long jump_pause_ms = 1000;    // characters typed in the list further apart start a new jump
constexpr long wheel_step = 3;           // rows (or help lines) a step of the mouse wheel scrolls
constexpr int release_wait_ms = 500;    // how long the release of the click that ended the dialog is waited for
constexpr int paste_gap_ms = 1000;      // a paste whose end has not come after this long a gap ends there (over ssh it comes in pieces)

constexpr int long_work_ms = 100;       // a read this long shows in the foot what it has read so far, and the frame comes up

// Following the folder shown.
constexpr int key_wait_ms = 250;        // a wait for a key in turn with the watch (curses sees a resize only while it reads)
constexpr long look_again_ms = 1000;    // without a watch, how often the folder's time is looked at
constexpr size_t changes_looked_up = 1024; // more changed names at once are read as a whole folder

// Reading a folder.
constexpr size_t read_batch = 16384;       // entries read between two checks for a key that stops the read
constexpr size_t lookups_per_check = 256;  // links looked up (a few microseconds each) between two checks
constexpr size_t read_piece = size_t{512} * 1024; // bytes of a big folder asked of the kernel at once
constexpr size_t rows_ahead = 128;         // rows put in order with the first screenful, in the same pass: the keys of the first eight pages need no more
constexpr size_t order_step = 1024;        // entries a step of ordering sorts: well under a millisecond however long the list
constexpr size_t merge_step = 512;         // rows a step of ordering merges into place, as short
constexpr size_t touch_step = 16384;       // entries a step copies or numbers into new memory, which is slow to touch the first time
constexpr size_t take_step = 65536;        // entries of a folder in order a step looks at for the filter, as short

// The screen.
constexpr long long whole_frame_ms = 100;      // the frame after a key is sent whole, every cell, at most this often
constexpr int min_width = 40, min_height = 12; // below this only a notice is drawn
constexpr int details_width = 100;             // sizes and dates are shown from this width on

} // namespace comdlg
