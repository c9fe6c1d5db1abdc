/*
 * Runs a program on a pseudo-terminal and feeds all of its output both into output_ and into a
 * Screen, so callers can wait for a frame, for text or for the program's exit. The constructor
 * returns only after the child has exec'd or ended. read_some is the only reader; once the master
 * hangs up, no more reading happens. Exit is seen through a pidfd, or through polling waitpid when
 * there is no pidfd.
 */
#include "session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

double ms_between(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// execv does not search PATH, so argv[0] must be a path; 127 reports a failed exec.
void exec_argv(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

Session::Session(const std::vector<std::string> &argv, const std::string &folder, int width, int height)
    : screen_(width, height)
{
    // winsize takes rows first, then columns.
    winsize size{static_cast<unsigned short>(height), static_cast<unsigned short>(width), 0, 0};
    int exec_seen[2];
    if (pipe2(exec_seen, O_CLOEXEC) != 0)
        std::abort();
    // The start time is taken before the fork, so measured times include forking and exec.
    started_ = Clock::now();
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
        for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) // as a shell starts it, whatever ours ignores
            std::signal(signal, SIG_DFL);
        // The signal mask is inherited across fork and exec, so it is emptied.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        setenv("TERM", "xterm", 1);
        setenv("PWD", folder.c_str(), 1);
        // 126 tells a folder that cannot be entered apart from a failed exec.
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        exec_argv(argv);
    }
    close(exec_seen[1]);
    char none; // exec closes the child's end of the pipe, and the read ends
    while (read(exec_seen[0], &none, 1) < 0 && errno == EINTR)
        continue;
    close(exec_seen[0]);
    // This is -1 where pidfd_open fails; wait_exit then polls waitpid instead.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
}

// A program still running is killed; its output is drained until it ends.
Session::~Session()
{
    if (!reaped_) {
        kill(child_, SIGKILL);
        // If the child has not ended within 5 s, a blocking waitpid still reaps it.
        if (!wait_exit(5000))
            waitpid(child_, nullptr, 0);
    }
    close(pidfd_);
    close(master_);
}

Clock::time_point Session::press(const std::string &key)
{
    Clock::time_point now = Clock::now();
    // A short write marks the terminal as hung up. The time returned is taken before the write, so
    // latency counts from the key press.
    if (write(master_, key.data(), key.size()) != static_cast<ssize_t>(key.size()))
        hung_up_ = true;
    return now;
}

int Session::read_some(int timeout_ms)
{
    if (hung_up_)
        return -1;
    pollfd ready{master_, POLLIN, 0};
    // Returns 0 on timeout, -1 once the terminal is hung up or a read gets an error or end of
    // file, and 1 when data arrived, which also updates last_byte_.
    if (poll(&ready, 1, timeout_ms) != 1)
        return 0;
    char chunk[65536];
    ssize_t n = read(master_, chunk, sizeof chunk);
    if (n <= 0) {
        hung_up_ = true;
        return -1;
    }
    last_byte_ = Clock::now();
    output_.append(chunk, static_cast<size_t>(n));
    screen_.feed(std::string_view(chunk, static_cast<size_t>(n)));
    return 1;
}

// Once shows is true, this only waits quiet_ms for more output. The frame's time is the last byte
// before a quiet spell, not the moment the frame first matched. The deadline applies only while
// the frame is not shown.
std::optional<Clock::time_point> Session::wait_frame(const std::function<bool(const Screen &)> &shows, int timeout_ms)
{
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int left = static_cast<int>(ms_between(Clock::now(), end));
        bool shown = shows(screen_);
        int got = read_some(shown ? quiet_ms : std::max(left, 0));
        if (shown && got != 1)
            return last_byte_;
        if (got < 0 || (got == 0 && left <= 0))
            return std::nullopt;
    }
}

void Session::settle(int ms)
{
    // Reads until ms go by with no output.
    while (read_some(ms) == 1) {
    }
}

bool Session::wait_text(const std::string &text, size_t from, int timeout_ms)
{
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // Searches from the offset from, so earlier output cannot match; checks again every 100 ms.
    while (output_.find(text, from) == std::string::npos)
        if (Clock::now() > end || read_some(100) < 0)
            return false;
    return true;
}

std::optional<Clock::time_point> Session::wait_exit(int timeout_ms)
{
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
        pollfd ready[2] = {{pidfd_, POLLIN, 0}, {hung_up_ ? -1 : master_, POLLIN, 0}};
        // Reading the master while waiting keeps the screen current.
        if (poll(ready, 2, pidfd_ < 0 ? 1 : 10) < 0)
            break;
        Clock::time_point now = Clock::now();
        if ((ready[0].revents & POLLIN) || (pidfd_ < 0 && waitpid(child_, nullptr, WNOHANG) == child_)) {
            if (pidfd_ >= 0)
                waitpid(child_, nullptr, 0);
            reaped_ = true;
            return now;
        }
        if (ready[1].revents)
            read_some(0);
    }
    return std::nullopt;
}

long Session::peak_kib() const
{
    // VmHWM is the peak resident size in kB. It can be read only while the process exists, so this
    // returns -1 once the process has been reaped.
    std::ifstream status("/proc/" + std::to_string(child_) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
