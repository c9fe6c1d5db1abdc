// openprobe against the desktop's own file-open dialog, reached through the
// portal, driven as a person drives it: on a display of its own (Xvfb), with
// a session bus of its own whose only services are the portal and its GTK
// backend, in a scratch home; xdotool types into the dialog and the test
// writes to the program's standard input, then reads the report lines.
// Usage: portal_dialog_test [gtest flags] openprobe
#include "support/desktop.h"
#include "support/files.h"
#include "support/portal_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string openprobe;

PortalDesktop *desktop = nullptr;

std::string run(const std::vector<std::string> &argv, const Env &env)
{
    static int null = open("/dev/null", O_WRONLY);
    return capture({argv, {}, env, -1, -1, null}, 10s);
}

std::string run(const std::vector<std::string> &argv)
{
    return run(argv, desktop->env);
}

// The process that owns a name on the bus of env; 0 when none does.
pid_t owner_of(const std::string &name, const Env &env)
{
    std::istringstream reply(run({"dbus-send", "--print-reply=literal", "--dest=org.freedesktop.DBus", "/",
                                  "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name},
                                 env));
    std::string type;
    pid_t pid = 0;
    reply >> type >> pid;
    return pid;
}

std::vector<std::string> visible(const std::string &title, const Env &env = desktop->env)
{
    std::istringstream ids(run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, env));
    std::vector<std::string> found;
    for (std::string id; ids >> id;)
        found.push_back(id);
    return found;
}

enum class Do {
    choose,                  // type the path into the location entry and press Return
    choose_in_second_filter, // pick the second filter first
    choose_by_keys,          // open the folder typed, then press the keys in its list
    choose_by_open_button,   // type the path into the location entry and press Open by its mnemonic
    cancel,                  // the Cancel button (Alt-C)
    escape,                  // Escape, which closes the window
    expect_title,            // the next dialog has this title
    feed,                    // write the text to the program's standard input
    expect_waiting,          // no dialog comes: the program waits for input
    expect_dialog,           // a dialog comes, and stays
};

struct Step {
    Do what;
    std::string text; // below the files' folder for the chooses
    std::vector<std::string> keys = {};
};

// Drives one run of the program through its dialogs.
class Driver {
public:
    Driver(Probe &run, fs::path folder) : probe(run), files(std::move(folder)) {}

    void perform(const Step &step)
    {
        switch (step.what) {
        case Do::choose: open_dialog(); choose((files / step.text).string()); break;
        case Do::choose_in_second_filter:
            open_dialog();
            pick_second_filter();
            choose((files / step.text).string());
            break;
        case Do::choose_by_keys:
            open_dialog();
            locate((files / step.text).string() + "/"); // its list has the focus
            for (const std::string &key : step.keys) {
                std::this_thread::sleep_for(500ms); // the list is read and drawn
                run({"xdotool", "key", key});
            }
            wait_closed("the keys in " + step.text);
            break;
        case Do::choose_by_open_button:
            open_dialog();
            type_location((files / step.text).string());
            close_with("alt+o");
            break;
        case Do::cancel: open_dialog(); close_with("alt+c"); break;
        case Do::escape: open_dialog(); close_with("Escape"); break;
        case Do::expect_title: title = step.text; break;
        case Do::feed: probe.feed(step.text); break;
        case Do::expect_waiting: expect_no_dialog(); break;
        case Do::expect_dialog: open_dialog(); break;
        }
    }

private:
    Probe &probe;
    fs::path files;
    std::string title = "Open", dialog, closed;
    int pass = 0;

    std::string where() const { return "pass " + std::to_string(pass) + ": "; }

    // A new dialog of the title expected, with the focus.
    void open_dialog()
    {
        ++pass;
        poll_until(
            [&] {
                for (const std::string &id : visible(title))
                    if (id != closed)
                        return dialog = id, true;
                return false;
            },
            30s, where() + "waiting for the dialog \"" + title + "\"");
        title = "Open";
        // A window just mapped may refuse the focus for a moment.
        poll_until([&] { return capture({{"xdotool", "windowfocus", "--sync", dialog}, {}, desktop->env}, 10s),
                                run({"xdotool", "getwindowfocus"}) == dialog + "\n"; },
                   10s, where() + "focusing the dialog");
    }

    // Types into the location entry, and lets its completion settle.
    void type_location(const std::string &path)
    {
        run({"xdotool", "key", "ctrl+l"});
        run({"xdotool", "type", "--delay", "20", path});
        std::this_thread::sleep_for(500ms);
    }

    void locate(const std::string &path)
    {
        type_location(path);
        run({"xdotool", "key", "Return"});
    }

    // On a loaded machine the entry's completion may still take the first
    // Return: it is pressed again while the dialog stays.
    void choose(const std::string &path)
    {
        locate(path);
        for (int tries = 0; tries < 4 && !closes_within(3s); ++tries)
            run({"xdotool", "key", "Return"});
        wait_closed("choosing " + path);
    }

    bool closes_within(std::chrono::milliseconds deadline)
    {
        try {
            poll_until([&] { return !shown(); }, deadline, "");
            return true;
        } catch (const StepFailed &) {
            return false;
        }
    }

    bool shown()
    {
        std::vector<std::string> ids = visible(".*");
        return std::find(ids.begin(), ids.end(), dialog) != ids.end();
    }

    void close_with(const std::string &key)
    {
        run({"xdotool", "key", key});
        wait_closed(key);
    }

    // The filter box sits at the window's bottom right, above the buttons.
    void pick_second_filter()
    {
        std::istringstream geometry(run({"xdotool", "getwindowgeometry", "--shell", dialog}));
        int width = 0, height = 0;
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
        }
        run({"xdotool", "mousemove", "--window", dialog, std::to_string(width - 80), std::to_string(height - 70),
             "click", "1"});
        std::this_thread::sleep_for(500ms);
        run({"xdotool", "key", "Down", "Return"});
        std::this_thread::sleep_for(300ms);
    }

    void wait_closed(const std::string &step)
    {
        poll_until([&] { return !shown(); }, 30s, where() + "the dialog closes after " + step);
        closed = dialog;
    }

    // The program is waiting on its input: no dialog may come meanwhile.
    void expect_no_dialog()
    {
        auto end = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string &id : visible("Open"))
                if (id != closed)
                    throw StepFailed(where() + "a dialog came without input");
            std::this_thread::sleep_for(100ms);
        }
    }
};

struct Scenario {
    const char *name;
    std::vector<Step> steps;
    std::string out; // @ stands for the files' folder; the offsets count from it
};

void PrintTo(const Scenario &s, std::ostream *out)
{
    *out << s.name;
}

const Step cancel{Do::cancel, ""};
const Step enter{Do::feed, "\n"};
Step choose(const std::string &path) { return {Do::choose, path}; }

const std::string non_utf8_folder = "caf\xe9"; // Latin-1 for "cafe" with an acute e

const Scenario scenarios[] = {
    {"cancel_at_once", {cancel}, ""},
    {"escape_at_once", {{Do::escape, ""}}, ""},
    {"typed_path", {choose("notes.txt"), enter, cancel}, "@/notes.txt, 1, 7\n"},
    {"name_with_a_space", {choose("with space.ext"), enter, cancel}, "@/with space.ext, 1, 12\n"},
    {"name_with_hash_percent_question", {choose("odd #%?.ext"), enter, cancel}, "@/odd #%?.ext, 1, 9\n"},
    {"name_that_is_not_utf8", // no glob shows such a name: it is reached through the list
     {{Do::choose_by_keys, "bytes", {"Home", "Return", "Home", "Return"}}, enter, cancel},
     "@/bytes/" + non_utf8_folder + "/inside.ext, 12, 19\n"},
    {"default_extension", {choose("notes"), enter, cancel}, "@/notes.txt, 1, 7\n"},
    {"upper_case_shown_by_the_first_filter",
     {{Do::choose_by_keys, "cases", {"Home", "Return"}}, enter, cancel},
     "@/cases/UPPER.EXT, 7, 13\n"},
    {"missing_name_brings_the_dialog_back",
     {choose("missing.ext"), {Do::expect_title, "File does not exist - Open"}, cancel},
     ""},
    {"two_files_then_cancel",
     {choose("notes.txt"), enter, choose("with space.ext"), enter, cancel},
     "@/notes.txt, 1, 7\n@/with space.ext, 1, 12\n"},
    {"one_character_per_pass",
     {choose("notes.txt"), {Do::feed, "ab\n"}, choose("both.ext"), choose("both.txt"), choose("notes"),
      {Do::expect_waiting, ""}, {Do::feed, "x"}, cancel},
     "@/notes.txt, 1, 7\n@/both.ext, 1, 6\n@/both.txt, 1, 6\n@/notes.txt, 1, 7\n"},
    {"second_filter_then_first_again",
     {{Do::choose_in_second_filter, "both"}, enter, choose("both"), enter, cancel},
     "@/both.txt, 1, 6\n@/both.ext, 1, 6\n"},
    {"the_button_is_open", {{Do::choose_by_open_button, "notes.txt"}, enter, cancel}, "@/notes.txt, 1, 7\n"},
    {"quotes_around_a_name_are_dropped", {choose("\"notes.txt\""), enter, cancel}, "@/notes.txt, 1, 7\n"},
    // The chooser completes "both" to the one file its filter in force shows.
    {"typed_pattern_is_the_filter", {choose("*.txt"), choose("both"), enter, cancel}, "@/both.txt, 1, 6\n"},
    {"typed_pattern_list_shows_the_dialog_again", {choose("*.txt;*.ext"), cancel}, ""},
    {"typed_pattern_in_a_folder_is_the_filter", {choose("cases/*.txt"), choose("both"), enter, cancel},
     "@/both.txt, 1, 6\n"},
    {"existing_names_with_quotes_or_a_star_are_chosen_as_they_are",
     {choose("star*.ext"), enter, choose("\"quoted\".ext"), enter, cancel},
     "@/star*.ext, 1, 7\n@/\"quoted\".ext, 1, 10\n"},
};

// The expected report, with @ and the offsets made absolute.
std::string expected_report(const std::string &out, const std::string &folder)
{
    std::istringstream lines(out);
    std::string report;
    for (std::string line; std::getline(lines, line);) {
        size_t comma = line.rfind(", ", line.rfind(", ") - 1);
        std::string path = folder + line.substr(1, comma - 1);
        int file = 0, extension = 0;
        std::sscanf(line.c_str() + comma, ", %d, %d", &file, &extension);
        report += path + ", " + std::to_string(file + static_cast<int>(folder.size())) + ", " +
                  std::to_string(extension + static_cast<int>(folder.size())) + "\n";
    }
    return report;
}

class PortalTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::string missing = missing_tools(); !missing.empty())
            return; // each test says so
        try {
            desktop = new PortalDesktop;
        } catch (const StepFailed &failed) {
            fprintf(stderr, "%s\n", failed.what());
            return;
        }
        fs::path files = desktop->root / "files";
        for (const char *name : {"notes.txt", "with space.ext", "odd #%?.ext", "both.ext", "both.txt", "cases/UPPER.EXT",
                                 "cases/lower.txt", "bytes/caf\xe9/inside.ext", "star*.ext", "\"quoted\".ext"}) {
            fs::create_directories((files / name).parent_path());
            std::ofstream(files / name) << "openprobe\n";
        }
    }

    static void TearDownTestSuite()
    {
        delete desktop;
        desktop = nullptr;
    }

    void SetUp() override
    {
        if (std::string missing = missing_tools(); !missing.empty())
            GTEST_SKIP() << "the desktop's dialog cannot be tried here: missing" << missing;
        ASSERT_NE(desktop, nullptr) << "the private desktop did not start";
    }

    // Waits for the program's first dialog.
    static bool dialog_up(Probe &probe)
    {
        try {
            Driver(probe, desktop->root / "files").perform({Do::expect_dialog, ""});
            return true;
        } catch (const StepFailed &failed) {
            ADD_FAILURE() << failed.what();
            return false;
        }
    }

    // What goes away while the dialog is up fails it, saying why; the
    // program ends as for any failure.
    static void fails_when_killed_mid_dialog(const std::string &name, const std::string &sentence)
    {
        Probe probe({openprobe}, program_env());
        ASSERT_TRUE(dialog_up(probe));
        pid_t owner = owner_of(name, desktop->env);
        ASSERT_GT(owner, 0) << "the process of " << name;
        kill(owner, SIGKILL);
        EXPECT_EQ(probe.status(10s), 1);
        EXPECT_EQ(probe.err(),
                  "openprobe: " + sentence + "\nopenprobe: the file-open dialog failed: CDERR_DIALOGFAILURE (0xFFFF)\n");
        EXPECT_EQ(probe.out(), "");
    }

    static Env program_env()
    {
        Env env = desktop->env;
        env.emplace_back("OPENPROBE_DIALOG", "portal");
        return env;
    }
};

class PortalDialog : public PortalTest, public testing::WithParamInterface<Scenario> {};

TEST_P(PortalDialog, reports_what_the_dialog_returns)
{
    const Scenario &s = GetParam();
    fs::path files = desktop->root / "files";
    Probe probe({openprobe}, program_env());
    Driver driver(probe, files);
    try {
        for (const Step &step : s.steps)
            driver.perform(step);
    } catch (const StepFailed &failed) {
        ADD_FAILURE() << "step failed: " << failed.what() << "\nstandard error: " << probe.err()
                      << "\nreports: " << probe.out();
        return;
    }
    EXPECT_EQ(probe.status(), 0) << probe.err();
    EXPECT_EQ(probe.out(), expected_report(s.out, files.string()));
}

INSTANTIATE_TEST_SUITE_P(portal, PortalDialog, testing::ValuesIn(scenarios),
                         [](const testing::TestParamInfo<Scenario> &row) { return row.param.name; });

// Asked for by name, the desktop's dialog comes also over ssh.
TEST_F(PortalTest, forced_in_an_ssh_session_the_dialog_comes)
{
    Env env = program_env();
    env.emplace_back("SSH_CONNECTION", "192.0.2.1 50022 192.0.2.2 22");
    Probe probe({openprobe}, env);
    Driver driver(probe, desktop->root / "files");
    ASSERT_NO_THROW(driver.perform(cancel)) << probe.err();
    EXPECT_EQ(probe.status(10s), 0) << probe.err();
}

TEST_F(PortalTest, a_portal_that_goes_away_mid_dialog_fails_it)
{
    fails_when_killed_mid_dialog("org.freedesktop.portal.Desktop",
                                 "the desktop's portal went away while its dialog was open");
}

// The portal answers a backend's end as it answers Escape: only the bus
// tells that the chooser went.
TEST_F(PortalTest, a_chooser_killed_mid_dialog_fails_it)
{
    fails_when_killed_mid_dialog("org.freedesktop.impl.portal.desktop.gtk",
                                 "the desktop's file chooser (org.freedesktop.impl.portal.desktop.gtk) ended while "
                                 "its dialog was open");
}

// A stand-in for the terminal's window, its id in WINDOWID as X terminals
// export it (decimal); the dialog is made transient for it.
TEST_F(PortalTest, the_dialog_sits_on_the_window_in_windowid)
{
    Probe terminal({"xmessage", "-title", "stand-in terminal", "a terminal"}, desktop->env);
    std::string terminal_id;
    ASSERT_NO_THROW(poll_until(
        [&] {
            std::vector<std::string> ids = visible("stand-in terminal");
            return !ids.empty() && !(terminal_id = ids[0]).empty();
        },
        10s, "the stand-in window"));
    Env env = program_env();
    env.emplace_back("WINDOWID", terminal_id);
    Probe probe({openprobe}, env);
    Driver driver(probe, desktop->root / "files");
    ASSERT_NO_THROW(driver.perform({Do::expect_dialog, ""}));
    std::vector<std::string> dialogs = visible("Open");
    ASSERT_EQ(dialogs.size(), 1u);
    std::string transient = run({"xprop", "-id", dialogs[0], "WM_TRANSIENT_FOR"});
    size_t hex = transient.find("# 0x");
    ASSERT_NE(hex, std::string::npos) << transient;
    EXPECT_EQ(std::stoul(transient.substr(hex + 2), nullptr, 16), std::stoul(terminal_id)) << transient;
    ASSERT_NO_THROW(driver.perform(cancel));
    EXPECT_EQ(probe.status(10s), 0) << probe.err();
}

TEST_F(PortalTest, a_bus_that_goes_away_mid_dialog_fails_it)
{
    Probe probe({openprobe}, program_env());
    ASSERT_TRUE(dialog_up(probe));
    desktop->restart_bus();
    EXPECT_EQ(probe.status(10s), 1);
    std::string err = probe.err();
    EXPECT_EQ(err.substr(0, err.find(':', 11) + 1), "openprobe: the session bus failed:") << err;
    EXPECT_EQ(err.substr(err.find('\n') + 1), "openprobe: the file-open dialog failed: CDERR_DIALOGFAILURE (0xFFFF)\n");
}

// Which dialog comes, and what is said when the one asked for cannot.
class PortalChoice : public testing::Test {
protected:
    void SetUp() override { folder = make_temp_folder("portal_choice"); }
    void TearDown() override { fs::remove_all(folder); }

    // A socket that takes connections and never answers, as a hung bus does.
    std::string silent_bus()
    {
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = (folder / "bus").string();
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 8) != 0)
            ADD_FAILURE() << "cannot listen on " << path;
        return "unix:path=" + path;
    }

    // The program's standard error without a terminal, where no dialog can start.
    std::string error_without_a_terminal(const Env &env)
    {
        int status = -1;
        std::string err =
            capture({{"setsid", "-w", "sh", "-c", "exec \"$0\" 2>&1 </dev/null", openprobe}, {}, env}, 30s, &status);
        EXPECT_EQ(status, 1);
        return err;
    }

    std::string forced_portal_error(const Env &env)
    {
        Env forced = env;
        forced.emplace_back("OPENPROBE_DIALOG", "portal");
        return error_without_a_terminal(forced);
    }

    // The program on a terminal of its own (script's), Esc typed once the
    // terminal dialog shows; true when it showed.
    bool terminal_dialog_comes(const Env &env)
    {
        Env with_term = env;
        with_term.emplace_back("TERM", "xterm");
        Probe probe({"script", "-qfec", openprobe, "/dev/null"}, with_term);
        try {
            poll_until([&] { return probe.out().find("Look in:") != std::string::npos; }, 10s, "the terminal dialog");
        } catch (const StepFailed &) {
            return false;
        }
        probe.feed("\x1b");
        EXPECT_EQ(probe.status(10s), 0);
        return true;
    }

    fs::path folder;
    int listener = -1;
    ~PortalChoice() override
    {
        if (listener >= 0)
            close(listener);
    }
};

const std::string cannot_start = "openprobe: the file-open dialog failed: CDERR_INITIALIZATION (0x0002)\n";

TEST_F(PortalChoice, forced_portal_says_why_it_cannot_start)
{
    EXPECT_EQ(forced_portal_error({}),
              "openprobe: no desktop: neither WAYLAND_DISPLAY nor DISPLAY is set\n" + cannot_start);
    EXPECT_EQ(forced_portal_error({{"DISPLAY", ":0"}, {"XDG_RUNTIME_DIR", "/nonexistent"}}),
              "openprobe: cannot reach the session bus: No such file or directory\n" + cannot_start);
    EXPECT_EQ(forced_portal_error({{"DISPLAY", ":0"}, {"DBUS_SESSION_BUS_ADDRESS", silent_bus()}}),
              "openprobe: the session bus did not answer within 250 ms\n" + cannot_start);
}

TEST_F(PortalChoice, forced_portal_on_a_bus_without_one)
{
    if (std::string missing = missing_tools(); !missing.empty())
        GTEST_SKIP() << "no session bus can be started here: missing" << missing;
    PortalDesktop without_portal(false);
    EXPECT_EQ(forced_portal_error(without_portal.env), "openprobe: no desktop portal on the session bus\n" + cannot_start);
}

// A desktop whose portal or chooser cannot start has no dialog: the next
// one comes, and the portal forced says why.
TEST_F(PortalChoice, a_portal_that_cannot_start_is_no_dialog)
{
    if (std::string missing = missing_tools(); !missing.empty())
        GTEST_SKIP() << "no session bus can be started here: missing" << missing;
    PortalDesktop broken(false);
    std::ofstream(broken.root / "services" / "org.freedesktop.portal.Desktop.service")
        << "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/false\n";
    broken.restart_bus();
    EXPECT_EQ(forced_portal_error(broken.env),
              "openprobe: the desktop's portal cannot start: Process org.freedesktop.portal.Desktop exited with "
              "status 1\n" + cannot_start);
    EXPECT_TRUE(terminal_dialog_comes(broken.env));
}

// The bus hands its own environment to what it starts: one started without
// a display starts a backend that cannot open one.
TEST_F(PortalChoice, a_portal_whose_chooser_cannot_start_is_no_dialog)
{
    if (std::string missing = missing_tools(); !missing.empty())
        GTEST_SKIP() << "the desktop cannot be started here: missing" << missing;
    PortalDesktop headless(true);
    auto display = std::find_if(headless.env.begin(), headless.env.end(),
                                [](const auto &setting) { return setting.first == "DISPLAY"; });
    std::pair<std::string, std::string> program_display = *display;
    headless.env.erase(display);
    headless.restart_bus();
    Env env = headless.env;
    env.push_back(program_display);
    EXPECT_EQ(forced_portal_error(env),
              "openprobe: the desktop's portal has no file chooser: its backend cannot start\n" + cannot_start);
    EXPECT_TRUE(terminal_dialog_comes(env));
}

// A portal that owns its name and answers nothing (stopped): the call is
// given up, and its request closed, so that when the portal wakes no dialog
// comes up for a program that has moved on.
TEST_F(PortalChoice, a_portal_that_never_answers_is_no_dialog)
{
    if (std::string missing = missing_tools(); !missing.empty())
        GTEST_SKIP() << "the desktop cannot be started here: missing" << missing;
    PortalDesktop hung(true);
    run({"dbus-send", "--print-reply", "--dest=org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
         "org.freedesktop.DBus.Peer.Ping"},
        hung.env);
    pid_t portal = owner_of("org.freedesktop.portal.Desktop", hung.env);
    ASSERT_GT(portal, 0) << "the portal's process";
    kill(portal, SIGSTOP);
    EXPECT_EQ(forced_portal_error(hung.env),
              "openprobe: the desktop's portal did not answer within 10 s\n" + cannot_start);
    kill(portal, SIGCONT);
    auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end && visible("Open", hung.env).empty())
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(visible("Open", hung.env).empty()) << "the request's dialog came up late";
}

// Over ssh the portal's dialog opens on the far machine's own screen.
TEST_F(PortalChoice, an_ssh_session_gives_the_next_dialog)
{
    if (std::string missing = missing_tools(); !missing.empty())
        GTEST_SKIP() << "the desktop cannot be started here: missing" << missing;
    PortalDesktop far(true);
    Env env = far.env;
    env.emplace_back("SSH_CONNECTION", "192.0.2.1 50022 192.0.2.2 22");
    EXPECT_TRUE(terminal_dialog_comes(env));
    EXPECT_EQ(error_without_a_terminal(env),
              "openprobe: an ssh session: the desktop's dialog would open on this machine's own screen\n"
              "openprobe: no terminal: cannot open /dev/tty: No such device or address\n" + cannot_start);
    Env tty_only = far.env;
    tty_only.emplace_back("SSH_TTY", "/dev/pts/7");
    EXPECT_TRUE(terminal_dialog_comes(tty_only));
}

TEST_F(PortalChoice, no_display_gives_the_terminal_dialog)
{
    EXPECT_TRUE(terminal_dialog_comes({}));
}

TEST_F(PortalChoice, a_bus_that_never_answers_gives_the_terminal_dialog)
{
    EXPECT_TRUE(terminal_dialog_comes({{"DISPLAY", ":0"}, {"DBUS_SESSION_BUS_ADDRESS", silent_bus()}}));
}

TEST_F(PortalChoice, forced_terminal_is_the_terminal_dialog_on_a_desktop)
{
    if (std::string missing = missing_tools(); !missing.empty())
        GTEST_SKIP() << "the desktop cannot be started here: missing" << missing;
    PortalDesktop with_portal(true);
    Env env = with_portal.env;
    env.emplace_back("OPENPROBE_DIALOG", "terminal");
    EXPECT_TRUE(terminal_dialog_comes(env));
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (argc != 2) {
        fprintf(stderr, "usage: portal_dialog_test openprobe\n");
        return 2;
    }
    openprobe = fs::absolute(argv[1]).string();
    // The desktop is the test's own, whatever this one has.
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return RUN_ALL_TESTS();
}
