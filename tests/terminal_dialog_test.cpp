// The native openprobe with its terminal dialog, in a real terminal emulator
// (tmux) that the test reads and types into, with the program's standard
// output in a file. Usage: terminal_dialog_test [gtest flags] openprobe
#include "support/files.h"
#include "support/process.h"
#include "support/typed_names.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string openprobe;
const std::string hostile = "evil\x1b]52;c;aGk=\x07\x1b[2J\xe2\x80\xae\x07txt.ext";

struct Timeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A tmux server of the test's own, with one window running openprobe.
class Terminal {
public:
    // input: what the program's standard input is ("" for the terminal).
    // shell: an interactive shell runs in the window, for job control, and
    // the test types the command line itself (run()).
    explicit Terminal(const std::string &input = "", bool shell = false)
    {
        dir = make_temp_folder("terminal_test");
        for (const char *name : typed_name_files)
            std::ofstream(dir / name) << "x\n";
        std::ofstream(dir / "y.ext") << "x\n";
        std::ofstream(dir / hostile) << "x\n";
        fs::create_directories(dir / "sub");
        std::ofstream(dir / "sub" / "inner.ext") << "x\n";
        socket = dir.filename().string();
        std::string redirect = input.empty() ? "" : " < " + input;
        commands = {"cd '" + dir.string() + "' && stty -g > stty.before",
                    "sh -c 'echo $$ > pid; exec \"$0\" > out.txt 2> err.txt" + redirect + "' '" + openprobe + "'",
                    "echo $? > status; stty -g > stty.after"};
        std::string command = commands[0] + "; " + commands[1] + "; " + commands[2] + "; sleep 60";
        tmux({"new-session", "-d", "-x", "80", "-y", "24", "-s", "probe", shell ? "bash --norc --noprofile -i" : command});
        tmux({"pipe-pane", "-o", "-t", "probe", "cat >> '" + (dir / "terminal.log").string() + "'"});
    }

    ~Terminal()
    {
        tmux({"kill-server"});
        fs::remove_all(dir);
    }

    std::string tmux(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"tmux", "-L", socket, "-f", "/dev/null"});
        return capture({args, {}, {{"LANG", "C.UTF-8"}, {"TERM", "xterm"}}}, 10s);
    }

    std::string screen() { return tmux({"capture-pane", "-p", "-t", "probe"}); }

    // In the shell: the command lines the window runs without one, each on
    // its own, since the shell goes on with a list once its job is stopped.
    void start_in_shell()
    {
        keys({commands[0], "Enter"});
        keys({commands[1], "Enter"});
    }
    void finish_in_shell() { keys({commands[2], "Enter"}); }

    void keys(const std::vector<std::string> &keys)
    {
        std::vector<std::string> args = {"send-keys", "-t", "probe"};
        args.insert(args.end(), keys.begin(), keys.end());
        tmux(args);
    }

    // Polls the screen until the text is on it (shown) or gone from it.
    void wait_for_text(const std::string &text, bool shown = true)
    {
        auto end = std::chrono::steady_clock::now() + 10s;
        while ((screen().find(text) != std::string::npos) != shown) {
            if (std::chrono::steady_clock::now() > end)
                throw Timeout("waiting for \"" + text + (shown ? "\" on" : "\" to leave") + " the screen:\n" +
                              screen());
            std::this_thread::sleep_for(50ms);
        }
    }

    // The exit status of openprobe, once it has ended.
    int status()
    {
        auto end = std::chrono::steady_clock::now() + 10s;
        while (read_file(dir / "status").empty()) {
            if (std::chrono::steady_clock::now() > end)
                throw Timeout("waiting for openprobe to end:\n" + screen());
            std::this_thread::sleep_for(50ms);
        }
        while (read_file(dir / "stty.after").empty())
            std::this_thread::sleep_for(20ms);
        return std::stoi(read_file(dir / "status"));
    }

    std::string file(const std::string &name) { return read_file(dir / name); }
    std::string path(const std::string &name) { return (dir / name).string(); }

private:
    fs::path dir;
    std::string socket;
    std::array<std::string, 3> commands; // before, openprobe, after
};

enum class Do { keys, bytes, wait_for, wait_gone, resize };

struct Step {
    Do what;
    std::vector<std::string> args;
};

Step keys(std::vector<std::string> keys) { return {Do::keys, std::move(keys)}; }
Step wait_for(std::string text) { return {Do::wait_for, {std::move(text)}}; }
Step wait_gone(std::string text) { return {Do::wait_gone, {std::move(text)}}; }

// A left click at a cell (1-based) as the window's terminal type ("screen")
// reports it: press and release in the X10 encoding.
std::string click(int column, int row)
{
    std::string at = {static_cast<char>(32 + column), static_cast<char>(32 + row)};
    return "\x1b[M " + at + "\x1b[M#" + at;
}

struct Scenario {
    const char *name;
    std::string input; // the program's standard input; "" is the terminal
    std::vector<Step> steps;
    std::vector<std::string> chosen; // below the folder, in order
    int status;
};

const Step dialog = wait_for("File name:");

const Scenario scenarios[] = {
    {"typed_name_and_enter", "",
     {dialog, keys({"notes", "Enter"}), wait_gone("File name:"), keys({"Enter"}), dialog, keys({"Escape"})},
     {"notes.txt"}, 0},
    {"arrows_into_a_folder_and_enter_on_a_file", "/dev/null",
     {dialog, keys({"Down", "Enter"}), wait_for("inner.ext"), keys({"Down", "Enter"}), dialog, keys({"Escape"})},
     {"sub/inner.ext"}, 0},
    {"second_filter_then_the_first_again", "/dev/null",
     {dialog, keys({"Tab", "Down"}), wait_for("Text Files (*.txt) v"), keys({"BTab", "notes", "Enter"}),
      wait_for("EXT Files (*.ext) v"), keys({"Escape"})},
     {"notes.txt"}, 0},
    {"double_click_into_a_folder_and_click_on_a_file", "/dev/null",
     {dialog, {Do::bytes, {click(5, 4) + click(5, 4)}}, wait_for("inner.ext"), {Do::bytes, {click(5, 4)}},
      wait_for("[inner.ext"), keys({"Enter"}), dialog, keys({"Escape"})},
     {"sub/inner.ext"}, 0},
    {"typed_pattern", "",
     {dialog, keys({"*.txt", "Enter"}), wait_for("  notes.txt"), keys({"Escape"})}, {}, 0},
    {"missing_file_then_escape", "",
     {dialog, keys({"nothing.txt", "Enter"}), wait_for("File does not exist"), keys({"Escape"}),
      wait_for("Tab: next part"), keys({"Escape"})},
     {}, 0},
    {"resize_to_20x6_and_back", "",
     {dialog, {Do::resize, {"20", "6"}}, wait_for("Terminal too small"), {Do::resize, {"80", "24"}}, dialog,
      keys({"Escape"})},
     {}, 0},
};

void perform(Terminal &terminal, const Step &step)
{
    switch (step.what) {
    case Do::keys: terminal.keys(step.args); break;
    case Do::bytes: terminal.tmux({"send-keys", "-t", "probe", "-l", step.args[0]}); break;
    case Do::wait_for: terminal.wait_for_text(step.args[0]); break;
    case Do::wait_gone: terminal.wait_for_text(step.args[0], false); break;
    case Do::resize:
        terminal.tmux({"resize-window", "-t", "probe", "-x", step.args[0], "-y", step.args[1]});
        break;
    }
}

class TerminalDialog : public testing::TestWithParam<Scenario> {};

TEST_P(TerminalDialog, reports_the_choice_and_restores_the_terminal)
{
    const Scenario &s = GetParam();
    Terminal terminal(s.input);
    try {
        for (const Step &step : s.steps)
            perform(terminal, step);
        EXPECT_EQ(terminal.status(), s.status);
    } catch (const Timeout &timeout) {
        FAIL() << timeout.what();
    }
    std::string expected;
    for (const std::string &name : s.chosen) {
        std::string path = terminal.path(name);
        size_t slash = path.rfind('/'), dot = path.rfind('.');
        expected += path + ", " + std::to_string(slash + 1) + ", " + std::to_string(dot + 1) + "\n";
    }
    EXPECT_EQ(terminal.file("out.txt"), expected);
    EXPECT_EQ(terminal.file("err.txt"), "");
    EXPECT_EQ(terminal.file("stty.after"), terminal.file("stty.before"));
}

INSTANTIATE_TEST_SUITE_P(terminal, TerminalDialog, testing::ValuesIn(scenarios),
                         [](const testing::TestParamInfo<Scenario> &info) { return info.param.name; });

TEST(terminal, hostile_name_is_shown_escaped_and_never_sent_raw)
{
    Terminal terminal;
    terminal.wait_for_text("evil\\x1B]52;c;aGk=\\x07\\x1B[2J\\u202E\\x07txt.ext");
    terminal.keys({"Escape"});
    EXPECT_EQ(terminal.status(), 0);
    std::string sent = terminal.file("terminal.log");
    EXPECT_FALSE(sent.empty());
    for (const std::string &raw : {std::string("\x1b]52"), std::string("aGk=\x07"), std::string("\xe2\x80\xae")})
        EXPECT_EQ(sent.find(raw), std::string::npos) << "raw bytes of the name reached the terminal";
}

// Each name typed in a pass of its own; the report line of each gives the
// file and its offsets. Wine's dialog runs the same table.
TEST(terminal, agrees_with_the_typed_name_table)
{
    Terminal terminal("/dev/null");
    std::string expected;
    for (const TypedName &row : typed_names) {
        SCOPED_TRACE(row.typed);
        terminal.wait_for_text("File name:     [ ");
        terminal.tmux({"send-keys", "-t", "probe", "-l", row.typed});
        terminal.wait_for_text(std::string("[") + row.typed);
        terminal.keys({"Enter"});
        terminal.wait_for_text(std::string("[") + row.typed, false);
        size_t name = terminal.path("").size();
        std::string extension = row.extension < 0 ? "0" : std::to_string(name + row.extension);
        expected += terminal.path(row.file) + ", " + std::to_string(name) + ", " + extension + "\n";
    }
    terminal.wait_for_text("File name:     [ ");
    terminal.keys({"Escape"});
    EXPECT_EQ(terminal.status(), 0);
    EXPECT_EQ(terminal.file("out.txt"), expected);
}

TEST(terminal, an_ending_signal_mid_dialog_restores_the_terminal)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        Terminal terminal;
        terminal.wait_for_text("File name:");
        std::string pid = terminal.file("pid");
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(kill(std::stoi(pid), signal), 0);
        EXPECT_EQ(terminal.status(), 128 + signal) << "ended as the signal ends it";
        EXPECT_EQ(terminal.file("stty.after"), terminal.file("stty.before"));
        EXPECT_EQ(terminal.file("out.txt"), "");
    }
}

TEST(terminal, ctrl_z_suspends_and_fg_resumes)
{
    Terminal terminal("", true);
    terminal.start_in_shell();
    terminal.wait_for_text("File name:");
    terminal.keys({"C-z"});
    terminal.wait_for_text("Stopped");
    terminal.keys({"fg", "Enter"});
    terminal.wait_for_text("File name:");
    terminal.keys({"Escape"});
    terminal.wait_for_text("File name:", false);
    terminal.finish_in_shell();
    EXPECT_EQ(terminal.status(), 0);
    EXPECT_EQ(terminal.file("stty.after"), terminal.file("stty.before"));
}

TEST(terminal, without_a_terminal_the_dialog_fails)
{
    int status = -1;
    int null = open("/dev/null", O_RDONLY);
    std::string err = capture({{"setsid", "-w", "sh", "-c", "exec \"$0\" 2>&1", openprobe}, {}, {}, null}, 10s,
                              &status);
    close(null);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "openprobe: the file-open dialog failed: CDERR_INITIALIZATION (0x0002)\n");
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: terminal_dialog_test openprobe\n");
        return 2;
    }
    openprobe = fs::absolute(argv[1]).string();
    return RUN_ALL_TESTS();
}
