// openprobe against the desktop's own file-open dialog, reached through the
// portal, driven as a person drives it, on each desktop of
// tests/support/portal_desktop.h: a display of its own, a session bus of its
// own whose only services are the portal and one chooser's backend, a
// scratch home. The test types into the dialog, writes to the program's
// standard input, then reads the report lines. Each case is named after its
// desktop: gtk_x11.<case>, gtk_wayland.<case>, kde.<case>, gnome_x11.<case>,
// gnome_wayland.<case>.
// Usage: portal_dialog_test [gtest flags] openprobe
#include "support/desktop.h"
#include "support/files.h"
#include "support/portal_desktop.h"
#include "support/program_main.h"
#include "support/scenario.h"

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

enum class Do {
    choose,             // type the path into the name box and press Return
    choose_bare,        // the same with the text as it is, a name the dialog's folder completes
    choose_quoted,      // the same with the whole path in quotes
    choose_by_keys,     // open the folder typed, then press the keys in its list
    choose_by_open,     // type the path into the name box and press Open by its mnemonic
    pick_second_filter, // in the dialog, which stays open
    refused,            // the name typed (KDE's: in the files' folder): the chooser's own box refuses it
    cancel,             // the Cancel button (Alt-C)
    escape,             // Escape, which closes the window
    expect_title,       // the next dialog has this title
    feed,               // write the text to the program's standard input
    expect_waiting,     // no dialog comes: the program waits for input
    expect_dialog,      // a dialog comes, and stays
};

// A step's first argument is its text, a path below the files' folder for
// the chooses; the keys of choose_by_keys follow it.
using Step = ::Step<Do>;

// How far above the dialog's bottom edge its filter box is, for a click.
int filter_above_bottom(Desktop desktop)
{
    switch (desktop) {
    case Desktop::gtk_x11:
    case Desktop::gtk115_x11: return 70; // an X window holds GTK's shadow too
    case Desktop::gtk_wayland:
    case Desktop::gtk115_wayland: return 24;
    case Desktop::gnome_x11:
    case Desktop::gnome48_x11: return 82; // its buttons sit below it, where Wayland has a header bar
    case Desktop::gnome_wayland:
    case Desktop::gnome48_wayland: return 24;
    case Desktop::kde:
    case Desktop::kde6:
    case Desktop::lxqt: break;
    }
    return 0;
}

// GNOME 48's chooser is Nautilus's: Return on a typed path only selects
// the file, and a second Return opens it.
bool nautilus(Desktop desktop)
{
    return desktop == Desktop::gnome48_x11 || desktop == Desktop::gnome48_wayland;
}

// Drives one run of the program through its dialogs, as a person does on
// each chooser: GTK's and GNOME's take a typed path in the location entry
// (Ctrl-L), KDE's and LXQt's in their name box, which has the focus.
class Driver {
public:
    Driver(const PortalDesktop &on, Probe &run, fs::path folder)
        : desktop(on), kde(chooser(on.desktop) == Chooser::kde),
          name_box(kde || chooser(on.desktop) == Chooser::lxqt), probe(run), files(std::move(folder))
    {
    }

    void perform(const Step &step)
    {
        dialog_for(step);
        const std::string text = step.args.empty() ? "" : step.args[0];
        switch (step.what) {
        case Do::choose: choose((files / text).string()); break;
        case Do::choose_bare: choose(text); break;
        case Do::choose_quoted: choose("\"" + (files / text).string() + "\""); break;
        case Do::choose_by_keys:
            locate((files / text).string() + "/");
            focus_list();
            for (size_t key = 1; key < step.args.size(); ++key) {
                std::this_thread::sleep_for(500ms); // the list is read and drawn
                desktop.press(step.args[key]);
            }
            wait_closed("the keys in " + text);
            break;
        case Do::choose_by_open:
            type_location((files / text).string());
            close_with("alt+o");
            break;
        case Do::pick_second_filter: pick_second_filter(); break;
        case Do::refused: refused(text); break;
        case Do::cancel: close_with(cancel_key()); break;
        case Do::escape: close_with("Escape"); break;
        case Do::expect_title: title = text; break;
        case Do::feed: probe.feed(text); break;
        case Do::expect_waiting: expect_no_dialog(); break;
        case Do::expect_dialog: break;
        }
    }

private:
    const PortalDesktop &desktop;
    const bool kde, name_box;
    Probe &probe;
    fs::path files;
    std::string title = "Open", dialog, closed;
    int pass = 0;

    // LXQt's Cancel has no mnemonic, and Nautilus's dialog no Cancel
    // button: there Escape answers as Cancel does.
    std::string cancel_key() const
    {
        return chooser(desktop.desktop) == Chooser::lxqt || nautilus(desktop.desktop) ? "Escape" : "alt+c";
    }

    std::string where() const { return "pass " + std::to_string(pass) + ": "; }

    // The dialog a step acts on: the one up, or the next; the steps that
    // need none do not wait for one.
    void dialog_for(const Step &step)
    {
        if (step.what == Do::feed || step.what == Do::expect_title || step.what == Do::expect_waiting)
            return;
        if (dialog.empty() || dialog == closed)
            open_dialog();
    }

    // A new dialog of the title expected, with the focus.
    void open_dialog()
    {
        ++pass;
        poll_until(
            [&] {
                for (const std::string &id : desktop.windows(title))
                    if (id != closed)
                        return dialog = id, true;
                return false;
            },
            30s, where() + "waiting for the dialog \"" + title + "\"");
        title = "Open";
        focus(dialog);
        // Nautilus drops the keys that come while it fills a new dialog.
        if (nautilus(desktop.desktop))
            std::this_thread::sleep_for(1500ms);
    }

    // A window just mapped may refuse the focus for a moment.
    void focus(const std::string &window)
    {
        poll_until([&] { return desktop.focus(window); }, 10s, where() + "focusing the window " + window);
    }

    // Types into the location entry or the name box, and lets its
    // completion settle.
    void type_location(const std::string &path)
    {
        if (nautilus(desktop.desktop))
            desktop.press_held("ctrl+l"); // a bare "l" would start its search
        else
            desktop.press(name_box ? "ctrl+a" : "ctrl+l");
        desktop.type(path);
        std::this_thread::sleep_for(500ms);
    }

    void locate(const std::string &path)
    {
        type_location(path);
        desktop.press("Return");
    }

    // After a folder is typed GTK's list has the focus. KDE's name box
    // keeps it, and the parts between it and the list change with the
    // dialog's history; GNOME's under Wayland gave it to the places on the
    // left. A click on the list's empty middle gives it the focus and marks
    // no entry.
    void focus_list()
    {
        if (chooser(desktop.desktop) == Chooser::gtk)
            return;
        std::this_thread::sleep_for(500ms);
        WindowSize size = desktop.size(dialog);
        desktop.click(dialog, size.width / 2, size.height / 2);
    }

    // On a loaded machine the entry's completion may still take the first
    // Return: it is pressed again while the dialog stays.
    // Nautilus once in a while loses the Ctrl-L, and the path goes into its
    // search; on a loaded machine GTK 1.15 under Wayland at times keeps its
    // dialog after a typed path and its Returns: the path is typed again.
    void choose(const std::string &path)
    {
        const bool again = nautilus(desktop.desktop) || desktop.desktop == Desktop::gtk115_wayland;
        for (int typed = 0; typed < (again ? 3 : 1); ++typed) {
            locate(path);
            if (nautilus(desktop.desktop) && !closes_within(1s))
                desktop.press("Return");
            for (int tries = 0; tries < 4 && !closes_within(3s); ++tries)
                desktop.press("Return");
            if (!shown())
                break;
        }
        wait_closed("choosing " + path);
    }

    // KDE's chooser answers a name that does not exist in a box of its own,
    // titled; GNOME's a path through a missing folder, in one without a
    // title. The dialog stays.
    void refused(const std::string &name)
    {
        if (kde) {
            locate(files.string() + "/");
            std::this_thread::sleep_for(500ms);
            desktop.type(name);
            desktop.press("Return");
        } else {
            locate((files / name).string());
        }
        std::string box;
        poll_until(
            [&] {
                std::vector<std::string> found = boxes();
                return !found.empty() && (box = found.front(), true);
            },
            10s, where() + "the chooser's box for " + name);
        focus(box);
        desktop.press("Return");
        poll_until([&] { return boxes().empty(); }, 10s, where() + "the box closes");
        if (!shown())
            throw StepFailed(where() + "the dialog closed after the box for " + name);
        focus(dialog);
    }

    std::vector<std::string> boxes() const
    {
        return kde ? desktop.windows("Cannot open file") : desktop.untitled_windows();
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
        std::vector<std::string> ids = desktop.windows();
        return std::find(ids.begin(), ids.end(), dialog) != ids.end();
    }

    void close_with(const std::string &key)
    {
        desktop.press(key);
        wait_closed(key);
    }

    // GTK's and GNOME's filter box sits at the window's bottom right; KDE's
    // comes after its name box, and Down takes the next filter.
    void pick_second_filter()
    {
        if (!kde) {
            WindowSize size = desktop.size(dialog);
            desktop.click(dialog, size.width - 80, size.height - filter_above_bottom(desktop.desktop));
            std::this_thread::sleep_for(500ms);
            desktop.press("Down");
            desktop.press("Return");
        } else {
            desktop.press("Tab");
            desktop.press("Down");
            desktop.press("shift+Tab");
        }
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
            for (const std::string &id : desktop.windows("Open"))
                if (id != closed)
                    throw StepFailed(where() + "a dialog came without input");
            std::this_thread::sleep_for(100ms);
        }
    }
};

// Which desktops a case runs on: the table's desktop column.
using Desktops = std::vector<Desktop>;
const Desktops every(std::begin(all_desktops), std::end(all_desktops));
const Desktops kde = {Desktop::kde, Desktop::kde6};
const Desktops gnome = {Desktop::gnome_x11, Desktop::gnome_wayland};
// GTK's choosers and GNOME 43's hand a typed name back as it was typed.
const Desktops as_typed = {Desktop::gtk_x11,    Desktop::gtk_wayland,    Desktop::gnome_x11,
                           Desktop::gnome_wayland, Desktop::gtk115_x11, Desktop::gtk115_wayland};
// Nautilus (GNOME 48) takes a typed path only to a file its filter in force
// shows, and "#%?" in one only at times; the others take one to any file.
const Desktops any_typed_file = {Desktop::gtk_x11,    Desktop::gtk_wayland,    Desktop::kde,
                                 Desktop::gnome_x11,  Desktop::gnome_wayland,  Desktop::gtk115_x11,
                                 Desktop::gtk115_wayland, Desktop::kde6,       Desktop::lxqt};
// Of today's (portal 1.20, which hands its chooser the folder to open in),
// GTK's hands back a bare name as typed.
const Desktops today_as_typed = {Desktop::gtk115_x11, Desktop::gtk115_wayland};
// Nautilus 48.0 under X11 crashes at times after a typed path and Return,
// one run in two or more on a loaded machine: a segfault (a null view read
// where it goes back or forward, nautilus+0x45a9d), seen in the kernel's log
// and under gdb. On the bus Nautilus loses its name, GNOME's backend answers
// the delegated call with Response 2, and the portal with 2 and no URIs, as
// an Escape: openprobe says the chooser ended (the case of its own below).
// It came 0.2 to 3 s after a Return, with no key sent between: the
// chooser's own fault. No path is typed into it here.
const Desktops typed_paths = {Desktop::gtk_x11,        Desktop::gtk_wayland, Desktop::kde,
                              Desktop::gnome_x11,      Desktop::gnome_wayland, Desktop::gtk115_x11,
                              Desktop::gtk115_wayland, Desktop::kde6,        Desktop::lxqt,
                              Desktop::gnome48_wayland};
// Today's desktops that take a typed name.
const Desktops today_typed = {Desktop::gtk115_x11, Desktop::gtk115_wayland, Desktop::kde6, Desktop::lxqt,
                              Desktop::gnome48_wayland};
// A file chosen in the list by its keys (LXQt's and Nautilus's lists take no
// Home and Return there).
const Desktops by_keys = {Desktop::gtk_x11,       Desktop::gtk_wayland,    Desktop::kde,
                          Desktop::gnome_x11,     Desktop::gnome_wayland,  Desktop::gtk115_x11,
                          Desktop::gtk115_wayland, Desktop::kde6};

// A row runs on the desktops its setup names, and expects the report lines
// given: @ stands for the files' folder; the offsets count from it.
using Scenario = ::Scenario<Step, Desktops, std::string>;

const Step cancel{Do::cancel};
const Step enter{Do::feed, {"\n"}};
const Step second_filter{Do::pick_second_filter};
Step choose(const std::string &path) { return {Do::choose, {path}}; }
Step bare(const std::string &name) { return {Do::choose_bare, {name}}; }
// The last file the filter shows in the files' folder (its folders come first).
const Step last_listed{Do::choose_by_keys, {"", "Home", "End", "Return"}};

const std::string non_utf8_folder = "caf\xe9"; // Latin-1 for "cafe" with an acute e

const Scenario scenarios[] = {
    {"cancel_at_once", every, {cancel}, ""},
    {"escape_at_once", every, {{Do::escape}}, ""}, // KDE's answers it as its Cancel
    {"typed_path", any_typed_file, {choose("notes.txt"), enter, cancel}, "@/notes.txt, 1, 7\n"},
    {"name_with_a_space", typed_paths, {choose("with space.ext"), enter, cancel}, "@/with space.ext, 1, 12\n"},
    {"name_with_hash_percent_question",
     any_typed_file,
     {choose("odd #%?.ext"), enter, cancel},
     "@/odd #%?.ext, 1, 9\n"},
    // No glob shows such a name in GTK's chooser: it is reached through the
    // list. KDE's shows the folder as "caf\uFFFD" and cannot open it.
    {"name_that_is_not_utf8",
     as_typed,
     {{Do::choose_by_keys, {"bytes", "Home", "Return", "Home", "Return"}}, enter, cancel},
     "@/bytes/" + non_utf8_folder + "/inside.ext, 12, 19\n"},
    {"upper_case_shown_by_the_first_filter",
     by_keys,
     {{Do::choose_by_keys, {"cases", "Home", "Return"}}, enter, cancel},
     "@/cases/UPPER.EXT, 7, 13\n"},
    // GTK's and GNOME's choosers hand back what was typed, and openprobe's rules decide.
    {"default_extension", as_typed, {choose("notes"), enter, cancel}, "@/notes.txt, 1, 7\n"},
    {"missing_name_brings_the_dialog_back",
     as_typed,
     {choose("missing.ext"), {Do::expect_title, {"File does not exist - Open"}}, cancel},
     ""},
    // GNOME's refuses a path through a missing folder itself, and its dialog stays.
    {"missing_folder_is_refused_by_the_chooser",
     gnome,
     {{Do::refused, {"no folder/notes.txt"}}, choose("notes.txt"), enter, cancel},
     "@/notes.txt, 1, 7\n"},
    // KDE's refuses a name that does not exist itself, and never hands it back.
    {"name_without_its_extension_is_refused_by_the_chooser", kde, {{Do::refused, {"notes"}}, cancel}, ""},
    {"missing_name_is_refused_by_the_chooser", kde, {{Do::refused, {"missing.ext"}}, cancel}, ""},
    {"two_files_then_cancel",
     any_typed_file,
     {choose("notes.txt"), enter, choose("with space.ext"), enter, cancel},
     "@/notes.txt, 1, 7\n@/with space.ext, 1, 12\n"},
    {"one_character_per_pass",
     as_typed,
     {choose("notes.txt"), {Do::feed, {"ab\n"}}, choose("both.ext"), choose("both.txt"), choose("notes"),
      {Do::expect_waiting}, {Do::feed, {"x"}}, cancel},
     "@/notes.txt, 1, 7\n@/both.ext, 1, 6\n@/both.txt, 1, 6\n@/notes.txt, 1, 7\n"},
    // A name typed without its extension takes the filter in force.
    {"second_filter_then_first_again",
     as_typed,
     {second_filter, choose("both"), enter, choose("both"), enter, cancel},
     "@/both.txt, 1, 6\n@/both.ext, 1, 6\n"},
    // KDE's takes no such name: the file it lists last tells the filter in force.
    {"second_filter_then_first_again",
     kde,
     {second_filter, last_listed, enter, last_listed, enter, cancel},
     "@/notes.txt, 1, 7\n@/with space.ext, 1, 12\n"},
    {"the_button_is_open", as_typed, {{Do::choose_by_open, {"notes.txt"}}, enter, cancel}, "@/notes.txt, 1, 7\n"},
    // GTK's and GNOME's choosers hand back a name as it was typed: openprobe reads it as
    // the terminal dialog reads the name box.
    {"quotes_around_a_name_are_dropped", as_typed, {choose("\"notes.txt\""), enter, cancel}, "@/notes.txt, 1, 7\n"},
    // The chooser completes "both" to the one file its filter in force shows.
    {"typed_pattern_is_the_filter", as_typed, {choose("*.txt"), choose("both"), enter, cancel}, "@/both.txt, 1, 6\n"},
    {"typed_pattern_list_shows_the_dialog_again", as_typed, {choose("*.txt;*.ext"), cancel}, ""},
    {"typed_pattern_in_a_folder_is_the_filter",
     as_typed,
     {choose("cases/*.txt"), choose("both"), enter, cancel},
     "@/both.txt, 1, 6\n"},
    // GTK's chooser never hands such a path back: on Recent, Return does
    // nothing; in a folder it joins the text to that folder and says in its
    // own box that the folder's contents cannot be shown.
    {"quoted_absolute_path", kde, {{Do::choose_quoted, {"notes.txt"}}, enter, cancel}, "@/notes.txt, 1, 7\n"},
    // A bare name is completed in the folder the dialog opened in: the
    // working folder first, then the last chosen file's.
    {"first_pass_opens_in_the_working_folder", today_typed, {bare("with space.ext"), enter, cancel},
     "@/with space.ext, 1, 12\n"},
    {"a_later_pass_opens_where_the_last_file_was_chosen",
     today_typed,
     {choose("later/later.ext"), enter, bare("other.ext"), enter, cancel},
     "@/later/later.ext, 7, 13\n@/later/other.ext, 7, 13\n"},
    // Bare names there are settled by openprobe's rules.
    {"bare_missing_name_brings_the_dialog_back",
     today_as_typed,
     {bare("missing.ext"), {Do::expect_title, {"File does not exist - Open"}}, cancel},
     ""},
    {"bare_name_takes_the_default_extension", today_as_typed, {bare("notes"), enter, cancel}, "@/notes.txt, 1, 7\n"},
    {"bare_pattern_is_the_filter",
     today_as_typed,
     {bare("*.txt"), bare("both"), enter, cancel},
     "@/both.txt, 1, 6\n"},
    {"existing_names_with_quotes_or_a_star_are_chosen_as_they_are",
     as_typed,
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

// One desktop of each kind for the whole run, with the files the cases choose.
std::unique_ptr<PortalDesktop> started[std::size(all_desktops)];

PortalDesktop &shared_desktop(Desktop which)
{
    std::unique_ptr<PortalDesktop> &desktop = started[static_cast<size_t>(which)];
    if (desktop)
        return *desktop;
    desktop = std::make_unique<PortalDesktop>(which);
    fs::path files = desktop->root / "files";
    for (const char *name : {"notes.txt", "with space.ext", "odd #%?.ext", "both.ext", "both.txt", "cases/UPPER.EXT",
                             "cases/lower.txt", "bytes/caf\xe9/inside.ext", "star*.ext", "\"quoted\".ext", "later/later.ext",
                             "later/other.ext"}) {
        fs::create_directories((files / name).parent_path());
        std::ofstream(files / name) << "openprobe\n";
    }
    return *desktop;
}

// Ends the desktops once every case has run.
struct EndDesktops : testing::Environment {
    void TearDown() override
    {
        for (std::unique_ptr<PortalDesktop> &desktop : started)
            desktop.reset();
    }
};

Env program_env(const PortalDesktop &desktop)
{
    Env env = desktop.env;
    env.emplace_back("OPENPROBE_DIALOG", "portal");
    return env;
}

// Waits for the program's first dialog.
bool dialog_up(const PortalDesktop &desktop, Probe &probe)
{
    try {
        Driver(desktop, probe, desktop.root / "files").perform({Do::expect_dialog});
        return true;
    } catch (const StepFailed &failed) {
        ADD_FAILURE() << failed.what();
        return false;
    }
}

// A case on one desktop, started once for every case of the run.
class OnDesktop : public testing::Test {
public:
    explicit OnDesktop(Desktop kind) : which(kind) {}

protected:
    void SetUp() override
    {
        if (std::string missing = missing_tools(which); !missing.empty())
            GTEST_SKIP() << "the desktop " << desktop_name(which) << " cannot be tried here: missing" << missing;
        try {
            desktop = &shared_desktop(which);
        } catch (const StepFailed &failed) {
            FAIL() << "the private desktop " << desktop_name(which) << " did not start: " << failed.what();
        }
    }

    const Desktop which;
    PortalDesktop *desktop = nullptr;
};

class ScenarioCase : public OnDesktop {
public:
    ScenarioCase(Desktop kind, const Scenario &scenario) : OnDesktop(kind), s(scenario) {}

    void TestBody() override
    {
        fs::path files = desktop->root / "files";
        Probe probe(desktop->program({openprobe}), program_env(*desktop));
        Driver driver(*desktop, probe, files);
        try {
            for (const Step &step : s.steps)
                driver.perform(step);
        } catch (const StepFailed &failed) {
            ADD_FAILURE() << "step failed: " << failed.what() << "\nstandard error: " << probe.err()
                          << "\nreports: " << probe.out();
            return;
        }
        EXPECT_EQ(probe.status(), 0) << probe.err();
        EXPECT_EQ(probe.out(), expected_report(s.expected, files.string()));
    }

private:
    const Scenario &s;
};

// What goes away while the dialog is up fails it, saying why; the
// program ends as for any failure.
void fails_when_killed_mid_dialog(PortalDesktop &desktop, const std::string &name, const std::string &sentence)
{
    Probe probe(desktop.program({openprobe}), program_env(desktop));
    ASSERT_TRUE(dialog_up(desktop, probe));
    pid_t owner = desktop.owner(name);
    ASSERT_GT(owner, 0) << "the process of " << name;
    kill(owner, SIGKILL);
    EXPECT_EQ(probe.status(10s), 1);
    EXPECT_EQ(probe.err(),
              "openprobe: " + sentence + "\nopenprobe: the file-open dialog failed: CDERR_DIALOGFAILURE (0xFFFF)\n");
    EXPECT_EQ(probe.out(), "");
}

void a_portal_that_goes_away_mid_dialog_fails_it(PortalDesktop &desktop)
{
    fails_when_killed_mid_dialog(desktop, "org.freedesktop.portal.Desktop",
                                 "the desktop's portal went away while its dialog was open");
}

// The portal answers a backend's end as it answers Escape: only the bus
// tells that the chooser went.
void a_chooser_killed_mid_dialog_fails_it(PortalDesktop &desktop)
{
    std::string chooser = backend_bus_name(desktop.desktop);
    fails_when_killed_mid_dialog(desktop, chooser, "the desktop's file chooser (" + chooser +
                                                       ") ended while its dialog was open");
}

// GNOME 48's backend hands its dialog to Nautilus, whose end (a crash, say)
// the portal answers as an Escape: only the bus tells that it went.
void the_file_manager_that_draws_it_killed_mid_dialog_fails_it(PortalDesktop &desktop)
{
    fails_when_killed_mid_dialog(desktop, "org.gnome.Nautilus",
                                 "the desktop's file chooser (org.gnome.Nautilus) ended while its dialog was open");
}

// A stand-in for the terminal's window, its id in WINDOWID as X terminals
// export it (decimal); the dialog is made transient for it.
void the_dialog_sits_on_the_window_in_windowid(PortalDesktop &desktop)
{
    Probe terminal(desktop.command({"xmessage", "-title", "stand-in terminal", "a terminal"}), desktop.env);
    std::string terminal_id;
    ASSERT_NO_THROW(poll_until(
        [&] {
            std::vector<std::string> ids = desktop.windows("stand-in terminal");
            return !ids.empty() && !(terminal_id = ids[0]).empty();
        },
        10s, "the stand-in window"));
    Env env = program_env(desktop);
    env.emplace_back("WINDOWID", terminal_id);
    Probe probe(desktop.program({openprobe}), env);
    ASSERT_TRUE(dialog_up(desktop, probe));
    std::vector<std::string> dialogs = desktop.windows("Open");
    ASSERT_EQ(dialogs.size(), 1u);
    std::string transient = desktop.run({"xprop", "-id", dialogs[0], "WM_TRANSIENT_FOR"});
    size_t hex = transient.find("# 0x");
    ASSERT_NE(hex, std::string::npos) << transient;
    EXPECT_EQ(std::stoul(transient.substr(hex + 2), nullptr, 16), std::stoul(terminal_id)) << transient;
    ASSERT_NO_THROW(Driver(desktop, probe, desktop.root / "files").perform(cancel));
    EXPECT_EQ(probe.status(10s), 0) << probe.err();
}

// Asked for by name, the desktop's dialog comes also over ssh.
void forced_in_an_ssh_session_the_dialog_comes(PortalDesktop &desktop)
{
    Env env = program_env(desktop);
    env.emplace_back("SSH_CONNECTION", "192.0.2.1 50022 192.0.2.2 22");
    Probe probe(desktop.program({openprobe}), env);
    ASSERT_NO_THROW(Driver(desktop, probe, desktop.root / "files").perform(cancel)) << probe.err();
    EXPECT_EQ(probe.status(10s), 0) << probe.err();
}

void a_bus_that_goes_away_mid_dialog_fails_it(PortalDesktop &desktop)
{
    Probe probe(desktop.program({openprobe}), program_env(desktop));
    ASSERT_TRUE(dialog_up(desktop, probe));
    desktop.restart_bus();
    EXPECT_EQ(probe.status(10s), 1);
    std::string err = probe.err();
    EXPECT_EQ(err.substr(0, err.find(':', 11) + 1), "openprobe: the session bus failed:") << err;
    EXPECT_EQ(err.substr(err.find('\n') + 1), "openprobe: the file-open dialog failed: CDERR_DIALOGFAILURE (0xFFFF)\n");
}

// Escape every 20 ms, from before the dialog maps: on Wayland a key sent
// right after wtype's keymap is lost, so the keys start first, and the
// first one the dialog can take closes it.
std::unique_ptr<Probe> escapes_from_now(const PortalDesktop &desktop)
{
    std::vector<std::string> keys = {"wtype", "-s", "300"};
    for (int key = 0; key < 500; ++key)
        keys.insert(keys.end(), {"-k", "Escape", "-s", "20"});
    keys.insert(keys.end(), {"-p", "F13"}); // GTK 3 skips the keymap's last key
    return std::make_unique<Probe>(desktop.command(keys), desktop.env);
}

// A user's Escape is a cancel also at once: pressed as soon as the dialog
// can take it, long before a person could, it is still no portal that
// showed none (that would end with 1 and its sentence).
void an_escape_as_the_dialog_maps_is_a_cancel(PortalDesktop &desktop)
{
    Probe probe(desktop.program({openprobe}), program_env(desktop));
    if (on_wayland(desktop.desktop)) {
        // sway gives the new window the keyboard; it may close before it is seen.
        std::unique_ptr<Probe> escapes = escapes_from_now(desktop);
        EXPECT_EQ(probe.status(30s), 0) << probe.err();
    } else {
        std::vector<std::string> shown;
        auto end = std::chrono::steady_clock::now() + 30s;
        while ((shown = desktop.windows("Open")).empty() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        ASSERT_FALSE(shown.empty()) << "no dialog came: " << probe.err();
        // X without a window manager gives a new window no keyboard.
        while (!desktop.focus(shown[0]) && std::chrono::steady_clock::now() < end)
            ;
        // Nautilus drops the keys that come while it fills its dialog: the
        // Escape that closes it may be a later one.
        // A window gone from the list for a moment is not yet closed.
        end = std::chrono::steady_clock::now() + 20s;
        for (int unseen = 0; unseen < 5 && std::chrono::steady_clock::now() < end;) {
            desktop.press("Escape");
            unseen = desktop.windows("Open").empty() ? unseen + 1 : 0;
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(probe.status(10s), 0) << probe.err();
    }
    EXPECT_EQ(probe.err(), "");
    EXPECT_EQ(probe.out(), "");
}

// A case of its own, run on each desktop it names.
struct DesktopCase {
    const char *name;
    Desktops on;
    void (*body)(PortalDesktop &desktop);
};

const DesktopCase desktop_cases[] = {
    {"a_portal_that_goes_away_mid_dialog_fails_it", every, a_portal_that_goes_away_mid_dialog_fails_it},
    // In a root the program runs in the bus's pid namespace, which ends with the bus.
    {"a_bus_that_goes_away_mid_dialog_fails_it",
     {Desktop::gtk_x11, Desktop::gtk_wayland, Desktop::kde, Desktop::gnome_x11, Desktop::gnome_wayland},
     a_bus_that_goes_away_mid_dialog_fails_it},
    {"a_chooser_killed_mid_dialog_fails_it", every, a_chooser_killed_mid_dialog_fails_it},
    {"the_file_manager_that_draws_it_killed_mid_dialog_fails_it",
     {Desktop::gnome48_x11, Desktop::gnome48_wayland},
     the_file_manager_that_draws_it_killed_mid_dialog_fails_it},
    {"an_escape_as_the_dialog_maps_is_a_cancel", every, an_escape_as_the_dialog_maps_is_a_cancel},
    {"the_dialog_sits_on_the_window_in_windowid",
     {Desktop::gtk_x11, Desktop::kde, Desktop::gnome_x11, Desktop::gtk115_x11, Desktop::kde6, Desktop::lxqt,
      Desktop::gnome48_x11},
     the_dialog_sits_on_the_window_in_windowid},
    {"forced_in_an_ssh_session_the_dialog_comes",
     {Desktop::gtk_x11, Desktop::gnome_x11, Desktop::gtk115_x11, Desktop::gnome48_x11},
     forced_in_an_ssh_session_the_dialog_comes},
};

class FunctionCase : public OnDesktop {
public:
    FunctionCase(Desktop kind, void (*run)(PortalDesktop &)) : OnDesktop(kind), body(run) {}
    void TestBody() override { body(*desktop); }

private:
    void (*body)(PortalDesktop &desktop);
};

// Each scenario and each case once on every desktop it names, as
// <desktop>.<name>.
void register_desktop_cases()
{
    for (const Scenario &scenario : scenarios)
        for (Desktop which : scenario.setup)
            testing::RegisterTest(desktop_name(which), scenario.name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                  [which, &scenario]() -> OnDesktop * { return new ScenarioCase(which, scenario); });
    for (const DesktopCase &each : desktop_cases)
        for (Desktop which : each.on)
            testing::RegisterTest(desktop_name(which), each.name, nullptr, nullptr, __FILE__, __LINE__,
                                  [which, &each]() -> OnDesktop * { return new FunctionCase(which, each.body); });
}

// Words for sh -c, each quoted.
std::string shell_words(const std::vector<std::string> &words)
{
    std::string line;
    for (const std::string &word : words) {
        line += line.empty() ? "'" : " '";
        for (char c : word)
            line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += "'";
    }
    return line;
}

void set_setting(Env &settings, const std::string &name, const char *value)
{
    settings.erase(std::remove_if(settings.begin(), settings.end(), [&](const auto &s) { return s.first == name; }),
                   settings.end());
    if (value)
        settings.emplace_back(name, value);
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

    // The program's standard error on the desktop, forced to the portal,
    // without a terminal.
    std::string forced_portal_error_on(const PortalDesktop &desktop)
    {
        std::vector<std::string> argv = desktop.program({openprobe});
        std::string program = argv.back();
        argv.back() = "setsid";
        argv.insert(argv.end(), {"-w", "sh", "-c", "exec \"$0\" 2>&1 </dev/null", program});
        int status = -1;
        std::string err = capture({argv, {}, program_env(desktop)}, 30s, &status);
        EXPECT_EQ(status, 1);
        return err;
    }

    // The program on the desktop, on a terminal of script's made here.
    bool terminal_dialog_comes_on(const PortalDesktop &desktop)
    {
        Env env = desktop.env;
        env.emplace_back("TERM", "xterm");
        return dialog_on_a_terminal({"script", "-qfec", shell_words(desktop.program({openprobe})), "/dev/null"}, env);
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
        return dialog_on_a_terminal({"script", "-qfec", openprobe, "/dev/null"}, with_term);
    }

    bool dialog_on_a_terminal(const std::vector<std::string> &argv, const Env &env)
    {
        Probe probe(argv, env);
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
    PortalDesktop without_portal(Desktop::gtk_x11, false);
    EXPECT_EQ(forced_portal_error(without_portal.env), "openprobe: no desktop portal on the session bus\n" + cannot_start);
}

// A desktop whose portal or chooser cannot start has no dialog: the next
// one comes, and the portal forced says why.
TEST_F(PortalChoice, a_portal_that_cannot_start_is_no_dialog)
{
    if (std::string missing = missing_tools(); !missing.empty())
        GTEST_SKIP() << "no session bus can be started here: missing" << missing;
    PortalDesktop broken(Desktop::gtk_x11, false);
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
    PortalDesktop headless;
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

// The portal answers at once, as a cancel, when the chooser its .portal
// files pick for the desktop is not on the bus: no dialog came. With GTK's
// chooser beside it on the bus (as a desktop's own backend serves the
// portal's other parts), the picked chooser's name tells. This portal
// (1.16) reads no portals.conf: one that names GTK changes nothing.
TEST_F(PortalChoice, a_portal_whose_picked_chooser_is_not_on_the_bus_is_no_dialog)
{
    if (std::string missing = missing_tools(); !missing.empty())
        GTEST_SKIP() << "the desktop cannot be started here: missing" << missing;
    struct Case {
        const char *backend; // named in its own .portal file, which sorts before gtk.portal
        bool gtk_beside;
        const char *conf; // the user's portals.conf, or none
        const char *why;
    };
    const char gnome_missing[] =
        "the file chooser it picks for this desktop (org.freedesktop.impl.portal.desktop.gnome, from gnome.portal) "
        "is not on the session bus and cannot be started";
    const Case cases[] = {
        {"absent", false, nullptr, "no file chooser (org.freedesktop.impl.portal.desktop.*) was on the session bus"},
        {"gnome", true, nullptr, gnome_missing},
        {"gnome", true, "[preferred]\ndefault=gtk\n", gnome_missing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.backend) + (c.conf ? " with a portals.conf" : ""));
        PortalDesktop desktop; // GTK's, for GNOME; its portal starts with the first call
        if (!c.gtk_beside)
            fs::remove(desktop.root / "portals" / portal_file(desktop.desktop));
        std::ofstream(desktop.root / "portals" / (std::string(c.backend) + ".portal"))
            << "[portal]\nDBusName=org.freedesktop.impl.portal.desktop." << c.backend
            << "\nInterfaces=org.freedesktop.impl.portal.FileChooser;\nUseIn=gnome\n";
        if (c.conf) {
            fs::create_directories(desktop.root / "config" / "xdg-desktop-portal");
            std::ofstream(desktop.root / "config" / "xdg-desktop-portal" / "portals.conf") << c.conf;
        }
        if (c.gtk_beside)
            desktop.run({"dbus-send", "--print-reply", "--dest=org.freedesktop.impl.portal.desktop.gtk",
                         "/org/freedesktop/portal/desktop", "org.freedesktop.DBus.Peer.Ping"});
        EXPECT_EQ(forced_portal_error(desktop.env),
                  std::string("openprobe: the desktop's portal answered without a dialog: ") + c.why + "\n" +
                      cannot_start);
        EXPECT_TRUE(terminal_dialog_comes(desktop.env));
    }
}

// Portal 1.20 never fails the call: when the chooser its rule picks is not
// there, it answers at once with Response 2, as an Escape. Set-ups M1 to M8,
// each on a desktop of the Debian 13 root, which holds every backend's
// .portal file and LXQt's own lxqt-portals.conf: the portal forced names
// what is missing, and the next dialog comes otherwise.
TEST_F(PortalChoice, todays_portal_whose_picked_chooser_is_missing_is_no_dialog)
{
    struct Case {
        const char *name;
        Desktop from;         // whose backend alone is on the bus
        const char *desktops; // XDG_CURRENT_DESKTOP
        const char *conf;     // the user's portals.conf, or ""
        const char *session;  // XDG_SESSION_TYPE, or none
        const char *picked;   // the chooser, from its .portal file
        bool named_in_conf;
        const char *missing;  // what is missing of it
    };
    const char gnome_file[] = "org.freedesktop.impl.portal.desktop.gnome, from gnome.portal";
    const char kde_file[] = "org.freedesktop.impl.portal.desktop.kde, from kde.portal";
    const char not_there[] = "is not on the session bus and cannot be started";
    const Case cases[] = {
        {"m1_use_in_picks_gnome", Desktop::gtk115_x11, "GNOME", "", "x11", gnome_file, false, not_there},
        {"m2_default_names_gnome", Desktop::gtk115_x11, "sway", "[preferred]\ndefault=gnome\n", "x11", gnome_file, true,
         not_there},
        {"m3_a_missing_name_is_skipped", Desktop::gtk115_x11, "GNOME", "[preferred]\ndefault=absent\n", "x11", gnome_file,
         false, not_there},
        {"m4_the_choosers_own_key", Desktop::gtk115_x11, "GNOME",
         "[preferred]\norg.freedesktop.impl.portal.FileChooser=kde\n", "x11", kde_file, true, not_there},
        {"m5_use_in_picks_kde", Desktop::gtk115_x11, "KDE", "", "x11", kde_file, false, not_there},
        {"m7_gnome_without_a_session_type", Desktop::gnome48_x11, "GNOME", "", nullptr, gnome_file, false,
         "serves no org.freedesktop.impl.portal.FileChooser"},
        {"m8_no_fall_through_to_gtk", Desktop::gtk115_x11, "GNOME", "[preferred]\ndefault=gnome;gtk;\n", "x11", gnome_file,
         true, not_there},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesktopSetup setup = desktop_setup(c.from);
        if (std::string missing = missing_tools(setup); !missing.empty())
            GTEST_SKIP() << "the desktop cannot be started here: missing" << missing;
        setup.portals_conf = c.conf;
        set_setting(setup.settings, "XDG_CURRENT_DESKTOP", c.desktops);
        set_setting(setup.settings, "XDG_SESSION_TYPE", c.session);
        PortalDesktop desktop(setup);
        std::string conf = (desktop.root / "config" / "xdg-desktop-portal" / "portals.conf").string();
        std::string said = "openprobe: the desktop's portal answered without a dialog: the file chooser it picks "
                           "for this desktop (";
        said += c.picked;
        if (c.named_in_conf)
            said += ", named in " + conf;
        said += std::string(") ") + c.missing + "\n" + cannot_start;
        EXPECT_EQ(forced_portal_error_on(desktop), said);
        EXPECT_TRUE(terminal_dialog_comes_on(desktop));
    }
    // M6b: no backend on the bus at all (GTK's, the last resort, is not).
    DesktopSetup only_kde = desktop_setup(Desktop::kde6);
    only_kde.portals_conf = "";
    set_setting(only_kde.settings, "XDG_CURRENT_DESKTOP", "sway");
    PortalDesktop kde_alone(only_kde);
    EXPECT_EQ(forced_portal_error_on(kde_alone),
              "openprobe: the desktop's portal answered without a dialog: no file chooser "
              "(org.freedesktop.impl.portal.desktop.*) was on the session bus\n" + cannot_start);
}

// A portals.conf that picks GTK's chooser under GNOME, where UseIn alone
// would pick GNOME's, which is not there: an Escape stays a cancel.
TEST_F(PortalChoice, todays_portal_escape_in_the_chooser_its_conf_picks_is_a_cancel)
{
    DesktopSetup setup = desktop_setup(Desktop::gtk115_x11);
    if (std::string missing = missing_tools(setup); !missing.empty())
        GTEST_SKIP() << "the desktop cannot be started here: missing" << missing;
    setup.portals_conf = "[preferred]\ndefault=gtk\n";
    PortalDesktop desktop(setup);
    Probe probe(desktop.program({openprobe}), program_env(desktop));
    ASSERT_TRUE(dialog_up(desktop, probe));
    Driver(desktop, probe, desktop.root / "files").perform({Do::escape});
    EXPECT_EQ(probe.status(10s), 0);
    EXPECT_EQ(probe.err(), "");
}

// A portal that owns its name and answers nothing (stopped): the call is
// given up, and its request closed, so that when the portal wakes no dialog
// comes up for a program that has moved on.
TEST_F(PortalChoice, a_portal_that_never_answers_is_no_dialog)
{
    if (std::string missing = missing_tools(); !missing.empty())
        GTEST_SKIP() << "the desktop cannot be started here: missing" << missing;
    PortalDesktop hung;
    hung.run({"dbus-send", "--print-reply", "--dest=org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
              "org.freedesktop.DBus.Peer.Ping"});
    pid_t portal = hung.owner("org.freedesktop.portal.Desktop");
    ASSERT_GT(portal, 0) << "the portal's process";
    kill(portal, SIGSTOP);
    EXPECT_EQ(forced_portal_error(hung.env),
              "openprobe: the desktop's portal did not answer within 10 s\n" + cannot_start);
    kill(portal, SIGCONT);
    auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end && hung.windows("Open").empty())
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(hung.windows("Open").empty()) << "the request's dialog came up late";
}

// Over ssh the portal's dialog opens on the far machine's own screen.
TEST_F(PortalChoice, an_ssh_session_gives_the_next_dialog)
{
    if (std::string missing = missing_tools(); !missing.empty())
        GTEST_SKIP() << "the desktop cannot be started here: missing" << missing;
    PortalDesktop far;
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
    PortalDesktop with_portal;
    Env env = with_portal.env;
    env.emplace_back("OPENPROBE_DIALOG", "terminal");
    EXPECT_TRUE(terminal_dialog_comes(env));
}

bool start(const std::vector<std::string> &command)
{
    openprobe = command[0];
    // The desktop is the test's own, whatever this one has.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        unsetenv(name);
    testing::AddGlobalTestEnvironment(new EndDesktops);
    return command.size() == 1;
}

} // namespace

const ProgramTest this_test = {"portal_dialog_test openprobe", nullptr, register_desktop_cases, start};
