// The floor programs run as the dialog is: a process started on a
// pseudo-terminal and timed from outside.
#pragma once

#include "screen.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FloorRun {
    double outside_ms = 0; // from fork to its answer on the terminal, as the dialog's first frame is timed
    double work_ms = 0;    // its own timing of the work
    size_t count = 0;      // entries kept
};

// Runs a floor program that lies beside this one (floor_list, ...).
std::optional<FloorRun> run_floor(const std::string &program, const std::vector<std::string> &arguments);

// Runs floor_frame in folder on a terminal width x 24, as the dialog is
// started, and times it as the first frame is: from fork to the last byte
// of the frame shows(screen) accepts; nothing if no such frame came.
std::optional<double> run_frame_floor(const std::string &folder, const std::string &suffix, const std::string &type,
                                      int width, const std::function<bool(const Screen &)> &shows);

// `ls -f` with its output thrown away, from fork to its end.
double time_ls(const std::string &folder);

// What the list must show, in the floor's order ("name/" for a folder).
std::vector<std::string> expected_list(const std::string &folder, const std::string &suffix);
