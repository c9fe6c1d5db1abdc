/*
 * Tests LongWork, which runs a job on another thread while it watches a KeySource, and whose job
 * ends once its StopToken asks it to. PipeKeys plays the keyboard: type() writes bytes in,
 * keep_waiting() drains every byte there into kept and says whether an Esc was among them, and
 * keep_escape() marks a hang-up in kept. Each test types keys or hangs up, runs work through
 * start() then finish(), and checks whether the work was stopped and what was kept.
 */
#include "terminal/disk/worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace comdlg;

namespace {

// Keys from a pipe, or from a pseudo-terminal as a terminal sends them:
// each byte is a key, 0x1b is Esc. A terminal that goes away reads as
// ready and hung up at once, a pipe as hung up alone.
class PipeKeys : public KeySource {
public:
    enum Kind { pipe, terminal };
    explicit PipeKeys(Kind kind = pipe)
    {
        if (kind == pipe) {
            // Non-blocking, so the read loop in keep_waiting ends when no byte is left instead of
            // waiting for more.
            EXPECT_EQ(pipe2(ends_, O_NONBLOCK | O_CLOEXEC), 0);
            return;
        }
        // openpty gives the master to ends_[1], the end typed into, and the slave to ends_[0],
        // read as a program reads its terminal.
        EXPECT_EQ(openpty(&ends_[1], &ends_[0], nullptr, nullptr, nullptr), 0);
        termios raw{};
        tcgetattr(ends_[0], &raw);
        // Raw mode hands each byte over at once, unechoed and uninterpreted, so Esc and the
        // letters reach the reader as typed.
        cfmakeraw(&raw);
        tcsetattr(ends_[0], TCSANOW, &raw);
        fcntl(ends_[0], F_SETFL, O_NONBLOCK);
    }
    ~PipeKeys() override
    {
        for (int end : ends_)
            if (end >= 0)
                close(end);
    }
    void type(const std::string &keys) { EXPECT_EQ(write(ends_[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
    void hang_up() { close(std::exchange(ends_[1], -1)); }

    int fd() const override { return ends_[0]; }
    bool comes_within(int) override { return false; }
    bool keep_waiting() override
    {
        bool escape = false;
        // Reads a byte at a time until read fails (nothing left) or returns 0 (the writer is
        // gone), so kept gets every key in the order typed.
        for (char c; read(ends_[0], &c, 1) == 1;) {
            kept += c;
            escape |= c == '\x1b';
        }
        return escape;
    }
    // A visible marker, so a test can tell a hang-up from a typed Esc.
    void keep_escape() override { kept += "<hung up>"; }

    std::string kept;

private:
    int ends_[2] = {-1, -1};
};

// Work that runs until it is stopped, or for a while; whether it was stopped.
bool run_until_stopped(PipeKeys &keys, int alone_ms, std::chrono::milliseconds most)
{
    StopToken stop;
    bool stopped = false;
    LongWork worker;
    worker.start(
        [&] {
            // The work also ends by itself after most, so a test where nothing stops it still
            // finishes; stopped then says which way it ended.
            auto end = std::chrono::steady_clock::now() + most;
            while (!stop.stop_requested() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stopped = stop.stop_requested();
        },
        stop);
    worker.finish(keys, alone_ms);
    return stopped;
}

// Work that runs until its stop is asked for, then says it stopped.
std::function<void()> work_until_stopped(const StopToken &stop, bool &stopped)
{
    // Captures by reference: stop and stopped must outlive the run, and the work never ends unless
    // its stop is asked for.
    return [&stop, &stopped] {
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopped = true;
    };
}

TEST(long_work, an_esc_typed_during_work_stops_it_and_is_kept)
{
    PipeKeys keys;
    keys.type("ab\x1b");
    EXPECT_TRUE(run_until_stopped(keys, 0, std::chrono::seconds(20)));
    EXPECT_EQ(keys.kept, "ab\x1b") << "every key is kept for the loop, in order";
}

TEST(long_work, one_worker_does_work_after_work_each_with_its_own_stop)
{
    PipeKeys keys;
    LongWork worker;
    // One worker reused; each pass gets a fresh StopToken, and kept grows across both passes.
    for (const char *typed : {"a\x1b", "b\x1b"}) {
        StopToken stop;
        bool stopped = false;
        keys.type(typed);
        worker.start(work_until_stopped(stop, stopped), stop);
        worker.finish(keys, 0);
        EXPECT_TRUE(stopped) << typed;
    }
    EXPECT_EQ(keys.kept, "a\x1b" "b\x1b");
}

TEST(long_work, a_worker_going_away_stops_its_work_and_waits_for_it)
{
    StopToken stop;
    bool stopped = false;
    {
        LongWork worker;
        worker.start(work_until_stopped(stop, stopped), stop);
    }
    EXPECT_TRUE(stopped);
}

TEST(long_work, other_keys_are_kept_and_stop_nothing)
{
    PipeKeys keys;
    keys.type("ab");
    EXPECT_FALSE(run_until_stopped(keys, 0, std::chrono::milliseconds(200)));
    EXPECT_EQ(keys.kept, "ab");
}

TEST(long_work, the_terminal_going_away_stops_the_work_with_an_esc)
{
    for (PipeKeys::Kind kind : {PipeKeys::pipe, PipeKeys::terminal}) {
        SCOPED_TRACE(kind == PipeKeys::pipe ? "a pipe" : "a pseudo-terminal");
        PipeKeys keys(kind);
        // Hung up before the work starts: kept must hold only the marker, with no Esc byte.
        keys.hang_up();
        EXPECT_TRUE(run_until_stopped(keys, 0, std::chrono::seconds(5)));
        EXPECT_EQ(keys.kept, "<hung up>");
    }
}

TEST(long_work, keys_typed_during_short_work_are_left_to_be_read_after_it)
{
    PipeKeys keys;
    keys.type("a");
    // An alone_ms of 1000 against work of 10 ms: the test expects the key to stay unread in the
    // pipe.
    EXPECT_FALSE(run_until_stopped(keys, 1000, std::chrono::milliseconds(10)));
    EXPECT_EQ(keys.kept, "") << "read where the work leaves the dialog";
}

} // namespace
