// What the tests that drive a program's window on a display of their own
// share: the X server, the program with its input a pipe, and waiting.
#pragma once

#include "process.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

// A step that did not reach its state in time.
struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Polls done until it holds; throws StepFailed(step) after the deadline.
template <class Done> void poll_until(Done done, std::chrono::milliseconds deadline, const std::string &step)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            throw StepFailed(step);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// One line from fd, without its newline; what came when the deadline passed.
std::string read_line(int fd, std::chrono::milliseconds deadline);

// Those of the commands that are not on PATH, each after a space; "" when all are.
std::string missing_commands(const std::vector<const char *> &commands);

// An X server on a free display of its own, ended with the object.
class XServer {
public:
    explicit XServer(const std::string &screen = "1024x768x24");
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    const std::string &display() const { return display_; } // ":N"; empty when it did not start

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The program, its standard input a pipe the test writes to, its standard
// output and error files.
class Probe {
public:
    Probe(std::vector<std::string> command, std::vector<std::pair<std::string, std::string>> env);
    ~Probe();
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    void feed(const std::string &text);
    // Waits for the program to end; its input stays open until then.
    int status(std::chrono::milliseconds deadline = std::chrono::seconds(60));
    std::string out() const;
    std::string err() const;

private:
    std::filesystem::path dir;
    pid_t pid = -1;
    int input = -1;
};
