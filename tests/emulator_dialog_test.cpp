// The native openprobe with its terminal dialog in real terminal emulators
// (xterm, st), each on an X display of the test's own with an interactive
// shell in it, driven through the X server as a person drives them: keys
// pressed, names typed and cells clicked with xdotool, the window resized.
// The cells' pixels come from the window's size (xwininfo) and the
// terminal's rows and columns (TIOCGWINSZ on its tty); the screen is read as
// pixels (xwd). Usage: emulator_dialog_test [gtest flags] openprobe
#include "support/desktop.h"
#include "support/files.h"
#include "support/process.h"
#include "support/program_main.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string openprobe;
// The longest a step may take on a busy machine; only a failing step waits it out.
constexpr std::chrono::seconds patience{30};
const fs::path failures_dir = fs::current_path() / "emulator_dialog_failures";

// An emulator, and how it is told its size and the command it runs.
struct Emulator {
    std::string name;
    std::vector<std::string> start; // the command up to the program it runs
};

const Emulator emulators[] = {
    {"xterm", {"xterm", "-geometry", "80x24", "-e"}},
    {"st", {"stterm", "-g", "80x24", "-e"}},
};

// What the shell in the window runs, typed as "./probe": openprobe with its
// reports in out.txt, between two pauses that let the test look at the
// window, then a read of what is left for the shell, up to a Ctrl-G.
const char *probe_script = R"sh(#!/bin/bash
echo marker
stty -g > stty.before
cat go > /dev/null
"$OPENPROBE" < /dev/null > out.txt 2> err.txt
echo $? > status
stty -g > stty.after
cat looked > /dev/null
stty raw -echo
: > raw
IFS= read -r -d $'\a' left
printf %s "$left" > left.part && mv left.part left
stty "$(cat stty.before)"
)sh";

// What the keys and clicks after the dialog send to a terminal whose modes
// are back: Up and Home in cursor mode, the keypad's + as itself, no mouse
// report for a click, and the word "marker" pasted without brackets.
const std::string keys_with_modes_back = "\x1b[A\x1b[H+marker";

// The window's screen as xwd gives it: its pixels, row by row, with its
// border around them.
struct Image {
    int width = 0, height = 0, border = 0; // of the window inside its border
    size_t line = 0, pixel = 0;            // in bytes
    std::string data;                      // the whole xwd file
    size_t first = 0;                      // where its pixels start

    bool operator==(const Image &other) const
    {
        return width == other.width && height == other.height && data.substr(first) == other.data.substr(other.first);
    }
    // The pixels of a rectangle of the window, row by row.
    std::string pixels(int x, int y, int w, int h) const
    {
        std::string out;
        for (int row = border + y; row < border + y + h; ++row)
            out += data.substr(first + static_cast<size_t>(row) * line + static_cast<size_t>(border + x) * pixel,
                               static_cast<size_t>(w) * pixel);
        return out;
    }
};

uint32_t big_endian(const std::string &data, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(data[at + i]);
    return value;
}

// The cells of the terminal in the window, in pixels.
struct Grid {
    int columns = 0, rows = 0;
    int cell_width = 0, cell_height = 0;
    int left = 0, top = 0; // the padding before the first cell

    // The centre of a cell, 1-based, in the window's pixels.
    std::pair<int, int> centre(int column, int row) const
    {
        return {left + (column - 1) * cell_width + cell_width / 2, top + (row - 1) * cell_height + cell_height / 2};
    }
    std::string cell(const Image &image, int column, int row) const
    {
        return image.pixels(left + (column - 1) * cell_width, top + (row - 1) * cell_height, cell_width,
                            cell_height);
    }
    // Rows from..to (1-based, inclusive), the whole width of the window.
    std::string rows_of(const Image &image, int from, int to) const
    {
        return image.pixels(0, top + (from - 1) * cell_height, image.width, (to - from + 1) * cell_height);
    }
};

enum class Do { type, key, click, double_click, resize, wait_for_dialog, wait_for_report, wait_for_prompt };
using Step = ::Step<Do>;

Step type(std::string text) { return {Do::type, {std::move(text)}}; }
Step key(std::string keys) { return {Do::key, {std::move(keys)}}; } // xdotool's names: "ctrl+z"
// Cells are 1-based; a row of 0 or less counts from the bottom row (0).
Step click(int column, int row) { return {Do::click, {std::to_string(column), std::to_string(row)}}; }
Step double_click(int column, int row) { return {Do::double_click, {std::to_string(column), std::to_string(row)}}; }
Step resize(int columns, int rows) { return {Do::resize, {std::to_string(columns), std::to_string(rows)}}; }
const Step dialog = {Do::wait_for_dialog};
Step wait_for_report(int lines) { return {Do::wait_for_report, {std::to_string(lines)}}; }
const Step prompt = {Do::wait_for_prompt};

// An emulator on a display of its own, a shell in it, in a folder holding
// the files the dialog lists and the probe script.
class Window {
public:
    explicit Window(const Emulator &emulator) : x_server(std::make_unique<XServer>())
    {
        if (x_server->display().empty())
            throw StepFailed("Xvfb did not start");
        dir = make_temp_folder("emulator_test");
        for (const char *file : {"a.ext", "b.ext", "notes.txt", "sub/inner.ext"}) {
            fs::create_directories((dir / file).parent_path());
            std::ofstream(dir / file) << "x\n";
        }
        std::ofstream(dir / "probe") << probe_script;
        fs::permissions(dir / "probe", fs::perms::owner_all);
        for (const char *fifo : {"go", "looked"})
            if (mkfifo((dir / fifo).c_str(), 0600) != 0)
                throw StepFailed("mkfifo");
        env = {{"DISPLAY", x_server->display()}};
        std::vector<std::string> argv = emulator.start;
        argv.insert(argv.end(), {"bash", "--norc", "--noprofile", "-i"});
        int null = open("/dev/null", O_RDWR);
        int err = open((dir / "emulator.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid = spawn({argv, dir.string(),
                     {{"DISPLAY", x_server->display()}, {"LC_ALL", "C.UTF-8"}, {"OPENPROBE", openprobe},
                      {"PS1", "$ "}, {"HISTFILE", "/dev/null"}, {"PROMPT_COMMAND", "tty > tty; echo >> prompts"}},
                     null, null, err});
        close(null);
        close(err);
        try {
            find_window();
            // Keys go to the window under the pointer: there is no window manager.
            xdotool({"mousemove", "--window", id, "1", "1"});
            wait_for_prompt();
            measure();
        } catch (...) {
            close_window();
            throw;
        }
    }

    ~Window() { close_window(); }

    std::string xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return capture({args, {}, env}, 10s);
    }

    // The cells, from the window's size and the rows and columns its tty has.
    void measure()
    {
        std::istringstream info(capture({{"xwininfo", "-id", id}, {}, env}, 10s));
        int width = 0, height = 0;
        for (std::string line; std::getline(info, line);) {
            std::istringstream words(line);
            std::string label;
            words >> label;
            if (label == "Width:")
                words >> width;
            else if (label == "Height:")
                words >> height;
        }
        winsize size = tty_size();
        if (width <= 0 || height <= 0 || size.ws_col == 0 || size.ws_row == 0)
            throw StepFailed("reading the window's size");
        grid.columns = size.ws_col, grid.rows = size.ws_row;
        grid.cell_width = width / grid.columns, grid.cell_height = height / grid.rows;
        grid.left = (width - grid.columns * grid.cell_width) / 2;
        grid.top = (height - grid.rows * grid.cell_height) / 2;
    }

    winsize tty_size()
    {
        winsize size{};
        std::string tty = file("tty");
        int fd = open(tty.substr(0, tty.find('\n')).c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            ioctl(fd, TIOCGWINSZ, &size);
            close(fd);
        }
        return size;
    }

    // Whether a program reads the tty key by key, as the dialog does.
    bool tty_raw()
    {
        termios modes{};
        std::string tty = file("tty");
        int fd = open(tty.substr(0, tty.find('\n')).c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        bool got = fd >= 0 && tcgetattr(fd, &modes) == 0;
        if (fd >= 0)
            close(fd);
        return got && !(modes.c_lflag & ICANON);
    }

    Image image()
    {
        Image shot;
        shot.data = capture({{"xwd", "-id", id, "-silent"}, {}, env}, 10s);
        if (shot.data.size() < 100)
            throw StepFailed("reading the window with xwd");
        // Its header's fields, 4 bytes each: the header's size (0), the
        // image's height (5), bits a pixel (11), bytes a line (12), colours
        // listed (19), the window's size (20, 21) and border (24).
        auto field = [&](size_t n) { return big_endian(shot.data, 4 * n); };
        shot.width = static_cast<int>(field(20)), shot.height = static_cast<int>(field(21));
        shot.border = static_cast<int>(field(24));
        shot.pixel = field(11) / 8, shot.line = field(12);
        shot.first = field(0) + 12 * size_t{field(19)};
        if (shot.data.size() < shot.first + shot.line * field(5))
            throw StepFailed("reading the window with xwd");
        return shot;
    }

    // The same picture twice, 100 ms apart: the emulator has drawn what it was sent.
    Image settled()
    {
        Image last = image();
        for (auto end = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(100ms);
            Image now = image();
            if (now == last)
                return now;
            last = std::move(now);
        }
        throw StepFailed("waiting for the window to settle");
    }

    bool row_blank(const Image &image, int row)
    {
        std::string pixels = grid.rows_of(image, row, row);
        std::string background = image.pixels(0, 0, 1, 1);
        for (size_t at = 0; at < pixels.size(); at += background.size())
            if (pixels.compare(at, background.size(), background) != 0)
                return false;
        return true;
    }

    // The dialog drawn: the tty read key by key, and its bottom row (the
    // hint line, which a shell at the top leaves blank) on the window.
    void wait_for_dialog()
    {
        poll_until([&] { return tty_raw() && !row_blank(settled(), grid.rows); }, patience, "the dialog on the window");
    }

    // The shell's next prompt after the last one waited for.
    void wait_for_prompt()
    {
        poll_until([&] { return file("prompts").size() > prompts; }, patience, "the shell's prompt");
        prompts = file("prompts").size();
    }

    void perform(const Step &step)
    {
        auto number = [&](size_t at) { return std::stoi(step.args[at]); };
        switch (step.what) {
        case Do::type: xdotool({"type", "--delay", "20", step.args[0]}); break;
        case Do::key: xdotool({"key", step.args[0]}); break;
        case Do::click: click(number(0), number(1), 1); break;
        case Do::double_click: click(number(0), number(1), 2); break;
        case Do::resize: {
            int columns = number(0), rows = number(1);
            xdotool({"windowsize", id, std::to_string(2 * grid.left + columns * grid.cell_width),
                     std::to_string(2 * grid.top + rows * grid.cell_height)});
            poll_until([&] { return tty_size().ws_col == columns && tty_size().ws_row == rows; }, patience,
                       "the tty at " + step.args[0] + "x" + step.args[1]);
            measure();
            break;
        }
        case Do::wait_for_dialog: wait_for_dialog(); break;
        case Do::wait_for_report: {
            auto lines = static_cast<size_t>(number(0));
            poll_until([&] { std::string out = file("out.txt");
                             return static_cast<size_t>(std::count(out.begin(), out.end(), '\n')) >= lines; },
                       patience, "report line " + step.args[0]);
            break;
        }
        case Do::wait_for_prompt: wait_for_prompt(); break;
        }
    }

    // Left clicks at a cell, 1-based; a row of 0 or less counts from the bottom.
    void click(int column, int row, int times, const std::string &button = "1")
    {
        if (row <= 0)
            row += grid.rows;
        auto [x, y] = grid.centre(column, row);
        xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y), "click", "--repeat",
                 std::to_string(times), "--delay", "80", button});
    }

    // The script's pause: the test has looked at the window.
    void go_on(const char *fifo)
    {
        int fd = -1;
        poll_until([&] { return (fd = open((dir / fifo).c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }, patience,
                   std::string("the probe's pause at ") + fifo);
        close(fd);
    }

    void save(const Image &image, const std::string &name)
    {
        fs::create_directories(failures_dir);
        std::ofstream(failures_dir / (name + ".xwd"), std::ios::binary) << image.data;
        ADD_FAILURE() << "window saved: " << (failures_dir / (name + ".xwd")).string();
    }

    std::string file(const std::string &name) { return read_file(dir / name); }
    std::string path(const std::string &name) { return (dir / name).string(); }

    Grid grid;

private:
    void find_window()
    {
        try {
            poll_until([&] { return !(id = xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)})).empty(); },
                       patience, "the emulator's window");
        } catch (const StepFailed &failed) {
            throw StepFailed(failed.what() + std::string(", the emulator saying: ") + file("emulator.err"));
        }
        id = id.substr(0, id.find('\n'));
    }

    void close_window()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            wait_exit(pid, 5s);
        }
        x_server.reset();
        fs::remove_all(dir);
    }

    std::unique_ptr<XServer> x_server;
    std::vector<std::pair<std::string, std::string>> env;
    fs::path dir;
    pid_t pid = -1;
    std::string id;
    size_t prompts = 0; // the lines the shell's prompts have written
};

// How the shell's screen comes back: as it was; as it was in the corner of
// a grown window; or with the lines the shell wrote while the dialog was
// stopped below its first two rows.
enum class Back { as_before, in_the_corner, with_job_lines };

struct Expected {
    std::vector<std::string> files; // reported, below the folder, in order
    Back back = Back::as_before;
};

struct Case {
    std::string name;
    std::vector<Step> steps;
    Expected expected;
};

// Cells of an 80x24 dialog (1-based): a.ext's row is the 6th; the buttons
// are on the last row but one, Cancel from column 26 to 35.
const Case cases[] = {
    {"escape", {dialog, key("Escape")}, {}},
    {"click_on_cancel", {dialog, click(30, -1)}, {}},
    {"double_click_on_a_file", {dialog, double_click(5, 6), wait_for_report(1), dialog, key("Escape")},
     {{"a.ext"}}},
    {"typed_name", {dialog, type("notes.txt"), key("Return"), wait_for_report(1), dialog, key("Escape")},
     {{"notes.txt"}}},
    // Grown to 100x30: Cancel is then on row 29.
    {"resize_then_click_on_cancel", {dialog, resize(100, 30), dialog, click(30, -1)}, {{}, Back::in_the_corner}},
    {"ctrl_z_and_fg",
     {dialog, key("ctrl+z"), prompt, type("fg"), key("Return"), dialog, type("b.ext"), key("Return"),
      wait_for_report(1), dialog, key("Escape")},
     {{"b.ext"}, Back::with_job_lines}},
};

struct Row {
    const Emulator *emulator;
    const Case *c;
};

std::string name(const Row &row) { return row.emulator->name + "_" + row.c->name; }
void PrintTo(const Row &row, std::ostream *out) { *out << name(row); }
struct RowName {
    template <class Info> std::string operator()(const Info &info) const { return name(info.param); }
};

std::vector<Row> rows()
{
    std::vector<Row> all;
    for (const Emulator &emulator : emulators)
        for (const Case &c : cases)
            all.push_back({&emulator, &c});
    return all;
}

std::string report(Window &window, const std::vector<std::string> &files)
{
    std::string expected;
    for (const std::string &name : files) {
        std::string path = window.path(name);
        expected += path + ", " + std::to_string(path.rfind('/') + 1) + ", " + std::to_string(path.rfind('.') + 1) +
                    "\n";
    }
    return expected;
}

// The shell's screen back: its lines, and its cursor on the row under
// "marker" or, after the job's lines, in the first column of a row below.
bool screen_back(const Grid &grid, const Image &before, const Image &after, Back back)
{
    switch (back) {
    case Back::as_before: return after == before;
    case Back::in_the_corner:
        return after.pixels(0, 0, before.width, before.height) == before.pixels(0, 0, before.width, before.height);
    case Back::with_job_lines:
        if (grid.rows_of(after, 1, 2) != grid.rows_of(before, 1, 2))
            return false;
        for (int row = 3; row <= grid.rows; ++row)
            if (grid.cell(after, 1, row) == grid.cell(before, 1, 3))
                return true;
        return false;
    }
    return false;
}

class EmulatorDialog : public testing::TestWithParam<Row> {};

TEST_P(EmulatorDialog, reports_the_choice_and_gives_the_terminal_back)
{
    const Emulator &emulator = *GetParam().emulator;
    const Case &c = *GetParam().c;
    if (std::string missing = missing_commands({"Xvfb", "xdotool", "xwd", "xwininfo", emulator.start[0].c_str()});
        !missing.empty())
        GTEST_SKIP() << "missing:" << missing;
    const std::string shots = name(GetParam());
    try {
        Window window(emulator);
        window.xdotool({"type", "--delay", "20", "./probe"});
        window.xdotool({"key", "Return"});
        const Grid &grid = window.grid;
        Image before;
        poll_until([&] { return !window.file("stty.before").empty() && !window.row_blank(before = window.settled(), 2); },
                   patience, "the probe's marker");
        window.go_on("go");
        for (const Step &step : c.steps)
            window.perform(step);
        poll_until([&] { return !window.file("stty.after").empty(); }, patience, "openprobe to end");
        Image after;
        try {
            poll_until([&] { return screen_back(grid, before, after = window.settled(), c.expected.back); }, patience,
                       "the shell's screen");
        } catch (const StepFailed &) {
            ADD_FAILURE() << "the shell's screen is not as it was";
            window.save(before, shots + "-before");
            window.save(after, shots + "-after");
        }
        window.go_on("looked");

        EXPECT_EQ(window.file("status"), "0\n");
        EXPECT_EQ(window.file("out.txt"), report(window, c.expected.files));
        EXPECT_EQ(window.file("err.txt"), "");
        EXPECT_EQ(window.file("stty.after"), window.file("stty.before"));

        // What the keys a person presses next send; anything before them was left for the shell.
        poll_until([&] { return fs::exists(window.path("raw")); }, patience, "the probe's read");
        window.xdotool({"key", "Up", "Home", "KP_Add"});
        window.click(3, 2, 2); // selects the word "marker"...
        window.click(3, 2, 1, "2"); // ...and pastes it
        window.click(10, 0, 1); // last: with the double click it would make a triple one
        window.xdotool({"key", "ctrl+g"});
        poll_until([&] { return fs::exists(window.path("left")); }, patience, "what the keys sent");
        EXPECT_EQ(window.file("left"), keys_with_modes_back);
    } catch (const StepFailed &failed) {
        FAIL() << "step failed: " << failed.what();
    }
}

INSTANTIATE_TEST_SUITE_P(emulator, EmulatorDialog, testing::ValuesIn(rows()), RowName());

bool start(const std::vector<std::string> &command)
{
    openprobe = command[0];
    return command.size() == 1;
}

} // namespace

const ProgramTest this_test = {"emulator_dialog_test openprobe", nullptr, nullptr, start};
