/*
 * Runs the floor programs and `ls` as child processes and times them, and builds the list the
 * dialog must show. `run_floor` and `run_frame_floor` start a program that lies beside this
 * executable in a `Session`, which is a pseudo-terminal. They wait for a frame that a predicate
 * accepts and time it from the session's start. `run_floor` also parses the program's own line of
 * output. `expected_list` reuses floor_work's reading and full ordering, so the dialog's list is
 * checked against code it does not share.
 */
#include "floor_runs.h"

#include "floor.h"
#include "session.h"

#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Resolves /proc/self/exe, so the programs are found next to this binary whatever the working
// folder.
std::string beside_this(const std::string &program)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string();
}

} // namespace

// Its one line of output is written after the work. It runs as the dialog
// does, on a pseudo-terminal, its answer read from the master: both pay the
// same for starting and for sending their output.
std::optional<FloorRun> run_floor(const std::string &program, const std::vector<std::string> &arguments)
{
    std::vector<std::string> argv = {beside_this(program)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Session session(argv, "/", 200, 24);
    std::optional<Clock::time_point> answered = session.wait_frame(
        [](const Screen &screen) { return screen.row(0).find_first_not_of(' ') != std::string::npos; }, 60000);
    session.wait_exit(60000);
    FloorRun run;
    // Nothing if no frame came or the output does not begin with a time and a count.
    if (!answered || std::sscanf(session.output().c_str(), "%lf %zu", &run.work_ms, &run.count) != 2)
        return std::nullopt;
    run.outside_ms = ms_between(session.started(), *answered);
    return run;
}

std::optional<double> run_frame_floor(const std::string &folder, const std::string &suffix, const std::string &type,
                                      int width, const std::function<bool(const Screen &)> &shows)
{
    // The session starts in the measured folder itself, on a terminal that is 24 rows high.
    Session session({beside_this("floor_frame"), folder, suffix, type}, folder, width, 24);
    std::optional<Clock::time_point> frame = session.wait_frame(shows);
    if (!frame)
        return std::nullopt;
    // floor_frame waits in getch, so any key makes it end.
    session.press("q"); // any key ends it
    session.wait_exit(5000);
    return ms_between(session.started(), *frame);
}

// The time covers fork and exec as well. Output goes to /dev/null, so writing to a terminal is not
// counted, and `-f` lists the names unsorted.
double time_ls(const std::string &folder)
{
    Clock::time_point start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execlp("ls", "ls", "-f", folder.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    waitpid(child, nullptr, 0);
    return ms_between(start, Clock::now());
}

std::vector<std::string> expected_list(const std::string &folder, const std::string &suffix)
{
    using namespace floor_work;
    Names names;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    read_names(fd, suffix, names);
    close(fd);
    order(names, names.items);
    std::vector<std::string> shown;
    for (const Names::Item &item : names.items)
        shown.push_back(std::string(names.name(item), item.length) + (item.folder ? "/" : ""));
    return shown;
}

