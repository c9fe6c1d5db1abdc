// The terminal dialog in a pseudo-terminal of 80x24: the time from start to
// the first complete frame in a folder of 100,000 files against the floor
// (reading and sorting the names), the time from a key press to the updated
// frame there, the time from a lone Esc to the end of the process, and
// resident memory after 500 passes against after 10.
// Usage: terminal_bench openprobe
#include "big_folder.h"

#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A program on the slave side of a pseudo-terminal, its output read here.
struct Pty {
    int master = -1;
    pid_t child = -1;
    std::string seen;

    Pty(const std::vector<std::string> &argv, const std::string &folder)
    {
        winsize size{24, 80, 0, 0};
        child = forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            setenv("TERM", "xterm", 1);
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            std::vector<char *> args;
            for (const std::string &arg : argv)
                args.push_back(const_cast<char *>(arg.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }

    // Lets the child end by itself (closing the master first would hang it
    // up), draining its output; after ten seconds it is killed.
    ~Pty()
    {
        auto end = Clock::now() + std::chrono::seconds(10);
        while (waitpid(child, nullptr, WNOHANG) == 0) {
            if (Clock::now() > end) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
                break;
            }
            read_some(10);
        }
        close(master);
    }

    // Reads until text shows after from; false after ten seconds or at the end.
    bool read_until(const std::string &text, size_t from)
    {
        auto end = Clock::now() + std::chrono::seconds(10);
        while (seen.find(text, from) == std::string::npos)
            if (Clock::now() > end || read_some(100) < 0)
                return false;
        return true;
    }

    // 1: output read; 0: none within the timeout; -1: the child has gone.
    int read_some(int timeout_ms)
    {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, timeout_ms) != 1)
            return 0;
        char chunk[65536];
        ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0)
            return -1;
        seen.append(chunk, static_cast<size_t>(n));
        return 1;
    }

    // After a key: the time until the burst of output it caused has ended.
    double key_to_frame(const char *key)
    {
        size_t before = seen.size();
        auto start = Clock::now();
        if (write(master, key, std::strlen(key)) < 0)
            return -1;
        auto last = start;
        while (read_some(seen.size() == before ? 1000 : 5) == 1)
            last = Clock::now();
        return seen.size() == before ? -1 : std::chrono::duration<double, std::milli>(last - start).count();
    }

    // After a key that ends the dialog's process: the time until it has ended.
    double key_to_exit(const char *key)
    {
        auto start = Clock::now();
        if (write(master, key, std::strlen(key)) < 0)
            return -1;
        while (waitpid(child, nullptr, WNOHANG) == 0) {
            if (ms_since(start) > 10000)
                return -1;
            read_some(1);
        }
        return ms_since(start);
    }
};

const char frame_end[] = "Tab: next part";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void first_frame_and_keys(const std::string &openprobe)
{
    std::vector<double> floors, frames, keys;
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        read_and_sort(big_folder());
        floors.push_back(ms_since(start));
    }
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        Pty pty({openprobe}, big_folder());
        if (!pty.read_until(frame_end, 0)) {
            std::printf("the dialog drew no frame\n");
            return;
        }
        frames.push_back(ms_since(start));
        for (int key = 0; run == 0 && key < 50; ++key)
            keys.push_back(pty.key_to_frame(key % 10 == 9 ? "\x1b[6~" : "\x1bOB")); // PgDn, Down
        if (write(pty.master, "\x1b", 1) < 0)
            return;
    }
    double floor = median(floors), frame = median(frames);
    std::printf("floor (read and sort 100,000 names): %.1f ms\n", floor);
    std::printf("start to first frame, 100,000 files: %.1f ms, %.2f times the floor (goal: at most 2)\n", frame,
                frame / floor);
    std::printf("key to updated frame there: median %.2f ms, worst %.2f ms (goal: under 16 ms)\n", median(keys),
                *std::max_element(keys.begin(), keys.end()));
}

// A lone Esc waits out the time in which the rest of a key could still come.
void escape_to_exit(const std::string &openprobe)
{
    std::string dir_template = (std::filesystem::temp_directory_path() / "openprobe_esc.XXXXXX").string();
    std::string folder = mkdtemp(dir_template.data());
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        Pty pty({openprobe}, folder);
        if (!pty.read_until(frame_end, 0)) {
            std::printf("the dialog drew no frame\n");
            break;
        }
        times.push_back(pty.key_to_exit("\x1b"));
    }
    std::filesystem::remove_all(folder);
    if (!times.empty())
        std::printf("lone Esc to the end of the process: median %.1f ms, worst %.1f ms (goal: under 150 ms)\n",
                    median(times), *std::max_element(times.begin(), times.end()));
}

// Resident memory of a process, from smaps_rollup, which walks its page
// tables (statm's counters are kept in per-thread batches and can be off).
long resident_kib(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4));
    return -1;
}

// openprobe itself, a file confirmed in every pass; measured from outside
// while its dialog waits for a key.
void memory_over_passes(const std::string &openprobe)
{
    std::string dir_template = (std::filesystem::temp_directory_path() / "openprobe_rss.XXXXXX").string();
    std::string folder = mkdtemp(dir_template.data());
    for (const char *name : {"notes.txt", "README", "a.ext", "b.ext"})
        std::ofstream(folder + "/" + name) << "x\n";
    long after_10 = 0, after_500 = 0;
    {
        Pty pty({openprobe}, folder);
        for (int pass = 1; pass <= 500; ++pass) {
            if (!pty.read_until(frame_end, pty.seen.size())) {
                std::printf("pass %d drew no frame\n", pass);
                break;
            }
            if (pass == 10)
                after_10 = resident_kib(pty.child);
            if (pass == 500)
                after_500 = resident_kib(pty.child);
            const char *answer = pass == 500 ? "\x1b" : "notes.txt\r";
            size_t from = pty.seen.size();
            if (write(pty.master, answer, std::strlen(answer)) < 0 ||
                (pass < 500 && !pty.read_until("notes.txt, ", from)) || (pass < 500 && write(pty.master, "\r", 1) < 0))
                break;
        }
    }
    std::filesystem::remove_all(folder);
    std::printf("resident memory: %ld KiB after 10 passes, %ld KiB after 500: %+ld KiB (goal: at most 64)\n",
                after_10, after_500, after_500 - after_10);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: terminal_bench openprobe\n");
        return 2;
    }
    std::string openprobe = std::filesystem::absolute(argv[1]); // it starts in other folders
    first_frame_and_keys(openprobe);
    escape_to_exit(openprobe);
    memory_over_passes(openprobe);
    return 0;
}
