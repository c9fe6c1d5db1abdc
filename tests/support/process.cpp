/*
 * Starts the tests' child processes and waits for them under a deadline. spawn forks, and
 * exec_child then sets up the child: its folder, its added variables, the given descriptors moved
 * onto 0-2, all others closed, then execvp. wait_exit polls for the end, while capture also drains
 * a pipe between polls. Both kill a child that outlives the deadline and give a shell-style
 * status.
 */
#include "process.h"

#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void exec_child(const Spawn &spawn)
{
    // Statuses 126 (the child could not be set up) and 127 (execvp found nothing to run) follow
    // the shell's convention.
    if (!spawn.dir.empty() && chdir(spawn.dir.c_str()) != 0)
        _exit(126);
    // A closed pipe ends the child as it ends a command, whatever we ignore.
    signal(SIGPIPE, SIG_DFL);
    for (const auto &[name, value] : spawn.env)
        setenv(name.c_str(), value.c_str(), 1);
    const int fds[] = {spawn.in, spawn.out, spawn.err};
    for (int target = 0; target < 3; ++target)
        if (fds[target] >= 0 && dup2(fds[target], target) < 0)
            _exit(126);
    // Closes every descriptor from 3 to 1023, so that no stray copy of a pipe's write end keeps a
    // reader from seeing the end.
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
    std::vector<char *> argv;
    for (const std::string &arg : spawn.argv)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

int exit_status(int wstatus)
{
    // For example, a child ended by SIGKILL (9) gives 137.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

} // namespace

pid_t spawn(const Spawn &spawn)
{
    pid_t pid = fork();
    if (pid == 0)
        exec_child(spawn);
    return pid;
}

int wait_exit(pid_t pid, std::chrono::milliseconds deadline)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exit_status(status);
}

std::string capture(Spawn child, std::chrono::milliseconds deadline, int *status)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    child.out = fds[1];
    pid_t pid = spawn(child);
    // The parent drops its copy of the write end, so the child holds the only one.
    close(fds[1]);
    // Non-blocking, so that each read loop stops once the pipe is drained.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);

    // Read while waiting, so that a large output cannot stall the child.
    std::string output;
    auto end = std::chrono::steady_clock::now() + deadline;
    // Stays -1 when the deadline kills the child.
    int result = -1;
    char chunk[65536];
    for (;;) {
        ssize_t n;
        while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
            output.append(chunk, static_cast<size_t>(n));
        int wstatus = 0;
        if (waitpid(pid, &wstatus, WNOHANG) == pid) {
            while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
                output.append(chunk, static_cast<size_t>(n));
            result = exit_status(wstatus);
            break;
        }
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close(fds[0]);
    if (status)
        *status = result;
    return output;
}
