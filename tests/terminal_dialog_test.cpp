// The native openprobe with its terminal dialog, in a real terminal emulator
// (tmux) that the test reads and types into, with the program's standard
// output in a file. Usage: terminal_dialog_test [gtest flags] openprobe
#include "support/files.h"
#include "support/process.h"
#include "support/program_main.h"
#include "support/scenario.h"
#include "support/typed_names.h"

#include "comdlg/tests/golden_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string openprobe;
const std::string hostile = "evil\x1b]52;c;aGk=\x07\x1b[2J\xe2\x80\xae\x07txt.ext";

struct Timeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Paths below the test's folder; a name ending in "/" is a folder.
std::vector<std::string> default_files()
{
    std::vector<std::string> files(std::begin(typed_name_files), std::end(typed_name_files));
    files.insert(files.end(), {"y.ext", hostile, "sub/inner.ext"});
    return files;
}

// A tree small enough to show whole on a 60x14 screen.
const std::vector<std::string> small_tree = {"a.ext", "b.ext", "notes.txt", ".dot/", "sub/inner.ext"};

// How the window and openprobe in it are set up.
struct Window {
    std::string term = "xterm-256color"; // the window's terminal type
    int width = 80, height = 24;
    std::string locale = "C.UTF-8"; // LANG for openprobe; "" leaves it unset (LC_ALL and LC_CTYPE always are)
    std::string env;                // more env(1) arguments for openprobe: "TERM=dumb", "-u TERM"
    std::string start = ".";        // where openprobe starts, below the test's folder
    std::string input;              // openprobe's standard input; "" is the terminal
    bool shell = false; // an interactive shell runs in the window, for job control, and the test types the commands
    std::string traps;  // shell commands before openprobe starts: "trap \"\" HUP;"
    std::string wrapper; // runs openprobe: "nohup"
    std::string stty;    // stty(1) settings of the window, made before stty.before: "erase ^H"
    bool report_on_terminal = false; // openprobe's standard output is the window, not out.txt
    std::string program;             // what the window starts in place of openprobe
    std::string args;                // its arguments, as shell words
    // The window's shell ignores SIGHUP, and openprobe inherits that unless
    // env has --default-signal=HUP: when the window goes, no SIGHUP tells
    // openprobe, and the shell writes the status after it.
    bool outlives_window = false;
    std::vector<std::string> files = default_files();
};

Window screen_60x14(const std::string &term = "xterm-256color")
{
    Window setup;
    setup.term = term;
    setup.width = 60, setup.height = 14;
    setup.files = small_tree;
    return setup;
}

// A tmux server of the test's own, with one window running openprobe.
class Terminal {
public:
    explicit Terminal(const Window &window = {})
    {
        dir = make_temp_folder("terminal_test");
        for (const std::string &file : window.files) {
            fs::create_directories((dir / file).parent_path());
            if (file.back() != '/')
                std::ofstream(dir / file) << "x\n";
        }
        socket = dir.filename().string();
        std::string redirect = window.input.empty() ? "" : " < " + window.input;
        std::string lang = window.locale.empty() ? "" : "LANG=" + window.locale + " ";
        std::string stty = window.stty.empty() ? "" : "stty " + window.stty + " && ";
        commands = {"cd '" + dir.string() + "' && " + stty + "stty -g > stty.before",
                    "sh -c '" + window.traps + "echo $$ > pid; exec " + window.wrapper +
                        " env -u LC_ALL -u LC_CTYPE -u LANG -C \"$1\" " + window.env + " " + lang +
                        "\"$0\" " + window.args + (window.report_on_terminal ? "" : " > out.txt") + " 2> err.txt" + redirect +
                        "' '" + (window.program.empty() ? openprobe : window.program) + "' '" + window.start + "'",
                    "echo $? > status; stty -g > stty.after"};
        std::string command = commands[0] + "; " + commands[1] + "; " + commands[2];
        command = window.outlives_window ? "trap '' HUP; " + command : command + "; sleep 60";
        tmux({"start-server", ";", "set", "-g", "default-terminal", window.term, ";", "new-session", "-d", "-x",
              std::to_string(window.width), "-y", std::to_string(window.height), "-s", "probe",
              window.shell ? "bash --norc --noprofile -i" : command});
        tmux({"pipe-pane", "-o", "-t", "probe", "cat >> '" + (dir / "terminal.log").string() + "'"});
        if (window.shell)
            keys({commands[0], "Enter", commands[1], "Enter"});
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
    // The rows scrolled off the screen, oldest first.
    std::string history()
    {
        std::string rows = show("#{history_size}");
        return rows == "0" ? "" : tmux({"capture-pane", "-p", "-t", "probe", "-S", "-" + rows, "-E", "-1"});
    }
    // A tmux format, as the window's state fills it in.
    std::string show(const std::string &format)
    {
        std::string shown = tmux({"display", "-p", "-t", "probe", format});
        return shown.substr(0, shown.find('\n'));
    }

    // The cell the cursor is in, "x,y" from 0, or "hidden".
    std::string cursor() { return show("#{?cursor_flag,#{cursor_x}#,#{cursor_y},hidden}"); }

    // The modes a program can leave behind: alternate screen, cursor shown,
    // cursor keys and keypad in application mode, mouse reports, SGR mouse.
    std::string modes()
    {
        return show("screen #{alternate_on} cursor #{cursor_flag} keys #{keypad_cursor_flag}#{keypad_flag} "
                    "mouse #{mouse_any_flag}#{mouse_sgr_flag}");
    }

    // In the shell, once openprobe has ended: the command line that writes the status.
    void finish_in_shell()
    {
        auto end = std::chrono::steady_clock::now() + 10s;
        while (show("#{pane_current_command}") != "bash") {
            if (std::chrono::steady_clock::now() > end)
                throw Timeout("waiting for the shell:\n" + screen());
            std::this_thread::sleep_for(50ms);
        }
        keys({commands[2], "Enter"});
    }

    void keys(const std::vector<std::string> &keys)
    {
        std::vector<std::string> args = {"send-keys", "-t", "probe"};
        args.insert(args.end(), keys.begin(), keys.end());
        tmux(args);
    }

    // The reports of a press and a release of the left button at a cell
    // (1-based) as tmux sends them to the program: none while the program
    // asks for no mouse reports; in the SGR encoding once it has asked for
    // it, else in the X10 one, which cannot name a cell past 223 (tmux then
    // sends none).
    std::array<std::string, 2> left_button(int column, int row)
    {
        if (show("#{mouse_any_flag}") != "1")
            return {};
        if (show("#{mouse_sgr_flag}") == "1") {
            std::string at = "\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row);
            return {at + "M", at + "m"};
        }
        if (column > 223 || row > 223)
            return {};
        std::string at = {static_cast<char>(32 + column), static_cast<char>(32 + row)};
        return {"\x1b[M " + at, "\x1b[M#" + at};
    }

    // Left clicks at a cell as a hand makes them, each press and its release
    // apart, the presses `apart` from each other; tmux keeps the time.
    void click(int column, int row, int times = 1, std::chrono::milliseconds apart = 0ms)
    {
        auto [press, release] = left_button(column, row);
        if (press.empty())
            return;
        std::vector<std::string> args;
        for (int click = 0; click < times; ++click) {
            if (click > 0)
                args.insert(args.end(), {";", "run-shell", "-d", seconds(std::max(apart - held, 0ms)), ";"});
            args.insert(args.end(), {"send-keys", "-t", "probe", "-l", press, ";", "run-shell", "-d",
                                     seconds(held), ";", "send-keys", "-t", "probe", "-l", release});
        }
        tmux(args);
    }

    // Pastes text as tmux does (paste-buffer -p): line breaks as CRs, and
    // the marks of a bracketed paste around it once the program asked for them.
    void paste(const std::string &text)
    {
        tmux({"set-buffer", "-b", "probe", "--", text, ";", "paste-buffer", "-p", "-d", "-b", "probe", "-t", "probe"});
    }

    // A left click with text typed while the button is down.
    void click_typing(int column, int row, const std::string &typed)
    {
        auto [press, release] = left_button(column, row);
        if (!press.empty())
            tmux({"send-keys", "-t", "probe", "-l", press, ";", "run-shell", "-d", seconds(held), ";", "send-keys",
                  "-t", "probe", "-l", typed, ";", "run-shell", "-d", seconds(held), ";", "send-keys", "-t", "probe",
                  "-l", release});
    }

    // A double click whose four reports come in one write, as over ssh.
    void double_click_in_one_write(int column, int row)
    {
        auto [press, release] = left_button(column, row);
        if (!press.empty())
            tmux({"send-keys", "-t", "probe", "-l", press + release + press + release});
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

    // Polls until every row of the screen and the cursor are as expected
    // (tmux leaves out the blanks that end a row).
    void wait_for_screen(const std::vector<std::string> &rows, const std::string &cursor_cell)
    {
        std::string expected;
        for (const std::string &row : rows)
            expected += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
        expected += "cursor " + cursor_cell + "\n";
        auto shown = [&] { return screen() + "cursor " + cursor() + "\n"; };
        auto end = std::chrono::steady_clock::now() + 5s;
        while (shown() != expected) {
            if (std::chrono::steady_clock::now() > end)
                throw Timeout("waiting for the screen\n" + expected + "but it shows\n" + shown());
            std::this_thread::sleep_for(50ms);
        }
    }

    // Closes the window, as a terminal emulator closed or killed does: its terminal hangs up.
    void close_window() { tmux({"kill-server"}); }

    // The exit status of openprobe once it has ended, its window closed.
    int status_without_window()
    {
        auto end = std::chrono::steady_clock::now() + 10s;
        while (read_file(dir / "status").empty()) {
            if (std::chrono::steady_clock::now() > end)
                throw Timeout("waiting for openprobe to end after its window closed");
            std::this_thread::sleep_for(50ms);
        }
        return std::stoi(read_file(dir / "status"));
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

    // A command that the window runs, as a shell in the window shows it typed: 0 before openprobe, 1 openprobe, 2 after.
    const std::string &command(size_t which) const { return commands[which]; }

    std::string file(const std::string &name) { return read_file(dir / name); }
    std::string path(const std::string &name) { return (dir / name).string(); }

private:
    static constexpr std::chrono::milliseconds held = 50ms; // a click's press to its release
    static std::string seconds(std::chrono::milliseconds ms)
    {
        return std::to_string(std::chrono::duration<double>(ms).count());
    }

    fs::path dir;
    std::string socket;
    std::array<std::string, 3> commands; // before, openprobe, after
};

const std::string restored_modes = "screen 0 cursor 1 keys 00 mouse 00";

// The bracketed-paste mode that the bytes sent to the terminal asked for last: "on", "off", or "" for none.
std::string paste_mode(const std::string &sent)
{
    size_t on = sent.rfind("\x1b[?2004h"), off = sent.rfind("\x1b[?2004l");
    if (on == std::string::npos && off == std::string::npos)
        return "";
    return on != std::string::npos && (off == std::string::npos || on > off) ? "on" : "off";
}

enum class Do {
    keys, bytes, hex, split, paste, click, double_click, double_click_in_one_write, wait_for, wait_gone, resize
};

using Step = ::Step<Do>;

Step keys(std::vector<std::string> keys) { return {Do::keys, std::move(keys)}; }
Step bytes(std::string text) { return {Do::bytes, {std::move(text)}}; }
Step hex(std::string bytes) { return {Do::hex, {std::move(bytes)}}; } // "1b 4f 42"
// Bytes in two parts, the second 100 ms after the first (tmux keeps the time).
Step split(std::string first, std::string second) { return {Do::split, {std::move(first), std::move(second)}}; }
// Text pasted as a terminal pastes it: each line break a CR, the text
// between the marks of a bracketed paste where the program asked for them.
Step paste(std::string text) { return {Do::paste, {std::move(text)}}; }
Step click(int column, int row) { return {Do::click, {std::to_string(column), std::to_string(row)}}; }
// Two clicks, their presses so many ms apart.
Step double_click(int column, int row, int apart_ms)
{
    return {Do::double_click, {std::to_string(column), std::to_string(row), std::to_string(apart_ms)}};
}
Step double_click_in_one_write(int column, int row)
{
    return {Do::double_click_in_one_write, {std::to_string(column), std::to_string(row)}};
}
Step wait_for(std::string text) { return {Do::wait_for, {std::move(text)}}; }
Step wait_gone(std::string text) { return {Do::wait_gone, {std::move(text)}}; }
Step resize(int width, int height) { return {Do::resize, {std::to_string(width), std::to_string(height)}}; }

const Step dialog = wait_for("File name:");

std::vector<std::string> hex_keys(const std::string &hex)
{
    std::vector<std::string> args = {"send-keys", "-t", "probe", "-H"};
    std::istringstream bytes(hex);
    for (std::string byte; bytes >> byte;)
        args.push_back(byte);
    return args;
}

void perform(Terminal &terminal, const Step &step)
{
    switch (step.what) {
    case Do::keys: terminal.keys(step.args); break;
    case Do::bytes: terminal.tmux({"send-keys", "-t", "probe", "-l", step.args[0]}); break;
    case Do::hex: terminal.tmux(hex_keys(step.args[0])); break;
    case Do::split: {
        std::vector<std::string> args = hex_keys(step.args[0]);
        args.insert(args.end(), {";", "run-shell", "-d", "0.025", ";"});
        std::vector<std::string> second = hex_keys(step.args[1]);
        args.insert(args.end(), second.begin(), second.end());
        terminal.tmux(args);
        break;
    }
    case Do::paste: terminal.paste(step.args[0]); break;
    case Do::click: terminal.click(std::stoi(step.args[0]), std::stoi(step.args[1])); break;
    case Do::double_click:
        terminal.click(std::stoi(step.args[0]), std::stoi(step.args[1]), 2,
                       std::chrono::milliseconds(std::stoi(step.args[2])));
        break;
    case Do::double_click_in_one_write:
        terminal.double_click_in_one_write(std::stoi(step.args[0]), std::stoi(step.args[1]));
        break;
    case Do::wait_for: terminal.wait_for_text(step.args[0]); break;
    case Do::wait_gone: terminal.wait_for_text(step.args[0], false); break;
    case Do::resize:
        terminal.tmux({"resize-window", "-t", "probe", "-x", step.args[0], "-y", step.args[1]});
        break;
    }
}

Window with_term(const std::string &term)
{
    Window setup;
    setup.term = term;
    return setup;
}

// Standard input from /dev/null: the loop does not wait between passes.
Window from_null(const std::string &term = "xterm-256color")
{
    Window setup = with_term(term);
    setup.input = "/dev/null";
    return setup;
}

Window in_folder(const std::string &start)
{
    Window setup = from_null();
    setup.start = start;
    return setup;
}

Window wide(const std::string &term)
{
    Window setup = from_null(term);
    setup.width = 300;
    return setup;
}

Window file_in_locale(const std::string &locale, const std::string &name)
{
    Window setup = from_null();
    setup.locale = locale;
    setup.files = {name};
    return setup;
}

// The same case on each terminal type, named after it: "alt_up" on
// xterm-256color is "alt_up_xterm_256color".
template <class Case> std::vector<Case> on_terms(const Case &base, const std::vector<std::string> &terms)
{
    std::vector<Case> cases;
    for (const std::string &term : terms) {
        Case c = base;
        c.setup.term = term;
        std::string suffix = term;
        std::replace(suffix.begin(), suffix.end(), '-', '_');
        c.name = base.name + "_" + suffix;
        cases.push_back(std::move(c));
    }
    return cases;
}

// Cases and groups of cases in one table.
template <class Case> std::vector<Case> joined(const std::vector<std::vector<Case>> &groups)
{
    std::vector<Case> cases;
    for (const std::vector<Case> &group : groups)
        cases.insert(cases.end(), group.begin(), group.end());
    return cases;
}

struct Chosen {
    std::vector<std::string> files; // below the folder, in order
    int status;
};

using Scenario = ::Scenario<Step, Window, Chosen>;

const std::vector<Scenario> scenarios = joined<Scenario>({{
    {"typed_name_and_enter", {},
     {dialog, keys({"notes", "Enter"}), wait_gone("File name:"), keys({"Enter"}), dialog, keys({"Escape"})},
     {{"notes.txt"}, 0}},
    {"arrows_into_a_folder_and_enter_on_a_file", from_null(),
     {dialog, keys({"Down", "Down", "Enter"}), wait_for("inner.ext"), keys({"Down", "Down", "Enter"}), dialog,
      keys({"Escape"})},
     {{"sub/inner.ext"}, 0}},
    {"second_filter_then_the_first_again", from_null(),
     {dialog, keys({"Tab", "Down"}), wait_for("[Text Files (*.txt) "), keys({"BTab", "notes", "Enter"}),
      wait_for("[EXT Files (*.ext) "), keys({"Escape"})},
     {{"notes.txt"}, 0}},
    {"end_then_home_in_the_list_and_enter", from_null(),
     {dialog, keys({"BTab", "End"}), wait_for("> y.ext"), keys({"Home", "Down", "Enter"}), wait_for("inner.ext"),
      keys({"End", "Enter"}), dialog, keys({"Escape"})},
     {{"sub/inner.ext"}, 0}},
    {"typed_pattern", {},
     {dialog, keys({"*.txt", "Enter"}), wait_for("  notes.txt"), keys({"Escape"})}, {{}, 0}},
    {"missing_file_then_escape", {},
     {dialog, keys({"nothing.txt", "Enter"}), wait_for("File does not exist"), keys({"Escape"}),
      wait_for("Enter: open  Bksp: erase"), keys({"Escape"})},
     {{}, 0}},
    {"resize_to_20x6_and_back", {},
     {dialog, resize(20, 6), wait_for("Terminal too small"), resize(80, 24), dialog, keys({"Escape"})}, {{}, 0}}},
    // Shift-Tab twice from the name box reaches Cancel.
    on_terms(Scenario{"shift_tab_to_cancel", {}, {dialog, keys({"BTab", "BTab", "Enter"})}, {{}, 0}},
             {"xterm-256color", "vt100"}),
    // A click on column 250 of x.ext's row, then Enter.
    on_terms(Scenario{"click_far_right", wide("xterm-256color"),
                      {dialog, click(250, 7), wait_for("[x.ext"), keys({"Enter"}), dialog, keys({"Escape"})},
                      {{"x.ext"}, 0}},
             {"xterm-256color", "tmux-256color", "screen"}),
    {
    // The box shows what Enter takes: the mark moved back to a folder opens it.
    {"mark_moved_back_to_a_folder_then_enter_opens_it", from_null(),
     {dialog, keys({"Down", "Down", "Down", "Up"}), wait_for("[sub/ "), keys({"Enter"}), wait_for("inner.ext"),
      keys({"Down", "Down", "Enter"}), dialog, keys({"Escape"})},
     {{"sub/inner.ext"}, 0}},
    {"typed_pattern_list", {},
     {dialog, keys({"*.txt;*.ext", "Enter"}), wait_for("  notes.txt"), wait_for("  x.ext"), keys({"Escape"})},
     {{}, 0}},
    // The way up: Enter on "..", the mark then on the folder left.
    {"dot_dot_goes_up_and_marks_the_folder_left", in_folder("sub"),
     {dialog, keys({"Down", "Enter"}), wait_for("> sub/"), keys({"Enter"}), wait_for("inner.ext"),
      keys({"Down", "Down", "Enter"}), dialog, keys({"Escape"})},
     {{"sub/inner.ext"}, 0}},
    {"ctrl_t_completes_the_name", from_null(),
     {dialog, keys({"no", "C-t"}), wait_for("[notes.txt "), keys({"Enter"}), dialog, keys({"Escape"})},
     {{"notes.txt"}, 0}},
    {"enter_on_the_types_box_lists_the_types", from_null(),
     {dialog, keys({"Tab", "Enter"}), wait_for("[Text Files (*.txt) "), keys({"Down", "Enter"}),
      wait_for("  notes.txt"), keys({"notes", "Enter"}), dialog, keys({"Escape"})},
     {{"notes.txt"}, 0}},
    {"alt_down_lists_the_types", from_null(),
     {dialog, keys({"Tab", "M-Down"}), wait_for("[Text Files (*.txt) "), keys({"Down", "Enter"}),
      wait_for("  notes.txt"), keys({"notes", "Enter"}), dialog, keys({"Escape"})},
     {{"notes.txt"}, 0}},
    // In the C locale a byte that is no character there is typed as it is.
    {"c_locale_types_a_byte_as_it_is", file_in_locale("C", "caf\xe9.txt"),
     {dialog, bytes("caf"), hex("e9"), bytes(".txt"), wait_for("[caf\\xE9.txt"), keys({"Enter"}), dialog,
      keys({"Escape"})},
     {{"caf\xe9.txt"}, 0}},
    // Case is ignored beyond ASCII whatever the locale.
    {"case_ignored_beyond_ascii_in_the_c_locale", file_in_locale("C", "caf\xc3\xa9.txt"),
     {dialog, bytes("CAF\xc3\x89.TXT"), wait_for("[CAF\\u00C9.TXT"), keys({"Enter"}), dialog, keys({"Escape"})},
     {{"caf\xc3\xa9.txt"}, 0}},
    {"case_ignored_beyond_ascii_in_utf8", file_in_locale("C.UTF-8", "caf\xc3\xa9.txt"),
     {dialog, bytes("CAF\xc3\x89.TXT"), wait_for("[CAF\xc3\x89.TXT"), keys({"Enter"}), dialog, keys({"Escape"})},
     {{"caf\xc3\xa9.txt"}, 0}},
    // What a file manager's drop types: the name in single quotes, a space after it.
    {"a_dropped_name_in_quotes", file_in_locale("C.UTF-8", "my file.txt"),
     {dialog, bytes("'my file.txt' "), keys({"Enter"}), dialog, keys({"Escape"})}, {{"my file.txt"}, 0}},
}});

void expect_report(Terminal &terminal, const std::vector<std::string> &chosen)
{
    std::string expected;
    for (const std::string &name : chosen) {
        std::string path = terminal.path(name);
        size_t slash = path.rfind('/'), dot = path.rfind('.');
        expected += path + ", " + std::to_string(slash + 1) + ", " + std::to_string(dot + 1) + "\n";
    }
    EXPECT_EQ(terminal.file("out.txt"), expected);
}

class TerminalDialog : public testing::TestWithParam<Scenario> {};

TEST_P(TerminalDialog, reports_the_choice_and_restores_the_terminal)
{
    const Scenario &s = GetParam();
    Terminal terminal(s.setup);
    try {
        for (const Step &step : s.steps)
            perform(terminal, step);
        EXPECT_EQ(terminal.status(), s.expected.status);
    } catch (const Timeout &timeout) {
        FAIL() << timeout.what();
    }
    expect_report(terminal, s.expected.files);
    EXPECT_EQ(terminal.file("err.txt"), "");
    EXPECT_EQ(terminal.file("stty.after"), terminal.file("stty.before"));
    EXPECT_EQ(terminal.modes(), restored_modes);
}

INSTANTIATE_TEST_SUITE_P(terminal, TerminalDialog, testing::ValuesIn(scenarios), ScenarioName());

// The hint line of a 60-column screen where the focus is: the name box,
// empty or holding text (Backspace erases then), or the list.
const std::string hint_empty_box = "Bksp:up ^T:complete ^D:dots F1:keys";
const std::string hint_box = "Bksp:erase ^T:complete ^D:dots F1:keys";
const std::string hint_list = "Up/Down:move Bksp:up ^D:dots F1:keys";

// The dialog on a 60x14 screen: the folder shown, the list's rows, how many
// entries it shows of how many ("3 of 10"), the name box and the hint line.
std::vector<std::string> dialog_60x14(const std::string &folder, std::vector<std::string> list,
                                      const std::string &shown, const std::string &name, const std::string &help_line)
{
    const std::string dashes(60, '-');
    std::vector<std::string> rows = {std::string(28, ' ') + "Open", "Look in: " + folder, dashes};
    list.resize(6);
    rows.insert(rows.end(), list.begin(), list.end());
    std::string foot = "-- " + shown + " shown, EXT Files (*.ext) ";
    size_t cells = static_cast<size_t>(std::count_if(name.begin(), name.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    std::string box = name + std::string(42 - std::min<size_t>(42, cells), ' ');
    rows.insert(rows.end(), {foot + dashes.substr(foot.size()), "File name:     [" + box + "]",
                             "Files of type: [EXT Files (*.ext)                        v]",
                             "               [ Open ]  [ Cancel ]", help_line});
    return rows;
}

// The cursor in the name box after so many cells of text.
std::string in_name_box(int cells) { return std::to_string(16 + cells) + ",10"; }
// The cursor on the list's first row: the list has the focus, its mark is not on screen.
const std::string on_the_list = "0,3";

// The test's folder as the steps leave it shown.
struct Shown {
    std::vector<std::string> list;
    std::string name_box; // as shown
    std::string cursor;   // as Terminal::cursor() gives it
    std::string shown = "3"; // of all the folder's entries
    bool climbed = false;    // going up put the name in the box: Backspace goes up again, as the hint says
};

using ScreenCase = ::Scenario<Step, Window, Shown>;

Window with_stty(const std::string &term, const std::string &settings)
{
    Window setup = screen_60x14(term);
    setup.stty = settings;
    return setup;
}

Window in_sub(const std::string &term)
{
    Window setup = screen_60x14(term);
    setup.start = "sub";
    return setup;
}

// Two folders below the top one.
Window in_deeper()
{
    Window setup = screen_60x14();
    setup.files.push_back("sub/deeper/");
    setup.start = "sub/deeper";
    return setup;
}

Window in_locale(const std::string &locale)
{
    Window setup = screen_60x14();
    setup.locale = locale;
    return setup;
}

Window with_shell(const std::string &term)
{
    Window setup = screen_60x14(term);
    setup.shell = true;
    return setup;
}

const std::vector<std::string> top_folder = {"  ..", "  sub/", "  a.ext", "  b.ext"};
const std::vector<std::string> with_dot_files = {"  ..", "  .dot/", "  sub/", "  a.ext", "  b.ext"};
// Marked after two Downs, and after going up from it.
const std::vector<std::string> sub_marked = {"  ..", "> sub/", "  a.ext", "  b.ext"};
// Gone up from sub: its name in the box.
const Shown climbed_from_sub = {sub_marked, "sub/", in_name_box(4), "3", true};
// In the shell: Ctrl-Z, fg, then the keys.
std::vector<Step> after_fg(std::vector<std::string> then)
{
    return {dialog, keys({"C-z"}), wait_for("Stopped"), keys({"fg", "Enter"}), dialog, keys(std::move(then))};
}

// Press and release at column 5, row 5, twice: 32 plus the button (3 a
// release), 32 plus the column, 32 plus the row.
const std::string x10_double_click_on_5_5 = "1b 5b 4d 20 25 25 1b 5b 4d 23 25 25 1b 5b 4d 20 25 25 1b 5b 4d 23 25 25";

const std::vector<ScreenCase> screen_cases = joined<ScreenCase>({
    // Alt-Up: the parent folder, whatever the terminal type.
    on_terms(ScreenCase{"alt_up", in_sub("xterm"), {dialog, keys({"M-Up"})}, climbed_from_sub},
             {"xterm", "xterm-256color", "tmux-256color", "screen", "vt100"}),
    // Alt as an ESC before the key: Up in keypad mode, and in cursor mode, which vt100's description lacks.
    {{"alt_up_as_escape_and_up", in_sub("xterm-256color"), {dialog, hex("1b 1b 4f 41")}, climbed_from_sub},
     {"alt_up_as_escape_and_cursor_mode_up_vt100", in_sub("vt100"), {dialog, hex("1b 1b 5b 41")}, climbed_from_sub}},
    // Shift-Tab from the empty name box to the list, nothing marked: the
    // cursor goes to the list, and the hint is the list's.
    on_terms(ScreenCase{"shift_tab", screen_60x14(), {dialog, keys({"BTab"})}, {top_folder, "", on_the_list}},
             {"xterm-256color", "vt100", "linux"}),
    // The editing keys as tmux sends them (ESC [ 4 ~ and the like) whatever TERM says.
    {{"end_in_the_list_xterm_256color", screen_60x14(), {dialog, keys({"BTab", "End"})},
      {{"  ..", "  sub/", "  a.ext", "> b.ext"}, "b.ext", "hidden"}},
     {"page_down_in_the_list_vt100", screen_60x14("vt100"), {dialog, keys({"NPage"})},
      {{"  ..", "  sub/", "  a.ext", "> b.ext"}, "b.ext", in_name_box(5)}},
     {"home_and_delete_in_the_name_vt100", screen_60x14("vt100"), {dialog, keys({"xab", "Home", "DC"})},
      {top_folder, "ab", in_name_box(0)}},
     // Dot-files: Ctrl-H where it is not Backspace, Ctrl-D everywhere.
     {"ctrl_h_shows_dot_files_xterm_256color", screen_60x14(), {dialog, keys({"C-h"})},
      {with_dot_files, "", in_name_box(0), "4"}}},
    on_terms(ScreenCase{"ctrl_d_shows_dot_files", screen_60x14(), {dialog, keys({"C-d"})},
                        {with_dot_files, "", in_name_box(0), "4"}},
             {"xterm-256color", "tmux-256color", "vt100"}),
    {{"ctrl_d_twice_hides_them_again_vt100", screen_60x14("vt100"), {dialog, keys({"C-d"}), wait_for(".dot/"),
      keys({"C-d"})}, {top_folder, "", in_name_box(0)}},
     {"ctrl_h_is_backspace_vt100", screen_60x14("vt100"), {dialog, keys({"ab", "C-h"})},
      {top_folder, "a", in_name_box(1)}},
     // The terminal's erase character is Backspace, whatever the description says.
     {"stty_erase_ctrl_h_is_backspace_xterm_256color", with_stty("xterm-256color", "erase ^H"),
      {dialog, keys({"ab", "C-h"})}, {top_folder, "a", in_name_box(1)}},
     {"stty_erase_ctrl_h_leaves_ctrl_d_to_dot_files", with_stty("xterm-256color", "erase ^H"),
      {dialog, keys({"C-d"})}, {with_dot_files, "", in_name_box(0), "4"}},
     {"stty_erase_del_is_backspace_vt100", with_stty("vt100", "erase ^?"), {dialog, keys({"ab", "BSpace"})},
      {top_folder, "a", in_name_box(1)}},
     // Ctrl-U, then Backspace in the emptied box: up, the box naming the folder left.
     {"backspace_after_ctrl_u_goes_up", in_sub("xterm-256color"), {dialog, keys({"C-u", "BSpace"})},
      climbed_from_sub},
     // Backspace held (its DELs in one write, as a key's repeat sends them)
     // climbs on: the name a climb put in the box is not erased.
     {"backspace_held_climbs_on", in_deeper(), {dialog, hex("7f 7f")}, climbed_from_sub},
     // The name the mark put in the box goes at the first character typed.
     {"typing_after_alt_up_replaces_the_marked_name", in_sub("xterm-256color"),
      {dialog, keys({"M-Up"}), wait_for("[sub/ "), keys({"a"})}, {sub_marked, "a", in_name_box(1)}},
     // A click in the name box puts the cursor there (cell 3 of the box at 1-based column 20, row 11).
     {"a_click_in_the_name_box_moves_the_cursor", screen_60x14(), {dialog, keys({"notes"}), wait_for("[notes "),
      click(20, 11), keys({"x"})}, {top_folder, "notxes", in_name_box(4)}}},
    // A double click on sub/ opens it, also when its four reports come in
    // one read (as over ssh); Alt-Up then comes back to the top folder.
    on_terms(ScreenCase{"double_click_in_one_write", screen_60x14(),
                        {dialog, double_click_in_one_write(5, 5), wait_for("inner.ext"), keys({"M-Up"})},
                        {sub_marked, "sub/", "hidden"}},
             {"xterm-256color", "xterm", "tmux-256color", "screen", "linux"}),
    {{"double_click_in_one_write_after_fg_xterm_256color", with_shell("xterm-256color"),
      {dialog, keys({"C-z"}), wait_for("Stopped"), keys({"fg", "Enter"}), dialog, double_click_in_one_write(5, 5),
       wait_for("inner.ext"), keys({"M-Up"})},
      {sub_marked, "sub/", "hidden"}}},
    // The same in the X10 encoding, from a terminal that knows no other.
    on_terms(ScreenCase{"x10_double_click_in_one_write", screen_60x14(),
                        {dialog, hex(x10_double_click_on_5_5), wait_for("inner.ext"), keys({"M-Up"})},
                        {sub_marked, "sub/", "hidden"}},
             {"tmux-256color", "xterm-256color"}),
    // The platform's double-click time: presses 300 ms apart open, a second apart only mark.
    on_terms(ScreenCase{"presses_300_ms_apart_open", screen_60x14(),
                        {dialog, double_click(5, 5, 300), wait_for("inner.ext"), keys({"M-Up"})},
                        {sub_marked, "sub/", "hidden"}},
             {"xterm-256color", "tmux-256color"}),
    {{"presses_a_second_apart_only_mark", screen_60x14(), {dialog, double_click(5, 5, 1000)},
      {sub_marked, "sub/", "hidden"}},
     // Typing on after a key that is no character in the locale.
     {"byte_e9_in_the_c_locale", in_locale("C"), {dialog, hex("e9"), bytes("x")},
      {top_folder, "\\xE9x", in_name_box(5)}},
     {"byte_e9_without_lang", in_locale(""), {dialog, hex("e9"), bytes("x")},
      {top_folder, "\\xE9x", in_name_box(5)}},
     {"utf8_e_acute_in_the_c_locale", in_locale("C"), {dialog, bytes("\xc3\xa9"), bytes("x")},
      {top_folder, "\\u00E9x", in_name_box(7)}},
     {"byte_e9_in_utf8", in_locale("C.UTF-8"), {dialog, hex("e9"), bytes("x")},
      {top_folder, "\\xE9x", in_name_box(5)}},
     {"e_acute_in_utf8", in_locale("C.UTF-8"), {dialog, bytes("\xc3\xa9"), bytes("x")},
      {top_folder, "\xc3\xa9x", in_name_box(2)}}},
    // An arrow key whose bytes arrive 25 ms apart is still one key.
    on_terms(ScreenCase{"split_down_arrows", screen_60x14(), {dialog, split("1b", "4f 42"), split("1b 4f", "42")},
                        {sub_marked, "sub/", in_name_box(4)}},
             {"xterm-256color", "vt100"}),
    {{"split_alt_up_vt100", in_sub("vt100"), {dialog, split("1b 5b 31", "3b 33 41")}, climbed_from_sub}},
    // After Ctrl-Z and fg, the first arrow key counts.
    on_terms(ScreenCase{"arrows_after_fg", with_shell("xterm-256color"), after_fg({"Down", "Down"}),
                        {sub_marked, "sub/", in_name_box(4)}},
             {"xterm-256color", "vt100"}),
    // A paste is text for the name box, wherever the focus is: its line
    // break presses no Enter, and of a list of paths the first is taken.
    on_terms(ScreenCase{"a_pasted_path_waits_for_enter", screen_60x14(), {dialog, paste("a.ext\n")},
                        {top_folder, "a.ext", in_name_box(5)}},
             {"xterm-256color", "vt100"}),
    {{"a_pasted_list_of_paths_puts_the_first_in_the_box", screen_60x14(), {dialog, paste("a.ext\nb.ext\n")},
      {top_folder, "a.ext", in_name_box(5)}},
     {"a_paste_in_the_list_goes_to_the_name_box", screen_60x14(), {dialog, keys({"BTab"}), paste("b.ext")},
      {top_folder, "b.ext", in_name_box(5)}},
     {"a_paste_after_fg", with_shell("xterm-256color"),
      {dialog, keys({"C-z"}), wait_for("Stopped"), keys({"fg", "Enter"}), dialog, paste("a.ext\n")},
      {top_folder, "a.ext", in_name_box(5)}}},
});

class TerminalScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(TerminalScreen, shows_the_whole_screen_expected)
{
    const ScreenCase &c = GetParam();
    Terminal terminal(c.setup);
    try {
        for (const Step &step : c.steps)
            perform(terminal, step);
        std::string folder = terminal.path("");
        // The folder also holds the test's own files (stty.before, out.txt...).
        auto entries = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
        const Shown &expected = c.expected;
        std::string shown = expected.shown + " of " + std::to_string(entries);
        bool in_list = expected.cursor == "hidden" || expected.cursor == on_the_list;
        const std::string &hint =
            in_list ? hint_list : expected.name_box.empty() || expected.climbed ? hint_empty_box : hint_box;
        terminal.wait_for_screen(
            dialog_60x14(folder.substr(0, folder.size() - 1), expected.list, shown, expected.name_box, hint),
            expected.cursor);
        terminal.keys({"Escape"});
        if (c.setup.shell)
            terminal.finish_in_shell();
        EXPECT_EQ(terminal.status(), 0);
    } catch (const Timeout &timeout) {
        FAIL() << timeout.what();
    }
    EXPECT_EQ(terminal.file("out.txt"), "");
    EXPECT_EQ(terminal.file("stty.after"), terminal.file("stty.before"));
    EXPECT_EQ(terminal.modes(), restored_modes);
}

INSTANTIATE_TEST_SUITE_P(terminal, TerminalScreen, testing::ValuesIn(screen_cases), ScenarioName());

// F1 as the terminal sends it shows the keys. At 40x12 the help panel
// shows 11 of its lines, each key's words wrapped under it; PgDn and End
// show the rest (in the C locale: the panel is ASCII). Any other key closes
// it, and does nothing else.
TEST(terminal, the_help_panel_scrolls_to_every_key)
{
    Window setup = screen_60x14();
    setup.width = 40, setup.height = 12;
    setup.locale = "C";
    Terminal terminal(setup);
    try {
        terminal.wait_for_text("Open");
        terminal.keys({"F1"});
        terminal.wait_for_text("Keys, lines 1-11 of 45");
        terminal.keys({"NPage"});
        terminal.wait_for_text("Keys, lines 12-22 of 45");
        terminal.keys({"End"});
        terminal.wait_for_screen(golden::help_40x12_last_page, "hidden");
        terminal.keys({"x"});
        terminal.wait_for_text("Keys", false);
        terminal.wait_for_text("File name:     [                      ]");
        terminal.keys({"Escape"});
        EXPECT_EQ(terminal.status(), 0);
    } catch (const Timeout &timeout) {
        FAIL() << timeout.what();
    }
}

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
    Window setup;
    setup.input = "/dev/null";
    Terminal terminal(setup);
    std::string expected;
    for (const TypedName &row : typed_names) {
        SCOPED_TRACE(row.typed);
        terminal.wait_for_text("File name:     [ ");
        terminal.tmux({"send-keys", "-t", "probe", "-l", row.typed});
        terminal.wait_for_text(std::string("[") + row.typed);
        terminal.keys({"Enter"});
        terminal.wait_for_text(std::string("[") + row.typed, false);
        size_t name = terminal.path("").size();
        std::string extension = row.extension < 0 ? "0" : std::to_string(name + static_cast<size_t>(row.extension));
        expected += terminal.path(row.file) + ", " + std::to_string(name) + ", " + extension + "\n";
    }
    terminal.wait_for_text("File name:     [ ");
    terminal.keys({"Escape"});
    EXPECT_EQ(terminal.status(), 0);
    EXPECT_EQ(terminal.file("out.txt"), expected);
}

TEST(terminal, an_ending_signal_mid_dialog_restores_the_terminal)
{
    for (const char *term : {"xterm-256color", "tmux-256color", "vt100"}) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            SCOPED_TRACE(std::string(term) + ", " + strsignal(signal));
            Terminal terminal(with_term(term));
            terminal.wait_for_text("File name:");
            std::string pid = terminal.file("pid");
            ASSERT_FALSE(pid.empty());
            ASSERT_EQ(kill(std::stoi(pid), signal), 0);
            EXPECT_EQ(terminal.status(), 128 + signal) << "ended as the signal ends it";
            EXPECT_EQ(terminal.file("stty.after"), terminal.file("stty.before"));
            EXPECT_EQ(terminal.modes(), restored_modes);
            EXPECT_EQ(paste_mode(terminal.file("terminal.log")), "off");
            EXPECT_EQ(terminal.file("out.txt"), "");
        }
    }
}

// Signals the dialog inherits as ignored stay ignored: it goes on and takes keys.
TEST(terminal, an_ignored_signal_stays_ignored)
{
    struct Row {
        const char *traps, *wrapper;
        std::vector<int> signals;
    };
    for (const Row &row : {Row{"trap \"\" HUP INT; ", "", {SIGHUP, SIGINT}}, Row{"", "nohup", {SIGHUP}}}) {
        SCOPED_TRACE(std::string(row.traps) + row.wrapper);
        Window setup;
        setup.traps = row.traps;
        setup.wrapper = row.wrapper;
        setup.input = "/dev/null";
        Terminal terminal(setup);
        try {
            terminal.wait_for_text("File name:");
            for (int signal : row.signals)
                ASSERT_EQ(kill(std::stoi(terminal.file("pid")), signal), 0);
            terminal.keys({"abc"});
            terminal.wait_for_text("[abc");
            terminal.keys({"Escape"});
            EXPECT_EQ(terminal.status(), 0);
        } catch (const Timeout &timeout) {
            FAIL() << timeout.what();
        }
        EXPECT_EQ(terminal.file("stty.after"), terminal.file("stty.before"));
    }
}

// In the first pass, and in a later one, whose curses screen is not the
// process's first; and where the SGR mouse is asked for by hand (linux).
TEST(terminal, ctrl_z_suspends_and_fg_resumes)
{
    struct Row {
        const char *term;
        int pass;
    };
    for (const Row &row : {Row{"xterm-256color", 1}, Row{"xterm-256color", 2}, Row{"linux", 1}}) {
        SCOPED_TRACE(std::string(row.term) + ", pass " + std::to_string(row.pass));
        Window setup;
        setup.term = row.term;
        setup.shell = true;
        Terminal terminal(setup);
        std::string reports;
        for (int chosen = 1; chosen < row.pass; ++chosen) {
            terminal.wait_for_text("File name:");
            terminal.keys({"y.ext", "Enter"});
            terminal.wait_for_text("File name:", false);
            terminal.keys({"Enter"});
            std::string path = terminal.path("y.ext");
            reports += path + ", " + std::to_string(path.rfind('/') + 1) + ", " + std::to_string(path.rfind('.') + 1) +
                       "\n";
        }
        terminal.wait_for_text("File name:");
        terminal.keys({"C-z"});
        terminal.wait_for_text("Stopped");
        EXPECT_EQ(terminal.modes(), restored_modes) << "while stopped";
        std::string sent = terminal.file("terminal.log");
        EXPECT_EQ(paste_mode(sent.substr(0, sent.find("Stopped"))), "off") << "while stopped";
        terminal.keys({"fg", "Enter"});
        terminal.wait_for_text("File name:");
        terminal.keys({"Escape"});
        terminal.finish_in_shell();
        EXPECT_EQ(terminal.status(), 0);
        EXPECT_EQ(terminal.file("out.txt"), reports);
        EXPECT_EQ(terminal.file("stty.after"), terminal.file("stty.before"));
        EXPECT_EQ(terminal.modes(), restored_modes);
    }
}

const std::string failed_line = "openprobe: the file-open dialog failed: CDERR_INITIALIZATION (0x0002)\n";

// A terminal that cannot place the cursor is no terminal: nothing is drawn,
// and one sentence says why.
TEST(terminal, a_terminal_type_without_cursor_addressing_fails_the_dialog)
{
    struct Row {
        const char *env, *why;
    };
    for (const Row &row : {Row{"TERM=dumb", "TERM 'dumb' cannot place the cursor"},
                           Row{"TERM=no-such-terminal", "TERM 'no-such-terminal' is not in the terminal database"},
                           Row{"TERM=", "TERM is empty"}, Row{"-u TERM", "TERM is not set"}}) {
        SCOPED_TRACE(row.env);
        Window setup;
        setup.env = std::string(row.env) + " OPENPROBE_DIALOG=terminal"; // the one reason to expect
        Terminal terminal(setup);
        try {
            EXPECT_EQ(terminal.status(), 1);
            terminal.wait_for_screen(std::vector<std::string>(24), "0,0");
        } catch (const Timeout &timeout) {
            ADD_FAILURE() << timeout.what();
        }
        EXPECT_EQ(terminal.file("err.txt"), "openprobe: no terminal: " + std::string(row.why) + "\n" + failed_line);
        EXPECT_EQ(terminal.file("stty.after"), terminal.file("stty.before"));
    }
}

// What openprobe writes on standard error without a terminal, with these
// variables, run as the program given.
std::string error_lines(const std::string &program, std::vector<std::pair<std::string, std::string>> env,
                        int &status)
{
    int null = open("/dev/null", O_RDONLY);
    std::string err = capture({{"setsid", "-w", "sh", "-c", "exec \"$0\" 2>&1", program}, {}, std::move(env), null},
                              10s, &status);
    close(null);
    return err;
}

TEST(terminal, without_a_terminal_the_dialog_fails)
{
    int status = -1;
    std::string err = error_lines(openprobe, {{"OPENPROBE_DIALOG", "terminal"}}, status); // the one reason to expect
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "openprobe: no terminal: cannot open /dev/tty: No such device or address\n" + failed_line);
}

// A copy of the program under another name still says "openprobe" on every line.
TEST(terminal, a_renamed_copy_uses_one_name_on_every_line)
{
    fs::path dir = make_temp_folder("renamed");
    fs::copy_file(openprobe, dir / "probe-copy");
    int status = -1;
    std::string err = error_lines((dir / "probe-copy").string(), {{"OPENPROBE_DIALOG", "terminal"}}, status);
    fs::remove_all(dir);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "openprobe: no terminal: cannot open /dev/tty: No such device or address\n" + failed_line);
}

// A value that names no dialog is quoted, escaped as names are, beside every value taken.
TEST(terminal, an_unknown_dialog_choice_is_quoted_with_the_values_taken)
{
#ifdef OPENPROBE_HAS_PORTAL
    const std::string taken = "auto, portal, terminal";
#else
    const std::string taken = "auto, terminal";
#endif
    struct Row {
        const char *value, *quoted;
    };
    for (const Row &row : {Row{"bogus", "'bogus'"}, Row{"Terminal", "'Terminal'"}, Row{"x\x1b[2J", "'x\\x1B[2J'"}}) {
        SCOPED_TRACE(row.value);
        int status = -1;
        std::string err = error_lines(openprobe, {{"OPENPROBE_DIALOG", row.value}}, status);
        EXPECT_EQ(status, 1);
        std::string expected = "openprobe: OPENPROBE_DIALOG ";
        expected.append(row.quoted).append(" names no dialog of this build (it takes: ").append(taken).append(")\n");
        EXPECT_EQ(err, expected + failed_line);
    }
}

bool start(const std::vector<std::string> &command)
{
    openprobe = command[0];
    return command.size() == 1;
}

} // namespace

const ProgramTest this_test = {"terminal_dialog_test openprobe", nullptr, nullptr, start};

namespace {

// Runs steps in a window, turning a timeout into a failure.
template <class Body> void within(Terminal &terminal, Body body)
{
    try {
        body();
    } catch (const Timeout &timeout) {
        FAIL() << timeout.what();
    }
    EXPECT_EQ(terminal.file("stty.after"), terminal.file("stty.before"));
}

// Each name means something else when typed; from the list it is chosen as it is.
TEST(terminal, every_listed_name_can_be_chosen)
{
    for (const std::string name : {"star*.ext", "what?.ext", "semi;colon.ext", "-dash.ext", " lead.ext",
                                   "\"quoted\".ext", "~"}) {
        SCOPED_TRACE(name);
        Window setup = from_null();
        setup.files = {name};
        Terminal terminal(setup);
        within(terminal, [&] {
            terminal.wait_for_text("File name:");
            if (name == "~") // no *.ext: all files first; "~" comes last
                terminal.keys({"*", "Enter"});
            terminal.keys({"BTab", "End"});
            terminal.wait_for_text("> " + name);
            terminal.keys({"Enter"});
            terminal.wait_for_text("File name:");
            terminal.keys({"Escape"});
            EXPECT_EQ(terminal.status(), 0);
        });
        std::string report = terminal.file("out.txt");
        EXPECT_EQ(report.substr(0, report.find(", ")), terminal.path(name));
    }
}

// Inside a folder reached through a link, the next dialog opens on the same
// path, and the report shows it.
TEST(terminal, a_folder_reached_through_a_link_stays_as_browsed)
{
    Window setup = from_null();
    setup.files = {"real/inner.ext"};
    Terminal terminal(setup);
    fs::create_directory_symlink("real", terminal.path("link"));
    within(terminal, [&] {
        terminal.wait_for_text("link@/");
        terminal.keys({"link/", "Enter"});
        terminal.wait_for_text("inner.ext");
        terminal.keys({"Down", "Down", "Enter"});
        terminal.wait_for_text("Look in: " + terminal.path("link") + "\n");
        terminal.keys({"Escape"});
        EXPECT_EQ(terminal.status(), 0);
    });
    EXPECT_EQ(terminal.file("out.txt").rfind(terminal.path("link/inner.ext") + ", ", 0), 0u);
}

// At 100 columns and more each row shows its size and date.
TEST(terminal, details_when_there_is_room)
{
    Window setup = from_null();
    setup.width = 100;
    setup.env = "TZ=UTC";
    setup.files = {"a.ext"};
    Terminal terminal(setup);
    within(terminal, [&] {
        terminal.wait_for_text("  a.ext");
        // Changed once the dialog shows it, and read again by F5: the dialog may have looked at it before.
        std::ofstream(terminal.path("a.ext")) << std::string(1536, 'x');
        timespec when[2] = {{1781600000, 0}, {1781600000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, terminal.path("a.ext").c_str(), when, 0), 0);
        terminal.keys({"F5"});
        const size_t name_cells = 100 - 2 - 26; // the row less its mark, size and date
        terminal.wait_for_text("  a.ext" + std::string(name_cells - 5, ' ') + "    1.5K  2026-06-16 08:53");
        terminal.keys({"Escape"});
        EXPECT_EQ(terminal.status(), 0);
    });
}

// The folder shown is read again when it changes, the typed text kept; F5 too.
TEST(terminal, the_folder_is_read_again_when_it_changes)
{
    Terminal terminal(from_null());
    within(terminal, [&] {
        terminal.wait_for_text("File name:");
        terminal.keys({"typed"});
        std::ofstream(terminal.path("new.ext")) << "x\n";
        terminal.wait_for_text("  new.ext");
        fs::remove(terminal.path("new.ext"));
        terminal.keys({"F5"});
        terminal.wait_for_text("  new.ext", false);
        terminal.wait_for_text("[typed ");
        terminal.keys({"Escape"});
        EXPECT_EQ(terminal.status(), 0);
    });
}

// A file that comes in before the marked one moves the rows, not the mark:
// Enter still chooses what the mark was on.
TEST(terminal, a_new_file_leaves_the_mark_on_its_name)
{
    Window setup = from_null();
    setup.files = {"b.ext", "c.ext"};
    Terminal terminal(setup);
    within(terminal, [&] {
        terminal.wait_for_text("  c.ext");
        terminal.keys({"BTab", "End"});
        terminal.wait_for_text("> c.ext");
        std::ofstream(terminal.path("a0.ext")) << "x\n";
        terminal.wait_for_text("  a0.ext");
        terminal.wait_for_text("> c.ext");
        terminal.keys({"Enter"});
        terminal.wait_for_text("File name:");
        terminal.keys({"Escape"});
        EXPECT_EQ(terminal.status(), 0);
    });
    expect_report(terminal, {"c.ext"});
}

// What happens to the folder shown while the dialog is up: a message, and a
// dialog that goes on.
TEST(terminal, the_folder_shown_goes_away)
{
    struct Row {
        const char *name;
        std::function<void(Terminal &)> change;
        const char *message;
    };
    const Row rows[] = {
        {"deleted", [](Terminal &t) { fs::remove_all(t.path("sub")); }, "No such file or directory"},
        {"replaced_by_a_file",
         [](Terminal &t) {
             fs::remove_all(t.path("sub"));
             std::ofstream(t.path("sub")) << "x\n";
         },
         "Not a directory"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Terminal terminal(in_folder("sub"));
        within(terminal, [&] {
            terminal.wait_for_text("inner.ext");
            row.change(terminal);
            terminal.wait_for_text(row.message);
            terminal.keys({"Enter", "BTab", "BSpace"}); // the way up still works
            terminal.wait_for_text("  notes.txt", false);
            terminal.wait_for_text("x.ext");
            terminal.keys({"Escape"});
            EXPECT_EQ(terminal.status(), 0);
        });
    }
}

// With standard output on the terminal: what was on the screen before each
// dialog, the earlier report too, is kept, on the screen or in the history,
// and no report is written over a frame.
TEST(terminal, reports_and_earlier_lines_stay_readable)
{
    struct Row {
        const char *term;
        bool alternate_screen;
    };
    for (const Row &row : {Row{"xterm-256color", true}, Row{"tmux-256color", true}, Row{"vt100", false},
                           Row{"linux", false}}) {
        SCOPED_TRACE(row.term);
        Window setup = from_null(row.term);
        setup.files = {"a.ext"};
        setup.traps = "echo before 1; echo before 2; ";
        setup.report_on_terminal = true;
        Terminal terminal(setup);
        std::string folder = terminal.path("");
        std::string report = folder + "a.ext, " + std::to_string(folder.size()) + ", " +
                             std::to_string(folder.size() + 2);
        within(terminal, [&] {
            terminal.wait_for_text("  a.ext");
            terminal.keys({"a.ext", "Enter"});
            terminal.wait_for_text("[            "); // the next dialog, its box empty
            terminal.keys({"Escape"});
            EXPECT_EQ(terminal.status(), 0);
            // The alternate screen keeps the main one as it was; without one the
            // dialog leaves a blank screen for what comes next.
            std::vector<std::string> screen = {"before 1", "before 2", report};
            if (!row.alternate_screen)
                screen.clear();
            screen.resize(24);
            terminal.wait_for_screen(screen, row.alternate_screen ? "0,3" : "0,0");
        });
        if (row.alternate_screen) {
            EXPECT_EQ(terminal.history(), "");
        } else { // tmux also keeps each frame that a clear screen wipes
            std::string history = terminal.history();
            EXPECT_EQ(history.rfind("before 1\nbefore 2\n", 0), 0u) << history;
            EXPECT_NE(history.find("\n" + report + "\n"), std::string::npos) << history;
        }
    }
}

// A terminal grown while the dialog is up: once Esc or a signal ends it,
// the screen shows what it showed before, at its new size, and nothing of
// the dialog went into the history.
TEST(terminal, a_grown_terminal_keeps_nothing_of_the_dialog)
{
    struct Row {
        int width, height, grown_width, grown_height;
    };
    for (const char *term : {"xterm-256color", "xterm", "tmux-256color"}) {
        for (const Row &row : {Row{80, 24, 100, 24}, Row{80, 24, 100, 30}, Row{40, 12, 80, 24}}) {
            for (int signal : {0, SIGTERM}) {
                SCOPED_TRACE(std::string(term) + " from " + std::to_string(row.width) + "x" +
                             std::to_string(row.height) + " to " + std::to_string(row.grown_width) + "x" +
                             std::to_string(row.grown_height) + ", ended by " + (signal ? strsignal(signal) : "Esc"));
                Window setup = screen_60x14(term);
                setup.width = row.width, setup.height = row.height;
                setup.traps = "echo before 1; echo before 2; ";
                Terminal terminal(setup);
                within(terminal, [&] {
                    terminal.wait_for_text("File name:");
                    perform(terminal, resize(row.grown_width, row.grown_height));
                    terminal.wait_for_text(std::string(static_cast<size_t>(row.grown_width), '-'));
                    if (signal)
                        ASSERT_EQ(kill(std::stoi(terminal.file("pid")), signal), 0);
                    else
                        terminal.keys({"Escape"});
                    EXPECT_EQ(terminal.status(), signal ? 128 + signal : 0);
                    std::vector<std::string> screen = {"before 1", "before 2"};
                    if (signal)
                        screen.push_back("Terminated"); // the shell's word
                    std::string cursor = "0," + std::to_string(screen.size());
                    screen.resize(static_cast<size_t>(row.grown_height));
                    terminal.wait_for_screen(screen, cursor);
                });
                EXPECT_EQ(terminal.history(), "");
            }
        }
    }
}

// The same for Ctrl-Z: the shell that has the terminal meanwhile shows
// what it showed before and its own lines, at the new size, and nothing of
// the dialog is in its history.
TEST(terminal, a_grown_terminal_suspended_keeps_nothing_of_the_dialog)
{
    for (const char *term : {"xterm-256color", "xterm", "tmux-256color"}) {
        SCOPED_TRACE(term);
        Window setup = with_term(term);
        setup.shell = true;
        Terminal terminal(setup);
        within(terminal, [&] {
            terminal.wait_for_text("File name:");
            perform(terminal, resize(100, 24));
            terminal.wait_for_text(std::string(100, '-'));
            terminal.keys({"C-z"});
            terminal.wait_for_text("Stopped");
            std::string shown = terminal.screen();
            std::string prompt = shown.substr(0, shown.find("cd '"));
            std::vector<std::string> rows;
            auto lines = [&rows](const std::string &line) {
                for (size_t at = 0; at == 0 || at < line.size(); at += 100)
                    rows.push_back(line.substr(at, 100));
            };
            lines(prompt + terminal.command(0));
            lines(prompt + terminal.command(1));
            rows.push_back("");
            lines("[1]+  Stopped                 " + terminal.command(1));
            lines(prompt);
            std::string cursor = std::to_string(prompt.size()) + "," + std::to_string(rows.size() - 1);
            rows.resize(24);
            terminal.wait_for_screen(rows, cursor);
            EXPECT_EQ(terminal.history(), "");
            terminal.keys({"fg", "Enter"});
            terminal.wait_for_text("File name:");
            terminal.keys({"Escape"});
            terminal.finish_in_shell();
            EXPECT_EQ(terminal.status(), 0);
        });
    }
}

// A report on the terminal shows a name's control bytes as the dialog does,
// and in a locale that is not UTF-8 every character beyond ASCII; the
// offsets are those of the raw path.
TEST(terminal, a_report_on_the_terminal_is_escaped)
{
    struct Row {
        std::string folder, shown, locale = "C.UTF-8";
    };
    const Row rows[] = {
        {"\x1b]0;pwned\x07", "\\x1B]0;pwned\\x07"}, // would retitle the window
        {"c1\xc2\x9b" "2J", "c1\\u009B2J"},          // CSI as UTF-8
        {"raw\x9b" "2J", "raw\\x9B2J"},               // and as the one byte
        {"del\x7f", "del\\x7F"},
        {"\xe4\xb8\xad", "\\u4E2D", "C"},
        {"\xe4\xb8\xad", "\\u4E2D", ""},
        {"\xdb\x9b", "\\u06DB", "C"}, // its last byte is CSI to a Latin-1 terminal
        {"ok\xc3\xa9\x1b", "ok\\u00E9\\x1B", "C"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.shown + " LANG=" + row.locale);
        Window setup = from_null();
        setup.locale = row.locale;
        setup.files = {row.folder + "/a.ext"};
        setup.report_on_terminal = true;
        Terminal terminal(setup);
        std::string folder = terminal.path("");
        size_t name_at = folder.size() + row.folder.size() + 1;
        std::string report = folder + row.shown + "/a.ext, " + std::to_string(name_at) + ", " +
                             std::to_string(name_at + 2);
        within(terminal, [&] {
            terminal.wait_for_text("File name:");
            terminal.keys({"BTab", "End", "Enter"});
            terminal.wait_for_text(row.shown + "\n"); // in "Look in:"
            terminal.keys({"a.ext", "Enter"});
            terminal.wait_for_text("[            "); // the next dialog, its box empty
            terminal.keys({"Escape"});
            EXPECT_EQ(terminal.status(), 0);
            std::vector<std::string> screen = {report};
            screen.resize(24);
            terminal.wait_for_screen(screen, "0,1");
        });
        EXPECT_NE(terminal.show("#{pane_title}"), "pwned");
        EXPECT_EQ(terminal.file("terminal.log").find(row.folder), std::string::npos) << "sent raw";
    }
}

// The release of the click that ends a dialog comes after it: it must not
// answer the program's wait, nor reach the shell. The wait shows what it
// has read: a leaked report there comes before the x typed into it.
TEST(terminal, no_mouse_report_reaches_the_wait_or_the_shell)
{
    struct Ending {
        const char *name;
        std::function<void(Terminal &)> clicks; // on an 80x24 screen holding a.ext
    };
    const Ending endings[] = {
        {"a double click that chooses", [](Terminal &terminal) { terminal.click(5, 5, 2, 100ms); }},
        {"a click on Open", [](Terminal &terminal) {
             terminal.keys({"a.ext"});
             terminal.wait_for_text("[a.ext ");
             terminal.click(17, 23);
         }},
        {"a click on Open with a key typed before its release", [](Terminal &terminal) {
             terminal.keys({"a.ext"});
             terminal.wait_for_text("[a.ext ");
             terminal.click_typing(17, 23, "y"); // taken with the click
         }},
    };
    for (const char *term : {"xterm-256color", "xterm", "tmux-256color", "screen", "linux"}) {
        for (const Ending &ending : endings) {
            SCOPED_TRACE(std::string(term) + ", " + ending.name);
            Window setup = with_term(term);
            setup.files = {"a.ext"};
            Terminal terminal(setup);
            within(terminal, [&] {
                terminal.wait_for_text("  a.ext");
                ending.clicks(terminal);
                terminal.wait_for_screen(std::vector<std::string>(24), "0,0"); // the wait
                terminal.keys({"x"}); // echoed: the wait still reads its line
                std::vector<std::string> echoed = {"x"};
                echoed.resize(24);
                terminal.wait_for_screen(echoed, "1,0");
                terminal.keys({"Enter"});
                terminal.wait_for_text("File name:");
                terminal.keys({"Escape"});
                EXPECT_EQ(terminal.status(), 0);
            });
            expect_report(terminal, {"a.ext"});
        }
        SCOPED_TRACE(std::string(term) + ", a click on Cancel at the shell");
        Window setup = with_shell(term);
        setup.input = "/dev/null";
        Terminal terminal(setup);
        within(terminal, [&] {
            terminal.wait_for_text("File name:");
            terminal.click(29, 13); // Cancel, on a 60x14 screen
            terminal.finish_in_shell(); // a report left on the command line would break it
            EXPECT_EQ(terminal.status(), 0);
            EXPECT_EQ(terminal.screen().find(";13"), std::string::npos) << terminal.screen();
        });
    }
}

// In a terminal left in bracketed-paste mode, a paste and Enter choose; the
// wait then reads nothing of the paste, and takes a paste of its own as
// plain text, its echo showing no marks.
TEST(terminal, nothing_of_a_paste_reaches_the_wait)
{
    for (const char *pasted : {"a.ext\n", "a.ext\nb.ext\n"}) {
        SCOPED_TRACE(pasted);
        Window setup;
        setup.files = {"a.ext", "b.ext"};
        setup.traps = "printf \"\\033[?2004h\"; ";
        Terminal terminal(setup);
        within(terminal, [&] {
            terminal.wait_for_text("  b.ext");
            terminal.paste(pasted);
            terminal.wait_for_text("[a.ext ");
            terminal.keys({"Enter"});
            terminal.wait_for_screen(std::vector<std::string>(24), "0,0"); // the wait
            terminal.paste("yz");
            std::vector<std::string> echoed = {"yz"};
            echoed.resize(24);
            terminal.wait_for_screen(echoed, "2,0");
            terminal.keys({"Enter"});
            terminal.wait_for_text("File name:");
            terminal.keys({"Escape"});
            EXPECT_EQ(terminal.status(), 0);
        });
        expect_report(terminal, {"a.ext"}); // the wait took the y; the second dialog was cancelled
    }
}

// Started in a folder deleted since, and a later pass whose folder (the
// last choice's) was deleted in the wait: the nearest folder above it is
// shown, and the message names the one gone. Wide, so that it takes one row.
TEST(terminal, a_deleted_current_folder_is_said)
{
    Window setup = from_null();
    setup.width = 200;
    setup.traps = "mkdir gone; ";
    setup.wrapper = "sh -c \"cd gone && rmdir ../gone && exec \\\"\\$@\\\"\" sh";
    Terminal started(setup);
    within(started, [&] {
        std::string folder = started.path("");
        folder.pop_back();
        started.wait_for_text("Look in: " + folder + "\n");
        started.wait_for_text("Cannot open the current folder " + folder +
                              "/gone: No such file or directory; showing " + folder);
        started.keys({"Escape", "Escape"});
        EXPECT_EQ(started.status(), 0);
    });

    setup = Window();
    setup.width = 200;
    setup.files = {"a.ext", "sub/deeper/inner.ext"};
    Terminal later(setup);
    within(later, [&] {
        later.wait_for_text("File name:");
        later.keys({"sub/deeper/inner.ext", "Enter"});
        later.wait_for_text("File name:", false);
        fs::remove_all(later.path("sub/deeper"));
        later.keys({"Enter"});
        later.wait_for_text("Look in: " + later.path("sub") + "\n");
        later.wait_for_text("Cannot open the current folder " + later.path("sub/deeper") +
                            ": No such file or directory; showing " + later.path("sub"));
        later.keys({"Escape", "Escape"});
        EXPECT_EQ(later.status(), 0);
    });
    expect_report(later, {"sub/deeper/inner.ext"});
}

// Nothing is marked then, and the box keeps the name: Enter chooses no other file.
TEST(terminal, the_marked_file_deleted_before_enter)
{
    Window setup = in_sub("xterm-256color");
    setup.input = "/dev/null";
    Terminal terminal(setup);
    within(terminal, [&] {
        terminal.wait_for_text("inner.ext");
        terminal.keys({"Down", "Down"});
        terminal.wait_for_text("> inner.ext");
        fs::remove(terminal.path("sub/inner.ext"));
        terminal.wait_for_screen(dialog_60x14(terminal.path("sub"), {"  .."}, "0 of 0", "inner.ext", hint_box),
                                 in_name_box(9));
        terminal.keys({"Enter"});
        terminal.wait_for_text("File does not exist");
        terminal.keys({"Escape", "Escape"});
        EXPECT_EQ(terminal.status(), 0);
    });
    EXPECT_EQ(terminal.file("out.txt"), "");
}

// The terminal closed under a dialog that ignores SIGHUP: the process ends
// at once instead of reading nothing for ever.
TEST(terminal, a_terminal_that_goes_away_ends_the_dialog)
{
    Window setup = from_null();
    setup.traps = "trap \"\" HUP; ";
    Terminal terminal(setup);
    try {
        terminal.wait_for_text("File name:");
    } catch (const Timeout &timeout) {
        FAIL() << timeout.what();
    }
    pid_t pid = std::stoi(terminal.file("pid"));
    terminal.tmux({"kill-server"});
    auto end = std::chrono::steady_clock::now() + 5s;
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < end) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string fields;
        std::getline(stat, fields);
        if (fields.find(") Z") != std::string::npos)
            break; // ended, not yet reaped
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now(), end) << "openprobe still runs after its terminal went";
}

// The window closed with the dialog up, or in the wait between passes (on
// the terminal): the run ends as SIGHUP ends it, or as a cancel where
// SIGHUP is ignored, the reports kept and no failure written. No SIGHUP
// comes (the window's shell ignores it): the hang-up alone tells.
TEST(terminal, a_hang_up_ends_the_run_alike_whenever_it_comes)
{
    struct Row {
        const char *sighup, *env;
        int status;
    };
    for (const Row &row : {Row{"SIGHUP default", "--default-signal=HUP", 128 + SIGHUP}, Row{"SIGHUP ignored", "", 0}}) {
        for (bool in_the_wait : {false, true}) {
            SCOPED_TRACE(std::string(row.sighup) + (in_the_wait ? ", in the wait" : ", dialog up"));
            Window setup;
            setup.outlives_window = true;
            setup.env = row.env;
            Terminal terminal(setup);
            try {
                terminal.wait_for_text("File name:");
                if (in_the_wait) {
                    terminal.keys({"y.ext", "Enter"});
                    terminal.wait_for_text("File name:", false);
                    for (auto end = std::chrono::steady_clock::now() + 5s;
                         terminal.file("out.txt").empty() && std::chrono::steady_clock::now() < end;)
                        std::this_thread::sleep_for(20ms);
                }
                terminal.close_window();
                EXPECT_EQ(terminal.status_without_window(), row.status);
            } catch (const Timeout &timeout) {
                FAIL() << timeout.what();
            }
            EXPECT_EQ(terminal.file("err.txt"), "");
            expect_report(terminal, in_the_wait ? std::vector<std::string>{"y.ext"} : std::vector<std::string>{});
        }
    }
}

} // namespace

namespace {

// Ctrl-T with names that start alike only when case is ignored: the box
// keeps what was typed, and the list shows the candidates.
TEST(terminal, completion_makes_up_no_spelling)
{
    Window setup = screen_60x14();
    setup.files = {"REPORT-old.ext", "Report.ext", "report.txt"};
    Terminal terminal(setup);
    within(terminal, [&] {
        terminal.wait_for_text("File name:");
        terminal.keys({"rep", "C-t"});
        std::string folder = terminal.path("");
        auto entries = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
        std::vector<std::string> rows = dialog_60x14(folder.substr(0, folder.size() - 1),
                                                     {"  ..", "  REPORT-old.ext", "  Report.ext", "  report.txt"},
                                                     "", "rep", hint_box);
        std::string foot = "-- 3 of " + std::to_string(entries) + " shown, names starting with rep ";
        rows[9] = foot + std::string(60 - foot.size(), '-');
        terminal.wait_for_screen(rows, in_name_box(3));
        terminal.keys({"Escape"});
        EXPECT_EQ(terminal.status(), 0);
    });
}

// At 40 columns a message wraps onto the rows above the bottom one, its
// reason whole. The folder shown is the one openprobe works in, which tells
// its watch nothing when it goes empty: it says so all the same.
TEST(terminal, a_message_wraps_at_40_columns)
{
    struct Row {
        const char *name;
        std::string files;
    };
    for (const Row &row : {Row{"holding_a_file", "sub/inner.ext"}, Row{"empty", "sub/"}}) {
        SCOPED_TRACE(row.name);
        Window setup = in_folder("sub");
        setup.width = 40, setup.height = 12;
        setup.files = {row.files};
        // The rows below are wrapped for a folder of 29 characters: the test's
        // folder is made below /tmp, whatever TMPDIR says.
        const char *tmpdir = std::getenv("TMPDIR");
        std::optional<std::string> kept = tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt;
        setenv("TMPDIR", "/tmp", 1);
        Terminal terminal(setup);
        kept ? setenv("TMPDIR", kept->c_str(), 1) : unsetenv("TMPDIR");
        std::string folder = terminal.path("sub");
        ASSERT_EQ(folder.size(), 29u) << folder;
        within(terminal, [&] {
            terminal.wait_for_text("File name:");
            fs::remove_all(folder);
            terminal.wait_for_screen({std::string(18, ' ') + "Open", "Look in: " + folder, std::string(40, '-'), "  ..",
                                      "", "", "", "-- 0 of 0 shown, EXT Files (*.ext) -----",
                                      "File name:     [                      ]", " Cannot read",
                                      " " + folder + ": No such", " file or directory  (Enter)"},
                                     "hidden");
            terminal.keys({"Enter", "Escape"});
            EXPECT_EQ(terminal.status(), 0);
        });
    }
}

// An executable file holding the text.
void write_script(const fs::path &path, const std::string &text)
{
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all);
}

// scripts/start, run from another folder, builds in its repo and starts
// openprobe in the caller's folder, arguments and all; the build's words stay
// off standard output, which carries the reports only. The repo is a copy of
// the script beside a cmake that notes where it ran and a built openprobe.
TEST(terminal, scripts_start_opens_in_the_callers_folder)
{
    fs::path repo = make_temp_folder("start_repo");
    for (const char *folder : {"scripts", "bin", "build/release/src"})
        fs::create_directories(repo / folder);
    fs::copy_file(fs::path(OPENPROBE_SOURCE_DIR) / "scripts/start", repo / "scripts/start");
    write_script(repo / "scripts/install-packages", "#!/bin/sh\n");
    write_script(repo / "bin/cmake", "#!/bin/sh\necho \"$PWD $*\" >> '" + (repo / "cmake.log").string() +
                                         "'\necho '[100%] Built target openprobe'\n");
    fs::create_symlink(openprobe, repo / "build/release/src/openprobe");
    Window setup = from_null();
    setup.program = (repo / "scripts/start").string();
    setup.args = "--help --version"; // ignored: the dialog opens all the same
    setup.env = "PATH=" + (repo / "bin").string() + ":$PATH OPENPROBE_DIALOG=terminal";
    setup.start = "data";
    setup.files = {"data/notes.txt", "data/other.ext"};
    {
        Terminal terminal(setup);
        within(terminal, [&] {
            terminal.wait_for_text("Look in: " + terminal.path("data") + "\n");
            terminal.keys({"notes.txt", "Enter", "Escape"});
            EXPECT_EQ(terminal.status(), 0);
            std::string folder = terminal.path("data/");
            EXPECT_EQ(terminal.file("out.txt"), folder + "notes.txt, " + std::to_string(folder.size()) + ", " +
                                                    std::to_string(folder.size() + 6) + "\n");
        });
    }
    EXPECT_EQ(read_file(repo / "cmake.log"),
              repo.string() + " --preset release\n" + repo.string() + " --build --preset release\n");
    fs::remove_all(repo);
}

// Another program's write on the terminal (tee's late copy of a report)
// lands inside the dialog; the next key leaves nothing of it.
TEST(terminal, a_key_clears_what_another_program_wrote)
{
    for (const char *term : {"xterm-256color", "xterm", "tmux-256color", "linux", "vt100"}) {
        SCOPED_TRACE(term);
        Terminal terminal(screen_60x14(term));
        within(terminal, [&] {
            terminal.wait_for_text("File name:");
            std::ofstream(terminal.show("#{pane_tty}")) << "/home/me/t/notes.txt, 11, 17\n" << std::flush;
            terminal.wait_for_text("notes.txt, 11, 17");
            terminal.keys({"a"});
            std::string folder = terminal.path("");
            auto entries = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
            terminal.wait_for_screen(dialog_60x14(folder.substr(0, folder.size() - 1), top_folder,
                                                  "3 of " + std::to_string(entries), "a", hint_box),
                                     in_name_box(1));
            terminal.keys({"Escape"});
            EXPECT_EQ(terminal.status(), 0);
        });
    }
}

} // namespace
