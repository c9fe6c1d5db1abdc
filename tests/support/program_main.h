// The one main of the whole-program tests. Each test file defines
// this_test; the command line is [gtest flags] [options] command..., where
// command runs the program under test.
#pragma once

#include <string>
#include <vector>

struct ProgramTest {
    const char *usage; // what follows gtest's flags, for the usage line
    // Takes one option before the command; nullptr: the file takes none.
    bool (*option)(const std::string &word);
    // Registers the cases made at run time, before they are listed; or nullptr.
    void (*register_cases)();
    // Takes the command, its first word made absolute, before the tests run,
    // and adds the file's environments; false: not a command it takes.
    bool (*start)(const std::vector<std::string> &command);
};

extern const ProgramTest this_test;
