// A program on the slave side of a pseudo-terminal, driven as a person
// drives it: keys written to the master, the screen rebuilt from its output.
//
// When a frame is complete: ncurses sends only what changed since its last
// refresh, in an order of its own, so no byte of the stream marks a frame's
// end. The screen is rebuilt from every byte (screen.h), and a frame counts
// as complete once the rebuilt screen shows what the step must show (the
// help line, the folder, the expected rows in order, the name box's text)
// and the output has then stayed quiet for quiet_ms. The time taken is that
// of the last byte received before the quiet, so the quiet wait itself is
// never counted.
#pragma once

#include "screen.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to);

// In a child: runs argv[0] with argv, or ends with 127.
[[noreturn]] void exec_argv(const std::vector<std::string> &argv);

class Session {
public:
    static constexpr int quiet_ms = 25;

    // Starts argv in folder on a terminal of width x height (TERM=xterm);
    // returns once it runs, so that no key reaches the terminal before the
    // program has made it its own.
    Session(const std::vector<std::string> &argv, const std::string &folder, int width, int height);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    Clock::time_point started() const { return started_; }
    const Screen &screen() const { return screen_; }
    const std::string &output() const { return output_; }
    pid_t pid() const { return child_; }

    // Writes a key; returns when it was written.
    Clock::time_point press(const std::string &key);
    // The time of the frame's last byte once shows(screen) holds and the
    // output went quiet; nothing if it did not within timeout_ms.
    std::optional<Clock::time_point> wait_frame(const std::function<bool(const Screen &)> &shows, int timeout_ms = 10000);
    // Reads until the output has been quiet for ms.
    void settle(int ms);
    // Reads until text shows in the raw output after from.
    bool wait_text(const std::string &text, size_t from, int timeout_ms = 10000);
    // When the program ended, reading its output meanwhile; nothing if it
    // did not within timeout_ms.
    std::optional<Clock::time_point> wait_exit(int timeout_ms);
    // Peak resident memory (VmHWM) in KiB.
    long peak_kib() const;

private:
    // 1: output read; 0: none within the timeout; -1: the terminal hung up.
    int read_some(int timeout_ms);

    Clock::time_point started_;
    Screen screen_;
    std::string output_;
    Clock::time_point last_byte_;
    pid_t child_ = -1;
    int master_ = -1, pidfd_ = -1;
    bool hung_up_ = false, reaped_ = false;
};
