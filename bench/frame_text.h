// Reading a dialog's frame off the rebuilt screen, as a person reads it.
#pragma once

#include "screen.h"

#include <string>
#include <vector>

std::string trimmed(const std::string &text);

// The text inside a box's brackets, on the row its label starts.
std::string box(const Screen &screen, const std::string &label);
std::string name_box(const Screen &screen);

// The list starts with a ".." row.
bool shows_up_row(const Screen &screen);

// The whole frame is up (ncurses draws from the top down: the bottom row,
// the help line, comes last), in folder, and the list's first rows are the
// expected ones in order (a ".." row above them is allowed).
bool shows_top(const Screen &screen, const std::string &folder, const std::vector<std::string> &expected);

// The list's foot ("-- 250 of 1,000 shown, ...") gives kept entries shown.
bool shows_kept(const Screen &screen, size_t kept);

// A list row with more than its entry's name: details (size, date) shown.
bool shows_details(const Screen &screen);
