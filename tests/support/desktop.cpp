/*
 * Starts a private X server and runs the program under test with a pipe as its standard input and
 * two files as its standard output and error. It also gives two helpers: one reads a line under a
 * deadline, the other finds which commands are missing from PATH. XServer learns Xvfb's display
 * number through a pipe that Xvfb writes to, and its destructor ends Xvfb. Probe spawns the
 * command with output files in a fresh temporary folder. feed writes to the pipe, status waits for
 * the exit, and out and err read the files back; the destructor closes the pipe, reaps the program
 * and deletes the folder.
 */
#include "desktop.h"

#include "files.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace std::chrono_literals;

// Polls in 100 ms slices so the deadline is checked even when nothing arrives. It reads one byte
// at a time so nothing after the newline is taken, which leaves later lines for the next call.
std::string read_line(int fd, std::chrono::milliseconds deadline)
{
    std::string line;
    auto end = std::chrono::steady_clock::now() + deadline;
    for (char c; std::chrono::steady_clock::now() < end;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) == 1) {
            // End of file (read returns 0) or a read error also ends the line early.
            if (read(fd, &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
    }
    return line;
}

// The name is passed to sh as $0, not spliced into the script, so the shell does not parse it.
// With {"Xvfb", "jq"} and only jq absent, the result is " jq".
std::string missing_commands(const std::vector<const char *> &commands)
{
    std::string missing;
    for (const char *command : commands)
        if (capture({{"sh", "-c", "command -v \"$0\"", command}, {}, {}}, 10s).empty())
            missing += std::string(" ") + command;
    return missing;
}

// Xvfb picks a free display and writes its number once it is ready. It
// never resets: a reset when its last client goes (a tool that looked for a
// window) would refuse the program connecting meanwhile.
XServer::XServer(const std::string &screen)
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    int null = open("/dev/null", O_RDWR);
    pid_ = spawn({{"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {}, {}, null,
                  ready[1], null});
    close(null);
    // The parent's copy of the write end is closed so read_line sees end of file at once if Xvfb
    // exits without writing, instead of waiting the full 20 s.
    close(ready[1]);
    std::string number = read_line(ready[0], 20s);
    close(ready[0]);
    if (!number.empty())
        display_ = ":" + number;
}

XServer::~XServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        wait_exit(pid_, 10s);
    }
}

Probe::Probe(std::vector<std::string> command, std::vector<std::pair<std::string, std::string>> env)
{
    dir = make_temp_folder("probe");
    int in[2];
    if (pipe(in) != 0)
        throw std::runtime_error("pipe");
    input = in[1];
    // Later children must not inherit the write end: the program sees end of file only once every
    // write end is closed.
    fcntl(input, F_SETFD, FD_CLOEXEC);
    Spawn child{std::move(command), dir.string(), std::move(env)};
    child.in = in[0];
    child.out = open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    child.err = open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid = spawn(child);
    // The child holds its own copies, so the parent's copies are no longer needed.
    for (int fd : {child.in, child.out, child.err})
        close(fd);
}

Probe::~Probe()
{
    if (input >= 0)
        close(input);
    if (pid > 0)
        wait_exit(pid, 0ms);
    std::filesystem::remove_all(dir);
}

void Probe::feed(const std::string &text)
{
    if (write(input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw StepFailed("writing \"" + text + "\" to standard input" +
                         (errno == EPIPE ? ": the program had ended" : ""));
}

int Probe::status(std::chrono::milliseconds deadline)
{
    int status = wait_exit(pid, deadline);
    // pid becomes -1 so the destructor does not wait for the same program a second time.
    pid = -1;
    return status;
}

std::string Probe::out() const
{
    return read_file(dir / "out.txt");
}

std::string Probe::err() const
{
    return read_file(dir / "err.txt");
}
