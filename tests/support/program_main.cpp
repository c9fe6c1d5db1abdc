#include "support/program_main.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Input written to a program that has ended fails that step, rather
    // than ending the whole test unreported; its children reset it.
    signal(SIGPIPE, SIG_IGN);
    if (this_test.register_cases)
        this_test.register_cases();
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    int first = 1;
    while (first < argc && this_test.option && this_test.option(argv[first]))
        ++first;
    std::vector<std::string> command(argv + first, argv + argc);
    // The program runs in folders of its own: a relative path would be lost.
    // A bare name is a command found on PATH.
    if (!command.empty() && command[0].find('/') != std::string::npos)
        command[0] = std::filesystem::absolute(command[0]).string();
    if (command.empty() || !this_test.start(command)) {
        std::fprintf(stderr, "usage: %s\n", this_test.usage);
        return 2;
    }
    return RUN_ALL_TESTS();
}
