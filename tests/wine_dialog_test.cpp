// A Windows exe against Wine's own file-open dialog, driven as a person
// drives it: on a display of its own (Xvfb) and in a Wine prefix of its own,
// the test waits for the dialog, types into it, presses keys and writes to
// the program's standard input; then it reads the report lines.
// Usage: wine_dialog_test [gtest flags] openprobe.exe wine...
// where wine... is the command that runs Wine (wine64; scripts/run-i386
// with its qemu folder and 32-bit Wine; or scripts/run-in-root with the
// Debian 13 root and its Wine 10); the wineserver is the one beside Wine,
// started the same way.
//
// Left out: a typed path longer than 260 characters, which crashes Wine 8.0's
// dialog inside comdlg32 (a fault of that implementation, not ours).
#include "support/desktop.h"
#include "support/files.h"
#include "support/process.h"
#include "support/program_main.h"
#include "support/scenario.h"
#include "support/typed_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> wine, wineserver;
std::string built_exe, exe, display; // exe: its copy in the scratch folder
std::vector<std::pair<std::string, std::string>> wine_env;
fs::path failures_dir = fs::current_path() / "wine_dialog_failures";

std::vector<std::string> with(std::vector<std::string> command, const std::vector<std::string> &args)
{
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// Runs a tool on the test's display and returns its output. Its complaints
// about windows that vanished while it looked are expected and dropped.
std::string run(const std::vector<std::string> &argv, std::chrono::milliseconds deadline = 10s)
{
    static int null = open("/dev/null", O_WRONLY);
    return capture({argv, {}, wine_env, -1, -1, null}, deadline);
}

// Without an X server Wine's dialog cannot open: GetOpenFileNameA returns
// zero with no error, which openprobe takes for a cancel.
bool display_up()
{
    static int null = open("/dev/null", O_WRONLY);
    int status = -1;
    capture({{"xdotool", "getdisplaygeometry"}, {}, wine_env, -1, -1, null}, 10s, &status);
    return status == 0;
}

std::vector<std::string> visible_dialogs()
{
    std::istringstream ids(run({"xdotool", "search", "--onlyvisible", "--name", "^Open$"}));
    std::vector<std::string> found;
    for (std::string id; ids >> id;)
        found.push_back(id);
    return found;
}

void save_screenshot(const std::string &name)
{
    fs::create_directories(failures_dir);
    fs::path file = failures_dir / (name + ".png");
    run({"sh", "-c", "xwd -root -silent | convert xwd:- png:\"$0\"", file.string()});
    ADD_FAILURE() << "screenshot: " << file.string();
}

// The display and the prefix, made once for all scenarios.
class Desktop : public testing::Environment {
public:
    void SetUp() override
    {
        // Where this machine cannot run that Wine, its runner says why.
        int status = -1;
        std::string version =
            capture({with({"sh", "-c", "\"$@\" --version 2>&1", "sh"}, wine), "", {}}, 20s, &status);
        if (status == cannot_run_here)
            GTEST_SKIP() << version;
        ASSERT_EQ(status, 0) << "Wine did not start: " << version;
        // One folder of screenshots per exe and Wine: "windows-x86_64/wine-10.0".
        failures_dir /= version.substr(0, version.find_first_of(" \n"));
        root = make_temp_folder("wine_dialog_test");
        // The exe runs from the scratch folder, which a Wine in a root reaches too.
        exe = (root / fs::path(built_exe).filename()).string();
        fs::copy_file(built_exe, exe);
        x_server = std::make_unique<XServer>();
        display = x_server->display();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        wine_env = {{"DISPLAY", display},
                    {"WINEPREFIX", (root / "prefix").string()},
                    {"WINEDEBUG", "-all"},
                    {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
        make_prefix();
    }

    void TearDown() override
    {
        if (server_kept_up)
            wait_exit(spawn({with(wineserver, {"-k"}), {}, wine_env}), 20s);
        x_server.reset();
        if (!root.empty())
            fs::remove_all(root);
    }

private:
    fs::path root;
    std::unique_ptr<XServer> x_server;
    bool server_kept_up = false;

    // Booted, then its wineserver kept up from one run of the program to the next.
    void make_prefix()
    {
        int status = -1;
        capture({with(wine, {"wineboot", "--init"}), {}, wine_env}, 180s, &status);
        ASSERT_EQ(status, 0) << "making the Wine prefix failed";
        capture({with(wineserver, {"-w"}), {}, wine_env}, 60s);
        int null = open("/dev/null", O_RDWR);
        status = wait_exit(spawn({with(wineserver, {"-p"}), {}, wine_env, null, null, null}), 20s);
        close(null);
        ASSERT_EQ(status, 0) << "starting the wineserver failed";
        server_kept_up = true;
        fs::path data = root / "prefix" / "drive_c" / "data";
        fs::create_directories(data);
        for (const char *name : typed_name_files)
            std::ofstream(data / name) << "openprobe\n";
        std::ofstream(data / "y.txt") << "openprobe\n";
    }
};

enum class Do {
    choose,                  // type the path into the file-name box and press Enter
    choose_in_second_filter, // pick the second filter pair first
    cancel,                  // press Esc
    feed,                    // write the text to the program's standard input
    expect_waiting,          // no dialog comes: the program waits for input
};

// A step's one argument is its text: the path typed, or what is written.
using Step = ::Step<Do>;

// Drives one run of the program through its dialogs.
class Driver {
public:
    explicit Driver(Probe &run) : probe(run) {}

    void perform(const Step &step)
    {
        const std::string text = step.args.empty() ? "" : step.args[0];
        switch (step.what) {
        case Do::choose: open_dialog(); choose(text); break;
        case Do::choose_in_second_filter:
            open_dialog();
            pick_second_filter();
            choose(text);
            break;
        case Do::cancel:
            open_dialog();
            run({"xdotool", "key", "Escape"});
            wait_closed("cancelling");
            break;
        case Do::feed: probe.feed(text); break;
        case Do::expect_waiting: expect_no_dialog(); break;
        }
    }

private:
    Probe &probe;
    std::string dialog, closed;
    int pass = 0;
    // The longest a dialog took to come after the one before it: a program
    // that did not wait for its input would show its next one within that.
    std::chrono::steady_clock::duration slowest_return{};

    std::string where() const { return "pass " + std::to_string(pass) + ": "; }

    bool visible(const std::string &id)
    {
        std::vector<std::string> ids = visible_dialogs();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    // A new dialog, with the focus, showing the first filter pair.
    void open_dialog()
    {
        ++pass;
        auto start = std::chrono::steady_clock::now();
        poll_until(
            [&] {
                for (const std::string &id : visible_dialogs())
                    if (id != closed)
                        return dialog = id, true;
                return false;
            },
            // A process's first dialog waits for Wine to start, which under
            // emulation on a loaded machine is slow.
            pass == 1 ? 180s : 60s, where() + "waiting for the dialog");
        if (pass > 1)
            slowest_return = std::max(slowest_return, std::chrono::steady_clock::now() - start);
        run({"xdotool", "windowfocus", "--sync", dialog});
        expect_filter_box(true, "the dialog opens on the first filter pair");
    }

    void choose(const std::string &path)
    {
        run({"xdotool", "type", "--delay", "15", path});
        run({"xdotool", "key", "Return"});
        wait_closed("choosing " + path);
    }

    void pick_second_filter()
    {
        run({"xdotool", "key", "alt+t", "Down"});
        expect_filter_box(false, "the second filter pair is shown");
        run({"xdotool", "key", "alt+n"});
    }

    void wait_closed(const std::string &step)
    {
        poll_until([&] { return !visible(dialog); }, 30s, where() + "the dialog closes after " + step);
        closed = dialog;
    }

    // The program is waiting on its input: no dialog may come meanwhile.
    void expect_no_dialog()
    {
        auto window = std::max<std::chrono::steady_clock::duration>(2s, 2 * slowest_return);
        auto end = std::chrono::steady_clock::now() + window;
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string &id : visible_dialogs())
                if (id != closed)
                    throw StepFailed(where() + "a dialog came without input");
            std::this_thread::sleep_for(100ms);
        }
    }

    // The "Files of type" box, as pixels. It lies at (185, 298), 270x20, in
    // Wine 8's dialog of 557x332; Wine 10 draws the same template larger
    // (650x360), so the box is placed in proportion to the dialog's size.
    std::string filter_box()
    {
        std::istringstream geometry(run({"xdotool", "getwindowgeometry", "--shell", dialog}));
        int x = 0, y = 0, width = 557, height = 332;
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("X=", 0) == 0) x = std::stoi(line.substr(2));
            if (line.rfind("Y=", 0) == 0) y = std::stoi(line.substr(2));
            if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
        }
        auto across = [&](int at) { return std::to_string(at * width / 557); };
        auto down = [&](int at) { return std::to_string(at * height / 332); };
        std::string crop = across(270) + "x" + down(20) + "+" + std::to_string(x + 185 * width / 557) + "+" +
                           std::to_string(y + 298 * height / 332);
        return run({"sh", "-c", "xwd -root -silent | convert xwd:- -crop \"$0\" +repage rgb:-", crop});
    }

    // Painted: no one colour fills nine tenths of the box, as the black of a
    // window not yet drawn does (for seconds, under emulation).
    static bool painted(const std::string &rgb)
    {
        std::map<std::string, size_t> counts;
        size_t most = 0;
        for (size_t i = 0; i + 3 <= rgb.size(); i += 3)
            most = std::max(most, ++counts[rgb.substr(i, 3)]);
        return most * 10 < rgb.size() / 3 * 9;
    }

    // The box compared with how it looked in the very first dialog, which a
    // fresh process opens on the first pair. Polled: painting takes a moment.
    void expect_filter_box(bool first, const std::string &step)
    {
        static std::string first_pair;
        if (first_pair.empty()) {
            // Settled: painted and the same twice running.
            std::string seen;
            poll_until(
                [&] {
                    std::string now = filter_box();
                    return painted(now) && std::exchange(seen, now) == now;
                },
                30s, where() + "the first dialog's filter box settles");
            first_pair = seen;
        }
        poll_until([&] { return (filter_box() == first_pair) == first; }, 15s, where() + step);
    }
};

// A row's setup is the program's arguments; it expects the report lines given.
using Scenario = ::Scenario<Step, std::vector<std::string>, std::string>;

const Step cancel{Do::cancel};
const Step enter{Do::feed, {"\n"}};
Step choose(const std::string &path) { return {Do::choose, {path}}; }

const Scenario scenarios[] = {
    {"cancel_at_once", {}, {cancel}, ""},
    {"notes_txt", {}, {choose("C:\\data\\notes.txt"), enter, cancel}, "C:\\data\\notes.txt, 8, 14\r\n"},
    {"two_files_then_cancel",
     {},
     {choose("C:\\data\\notes.txt"), enter, choose("C:\\data\\y.txt"), enter, cancel},
     "C:\\data\\notes.txt, 8, 14\r\nC:\\data\\y.txt, 8, 10\r\n"},
    {"offsets_as_wine_returns",
     {},
     {choose("C:\\data\\README"), enter, choose("C:\\data\\a.b.c"), enter, choose("C:\\data\\.profile"), enter,
      choose("C:\\data\\my.file name"), enter, cancel},
     "C:\\data\\README, 8, 0\r\nC:\\data\\a.b.c, 8, 12\r\nC:\\data\\.profile, 8, 9\r\n"
     "C:\\data\\my.file name, 8, 0\r\n"},
    {"one_character_per_pass",
     {},
     {choose("C:\\data\\notes.txt"), {Do::feed, {"ab\n"}}, choose("C:\\data\\y.txt"), choose("C:\\data\\README"),
      choose("C:\\data\\x.ext"), {Do::expect_waiting}, {Do::feed, {"x"}}, cancel},
     "C:\\data\\notes.txt, 8, 14\r\nC:\\data\\y.txt, 8, 10\r\nC:\\data\\README, 8, 0\r\n"
     "C:\\data\\x.ext, 8, 10\r\n"},
    {"arguments_change_nothing",
     {"--help", "C:\\data\\README", "/?"},
     {choose("C:\\data\\notes.txt"), enter, cancel},
     "C:\\data\\notes.txt, 8, 14\r\n"},
    {"second_filter_then_first_again",
     {},
     {{Do::choose_in_second_filter, {"C:\\data\\y.txt"}}, enter, choose("C:\\data\\notes.txt"), enter, cancel},
     "C:\\data\\y.txt, 8, 10\r\nC:\\data\\notes.txt, 8, 14\r\n"},
};

class WineTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display_up()) << "the X server on " << display << " is not up"; }
};

class WineDialog : public WineTest, public testing::WithParamInterface<Scenario> {};

TEST_P(WineDialog, reports_what_the_dialog_returns)
{
    const Scenario &s = GetParam();
    Probe probe(with(with(wine, {exe}), s.setup), wine_env);
    Driver driver(probe);
    try {
        for (const Step &step : s.steps)
            driver.perform(step);
    } catch (const StepFailed &failed) {
        ADD_FAILURE() << "step failed: " << failed.what();
        save_screenshot(s.name);
        return;
    }
    EXPECT_EQ(probe.status(), 0);
    EXPECT_EQ(probe.out(), s.expected);
}

INSTANTIATE_TEST_SUITE_P(wine, WineDialog, testing::ValuesIn(scenarios), ScenarioName());

// The typed-name table that the terminal dialog runs too: both must give the
// same file and the same offsets from the start of its name.
TEST_F(WineTest, agrees_with_the_typed_name_table)
{
    Probe probe(with(wine, {exe}), wine_env);
    Driver driver(probe);
    std::string expected;
    try {
        for (const TypedName &row : typed_names) {
            if (row.wine_differs) // Wine checks the name as typed and refuses it
                continue;
            driver.perform({Do::choose, {std::string("C:\\data\\") + row.typed}});
            driver.perform(enter);
            std::string extension = row.extension < 0 ? "0" : std::to_string(8 + row.extension);
            expected += std::string("C:\\data\\") + row.file + ", 8, " + extension + "\r\n";
        }
        driver.perform(cancel);
    } catch (const StepFailed &failed) {
        ADD_FAILURE() << "step failed: " << failed.what();
        save_screenshot("typed_name_table");
        return;
    }
    EXPECT_EQ(probe.status(), 0);
    EXPECT_EQ(probe.out(), expected);
}

bool start(const std::vector<std::string> &command)
{
    if (command.size() < 2)
        return false;
    built_exe = command[0];
    failures_dir /= fs::path(built_exe).parent_path().parent_path().filename();
    wine.assign(command.begin() + 1, command.end());
    wineserver = wine;
    wineserver.back() = (fs::path(wine.back()).parent_path() / "wineserver").string();
    testing::AddGlobalTestEnvironment(new Desktop);
    return true;
}

} // namespace

const ProgramTest this_test = {"wine_dialog_test openprobe.exe wine...", nullptr, nullptr, start};
