// Starting and waiting for the programs the tests drive.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

// The status with which scripts/run-i386 ends, after one line on standard
// error saying why, where this machine cannot run the command it was given.
constexpr int cannot_run_here = 77;

struct Spawn {
    std::vector<std::string> argv;
    std::string dir;                                        // empty: this one
    std::vector<std::pair<std::string, std::string>> env;   // added to ours
    int in = -1, out = -1, err = -1;                        // -1: inherited
};

// Starts a child; its descriptors other than the three given are closed.
pid_t spawn(const Spawn &spawn);

// The child's exit status, 128+N when signal N ended it (as a shell gives
// it), or -1 when it did not end by itself within the deadline (it is then
// killed).
int wait_exit(pid_t pid, std::chrono::milliseconds deadline);

// Runs a child to its end and returns its standard output; a child that
// outlives the deadline is killed. status, when given, receives wait_exit's.
std::string capture(Spawn child, std::chrono::milliseconds deadline, int *status = nullptr);
