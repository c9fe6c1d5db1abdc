// The terminal dialog measured from outside, the real openprobe in a
// pseudo-terminal, against floors that do the same work and nothing else
// (floor_frame, floor_list, floor_refilter) and against reading the folder
// alone (floor_read), in folders of 1,000 to 1,000,000 entries and in one of
// 100,000 symbolic links. Every figure is taken over several runs, floors
// and dialog interleaved, and printed as median (min-max); each ratio pairs
// a run's dialog figure with the same run's floor. Then the goals, and
// resident memory over 500 passes.
// Usage: terminal_bench openprobe [--only entries] [--beside other-openprobe].
// --only measures one folder; --beside times another build's first frame,
// keys, filter switch and Esc mid-read in the same runs, in turn with this
// one. OPENPROBE_BENCH_BIG=1 gives 1,000,000 entries as many runs as 100,000.
#include "floor.h"
#include "floor_runs.h"
#include "stats.h"
#include "folders.h"
#include "frame_text.h"
#include "session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Below 100,000 entries a figure is a few milliseconds, as is the
// machine's noise: more runs steady its median. At 1,000,000 each run
// reads the folder a dozen times: fewer, unless OPENPROBE_BENCH_BIG=1.
const int runs = 5, small_folder_runs = 15, big_folder_runs = 3;
bool big_runs = false;

int runs_for(const TestFolder &folder)
{
    if (folder.count >= 1000000 && !big_runs)
        return big_folder_runs;
    return folder.count < 100000 ? small_folder_runs : runs;
}

const char key_down[] = "\x1bOB", key_up[] = "\x1bOA", key_page_down[] = "\x1b[6~", key_end[] = "\x1bOF",
           key_home[] = "\x1bOH", key_back_tab[] = "\x1b[Z", key_backspace[] = "\x7f";

const char first_type[] = "EXT Files (*.ext)", second_type[] = "Text Files (*.txt)";

// Times the folder itself was opened or read, through inotify.
class FolderWatch {
public:
    explicit FolderWatch(const std::string &folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~FolderWatch() { close(fd_); }

    int reads()
    {
        int count = 0;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
            for (char *at = buffer; at < buffer + n;) {
                auto *event = reinterpret_cast<inotify_event *>(at);
                count += event->len == 0; // the folder's own events, not its entries'
                at += sizeof(inotify_event) + event->len;
            }
        return count;
    }

private:
    int fd_;
};

// ---- one folder, measured ----

struct Figures {
    Stats read_floor, frame_floor, ls; // outside, ms
    Stats first, first_read, first_frame, wide, wide_frame; // first frames, x read floor, x frame floor
    Stats down, page_down, end;
    Stats swap, swap_floor, swap_read; // filter switch: ms, x refilter floor, x read floor
    Stats swap_in_order;               // filter switch once the time between keys has put the folder in order
    Stats enter, enter_list, enter_read, leave;
    Stats esc, ctrl_c, esc_shown; // mid-read; once the frame is up
    Stats peak_mib, bytes_per_entry;
    Stats jump, completion, refresh; // type-to-jump, completion, refresh: where the dialog has them
    Stats keys;                      // every Down, PgDn and End, for the slowest
    Stats missing, missing_ext;      // Enter on a name the folder does not hold, without and with its extension
    int swap_rereads = 0, leave_rereads = 0;
    bool details = false;
    std::vector<std::string> problems;
};

struct Expectations {
    std::vector<std::string> first, second, parent; // the lists for *.ext, *.txt, the parent
};

// One run's own figures, to pair with the same run's floors.
struct Run {
    double first = 0, enter = 0;
    Stats switches;
    long peak_kib = -1, parent_peak_kib = -1;
};

using Shows = std::function<bool(const Screen &)>;

// The screen's rows, for a problem's report.
std::string as_seen(const Screen &screen)
{
    std::string seen = "; the screen showed:";
    for (int r = 0; r < screen.height(); ++r)
        seen += "\n    |" + trimmed(screen.row(r));
    return seen;
}

// A key's time to its frame; a frame never seen is a problem, named.
std::optional<double> timed_key(Session &session, const std::string &key, const Shows &shows, const std::string &step,
                                Figures &figures)
{
    if (shows(session.screen())) {
        figures.problems.push_back(step + ": the screen showed it before the key");
        return std::nullopt;
    }
    Clock::time_point pressed = session.press(key);
    std::optional<Clock::time_point> done = session.wait_frame(shows);
    if (!done) {
        figures.problems.push_back(step + ": no such frame within 10 s" + as_seen(session.screen()));
        return std::nullopt;
    }
    return ms_between(pressed, *done);
}

Shows box_shows(const std::string &text)
{
    return [text](const Screen &screen) { return name_box(screen) == text; };
}

Shows list_shows(const std::string &folder, const std::vector<std::string> &expected, const char *type)
{
    return [=](const Screen &screen) {
        return shows_top(screen, folder, expected) && box(screen, "Files of type:").rfind(type, 0) == 0;
    };
}

// The first frame: the list's top rows and the count it keeps.
Shows first_frame_shows(const TestFolder &folder, const Expectations &expected)
{
    return [shows = list_shows(folder.entries, expected.first, first_type),
            kept = expected.first.size()](const Screen &screen) { return shows(screen) && shows_kept(screen, kept); };
}

void end_session(Session &session)
{
    session.press("\x1b");
    session.wait_exit(5000);
}

// Down from the top, PgDn, then End in the list.
bool navigation_keys(Session &session, const Expectations &expected, Figures &figures)
{
    std::vector<std::string> marked = expected.first; // as Down marks them, from the top
    if (shows_up_row(session.screen()))
        marked.insert(marked.begin(), "../");
    for (size_t k = 0; k < 10; ++k) {
        auto ms = timed_key(session, key_down, box_shows(marked[k]), "Down", figures);
        if (!ms)
            return false;
        figures.down.add(*ms);
        figures.keys.add(*ms);
    }
    for (int k = 0; k < 4; ++k) {
        auto changed = [before = name_box(session.screen())](const Screen &screen) {
            std::string now = name_box(screen);
            return !now.empty() && now != before;
        };
        auto ms = timed_key(session, key_page_down, changed, "PgDn", figures);
        if (!ms)
            return false;
        figures.page_down.add(*ms);
        figures.keys.add(*ms);
    }
    session.press(key_back_tab); // to the list
    session.settle(100);
    const std::string &last = expected.first.back();
    for (int k = 0; k < 3; ++k) {
        auto ms = timed_key(session, key_end, box_shows(last), "End", figures);
        if (!ms)
            return false;
        figures.end.add(*ms);
        figures.keys.add(*ms);
        session.press(key_home);
        session.wait_frame([&](const Screen &screen) { return name_box(screen) != last; });
    }
    return true;
}

// Down to the second type (forth) or Up to the first, timed to the list it shows.
std::optional<double> timed_switch(Session &session, const TestFolder &folder, const Expectations &expected,
                                   bool forth, const std::string &step, Figures &figures)
{
    return timed_key(session, forth ? key_down : key_up,
                     forth ? list_shows(folder.entries, expected.second, second_type)
                           : list_shows(folder.entries, expected.first, first_type),
                     step, figures);
}

// From the list to "Files of type", then Down and Up, three times.
bool filter_switches(Session &session, const TestFolder &folder, const Expectations &expected, Figures &figures,
                     Run &run)
{
    for (int k = 0; k < 2; ++k) {
        session.press("\t");
        session.settle(100);
    }
    FolderWatch watch(folder.entries);
    for (int k = 0; k < 3; ++k) {
        for (bool forth : {true, false}) {
            watch.reads();
            auto ms = timed_switch(session, folder, expected, forth, "filter switch", figures);
            if (!ms)
                return false;
            run.switches.add(*ms);
            figures.swap.add(*ms);
            figures.swap_rereads += watch.reads() > 0;
        }
    }
    return true;
}

// Two switches more, once the time between keys has put the whole folder in
// order (the dialog tells nothing of it: a wait of 4 s for 1,000,000
// entries, as long for fewer in proportion, ample on a quiet machine).
bool switches_in_order(Session &session, const TestFolder &folder, const Expectations &expected, Figures &figures)
{
    session.settle(static_cast<int>(std::max<size_t>(100, folder.count / 250)));
    for (bool forth : {true, false}) {
        auto ms = timed_switch(session, folder, expected, forth, "filter switch in order", figures);
        if (!ms)
            return false;
        figures.swap_in_order.add(*ms);
    }
    return true;
}

// Started in the big folder: the first frame, the keys, the switches, peak
// memory, and a lone Esc to the end of the process.
bool browse(const std::string &openprobe, const TestFolder &folder, const Expectations &expected, Figures &figures,
            Run &run)
{
    Session session({openprobe}, folder.entries, 80, 24);
    std::optional<Clock::time_point> first = session.wait_frame(first_frame_shows(folder, expected));
    if (!first) {
        figures.problems.push_back("first frame: not seen within 10 s" + as_seen(session.screen()));
        return false;
    }
    run.first = ms_between(session.started(), *first);
    if (!navigation_keys(session, expected, figures) || !filter_switches(session, folder, expected, figures, run) ||
        !switches_in_order(session, folder, expected, figures))
        return false;
    run.peak_kib = session.peak_kib();
    Clock::time_point pressed = session.press("\x1b"); // a lone Esc waits out the rest of a key that may come
    std::optional<Clock::time_point> ended = session.wait_exit(10000);
    if (!ended) {
        figures.problems.push_back("Esc: the dialog did not end within 10 s" + as_seen(session.screen()));
        return false;
    }
    figures.esc_shown.add(ms_between(pressed, *ended));
    return true;
}

// Started in the small parent: entering the big folder, not seen before
// in this process, and leaving it with Backspace in the list; the peak
// memory in the parent alone.
bool enter_and_leave(const std::string &openprobe, const TestFolder &folder, const Expectations &expected,
                     Figures &figures, Run &run)
{
    Session session({openprobe}, folder.parent, 80, 24);
    Shows parent_shown = list_shows(folder.parent, expected.parent, first_type);
    if (!session.wait_frame(parent_shown)) {
        figures.problems.push_back("first frame in the parent: not seen within 10 s" + as_seen(session.screen()));
        return false;
    }
    run.parent_peak_kib = session.peak_kib();
    session.press(key_back_tab); // to the list
    session.settle(100);
    for (const char *key : {key_home, key_down}) { // the mark on entries/, below a ".." row if there is one
        session.press(key);
        if (session.wait_frame(box_shows("entries/"), 300))
            break;
    }
    auto in = timed_key(session, "\r", list_shows(folder.entries, expected.first, first_type), "enter", figures);
    if (!in)
        return false;
    run.enter = *in;
    FolderWatch watch(folder.parent);
    auto out = timed_key(session, key_backspace, parent_shown, "leave", figures);
    if (!out)
        return false;
    figures.leave.add(*out);
    figures.leave_rereads += watch.reads() > 0;
    end_session(session);
    return true;
}

// The first frame on a screen of 100 columns, where details are shown.
void wide_first_frame(const std::string &openprobe, const TestFolder &folder, const Expectations &expected,
                      Figures &figures, double frame_floor)
{
    Session session({openprobe}, folder.entries, 100, 24);
    std::optional<Clock::time_point> first = session.wait_frame(first_frame_shows(folder, expected));
    if (!first) {
        figures.problems.push_back("first frame at 100x24: not seen within 10 s" + as_seen(session.screen()));
        return;
    }
    double ms = ms_between(session.started(), *first);
    figures.wide.add(ms);
    figures.wide_frame.add(ms / frame_floor);
    figures.details = shows_details(session.screen());
    end_session(session);
}

// Some text anywhere on the screen (a message's).
Shows text_shows(const std::string &text)
{
    return [text](const Screen &screen) {
        for (int r = 0; r < screen.height(); ++r)
            if (screen.row(r).find(text) != std::string::npos)
                return true;
        return false;
    };
}

// Enter on a name the folder does not hold, typed as "nothing" (the case
// match looks for a name with the filter's extension too) and as
// "nothing.txt": key to the message that says so.
bool missing_names(const std::string &openprobe, const TestFolder &folder, const Expectations &expected,
                   Figures &figures)
{
    Session session({openprobe}, folder.entries, 80, 24);
    if (!session.wait_frame(first_frame_shows(folder, expected))) {
        figures.problems.push_back("first frame before a missing name: not seen within 10 s" + as_seen(session.screen()));
        return false;
    }
    const std::string message = "does not exist";
    for (const auto &[typed, figure] : {std::pair<const char *, Stats *>{"nothing", &figures.missing}, {".txt", &figures.missing_ext}}) {
        std::string box = name_box(session.screen()) + typed;
        session.press(typed);
        session.wait_frame(box_shows(box));
        auto ms = timed_key(session, "\r", text_shows(message), "Enter on " + box, figures);
        if (!ms)
            return false;
        figure->add(*ms);
        session.press("\r"); // dismisses the message
        session.wait_frame([shown = text_shows(message)](const Screen &screen) { return !shown(screen); });
    }
    end_session(session);
    return true;
}

// A key that cancels, pressed while the folder is being read: its time to
// the end of the process.
void cancel(const std::string &openprobe, const TestFolder &folder, const std::string &key, double after_ms,
            Stats &figure, Figures &figures)
{
    Session session({openprobe}, folder.entries, 80, 24);
    std::this_thread::sleep_until(session.started() + std::chrono::microseconds(static_cast<long>(after_ms * 1000)));
    Clock::time_point pressed = session.press(key);
    std::optional<Clock::time_point> ended = session.wait_exit(10000);
    if (!ended)
        figures.problems.push_back("cancel: the dialog did not end within 10 s");
    else
        figure.add(ms_between(pressed, *ended));
}

// A key of a feature the dialog may not have yet: its time to the frame
// that shows it, or nothing if no such frame comes within a second.
std::optional<double> probe_key(Session &session, const std::string &key, const Shows &shows)
{
    Clock::time_point pressed = session.press(key);
    std::optional<Clock::time_point> done = session.wait_frame(shows, 1000);
    return done ? std::optional<double>(ms_between(pressed, *done)) : std::nullopt;
}

std::string folded(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(floor_work::lower(c));
    return text;
}

std::vector<std::string> starting_with(const std::vector<std::string> &list, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &name : list)
        if (folded(name).rfind(folded(prefix), 0) == 0)
            found.push_back(name);
    return found;
}

// Type-to-jump: with the focus in the list, "r" marks the first entry that
// starts with it, case ignored; "r" again the next one.
void type_to_jump(const std::string &openprobe, const TestFolder &folder, const Expectations &expected,
                  Figures &figures)
{
    Session session({openprobe}, folder.entries, 80, 24);
    if (!session.wait_frame(list_shows(folder.entries, expected.first, first_type)))
        return;
    session.press(key_back_tab);
    session.settle(100);
    std::vector<std::string> targets = starting_with(expected.first, "r");
    for (size_t k = 0; k < 2 && k < targets.size(); ++k) {
        std::optional<double> ms = probe_key(session, "r", box_shows(targets[k]));
        if (!ms)
            break;
        figures.jump.add(*ms);
    }
    end_session(session);
}

// Completion in the name box, with the key the help line names: "Repo"
// completes to the longest common prefix of the entries it starts.
void completion(const std::string &openprobe, const TestFolder &folder, const Expectations &expected,
                Figures &figures)
{
    Session session({openprobe}, folder.entries, 80, 24);
    if (!session.wait_frame(list_shows(folder.entries, expected.first, first_type)))
        return;
    const std::string &help = session.screen().row(session.screen().height() - 1);
    std::string key = help.find("^T") != std::string::npos ? "\x14"
                      : help.find("^Space") != std::string::npos ? std::string(1, '\0')
                                                                 : "";
    std::vector<std::string> candidates = starting_with(expected.first, "Repo");
    if (key.empty() || candidates.empty())
        return;
    std::string common = candidates[0];
    for (const std::string &name : candidates)
        common.resize(static_cast<size_t>(std::mismatch(common.begin(), common.end(), name.begin(), name.end()).first - common.begin()));
    session.press("Repo");
    session.wait_frame(box_shows("Repo"));
    if (std::optional<double> ms = probe_key(session, key, box_shows(common)))
        figures.completion.add(*ms);
    end_session(session);
}

// Refresh (Ctrl-R, or F5): a file made just before the key shows in the list.
void refresh(const std::string &openprobe, const TestFolder &folder, const Expectations &expected, Figures &figures,
             const std::string &key)
{
    Session session({openprobe}, folder.entries, 80, 24);
    if (!session.wait_frame(list_shows(folder.entries, expected.first, first_type)))
        return;
    std::vector<std::string> now = expected.first;
    auto first_file = std::find_if(now.begin(), now.end(), [](const std::string &name) { return name.back() != '/'; });
    now.insert(first_file, "0.ext");
    std::string made = folder.entries + "/0.ext";
    close(open(made.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    if (std::optional<double> ms = probe_key(session, key, list_shows(folder.entries, now, first_type)))
        figures.refresh.add(*ms);
    unlink(made.c_str());
    end_session(session);
}

// The entries the list shows at 24 rows, below its ".." row.
const int first_rows = 15;

struct Floors {
    FloorRun read, list, refilter;
    double frame = 0, wide_frame = 0; // floor_frame at 80x24 and 100x24, outside
};

std::optional<Floors> run_floors(const TestFolder &folder, const Expectations &expected, Figures &figures)
{
    auto read = run_floor("floor_read", {folder.entries});
    auto list = run_floor("floor_list", {folder.entries, ".ext", std::to_string(first_rows)});
    auto refilter = run_floor("floor_refilter", {folder.entries, ".ext", ".txt", std::to_string(first_rows)});
    if (!read || !list || !refilter || list->count != expected.first.size() ||
        refilter->count != expected.second.size()) {
        figures.problems.push_back("a floor program failed or kept another count");
        return std::nullopt;
    }
    Shows first = first_frame_shows(folder, expected);
    auto frame = run_frame_floor(folder.entries, ".ext", first_type, 80, first);
    auto wide = run_frame_floor(folder.entries, ".ext", first_type, 100, first);
    if (!frame || !wide) {
        figures.problems.push_back("floor_frame drew no first frame within 10 s");
        return std::nullopt;
    }
    figures.read_floor.add(read->outside_ms);
    figures.frame_floor.add(*frame);
    figures.ls.add(time_ls(folder.entries));
    return Floors{*read, *list, *refilter, *frame, *wide};
}

// A run's figures, and their ratios to the same run's floors.
void add_run(const Run &run, const Floors &floors, const TestFolder &folder, Figures &figures)
{
    figures.first.add(run.first);
    figures.first_frame.add(run.first / floors.frame);
    figures.first_read.add(run.first / floors.read.outside_ms);
    figures.swap_floor.add(run.switches.median() / floors.refilter.work_ms);
    figures.swap_read.add(run.switches.median() / floors.read.work_ms);
    figures.enter.add(run.enter);
    figures.enter_list.add(run.enter / floors.list.work_ms);
    figures.enter_read.add(run.enter / floors.read.work_ms);
    figures.peak_mib.add(static_cast<double>(run.peak_kib) / 1024.0);
    if (folder.count >= 100000) // below, a few pages either way outweigh the names
        figures.bytes_per_entry.add(static_cast<double>(run.peak_kib - run.parent_peak_kib) * 1024.0 / static_cast<double>(folder.count) -
                                    static_cast<double>(folder.name_bytes) / static_cast<double>(folder.count));
}

// Type-to-jump, completion and refresh; after a first run without a
// figure, a feature is not tried again.
void feature_keys(const std::string &openprobe, const TestFolder &folder, const Expectations &expected, int round,
                  Figures &figures)
{
    if (round == 0 || !figures.jump.empty())
        type_to_jump(openprobe, folder, expected, figures);
    if (round == 0 || !figures.completion.empty())
        completion(openprobe, folder, expected, figures);
    if (round == 0 || !figures.refresh.empty())
        refresh(openprobe, folder, expected, figures, round % 2 ? "\x1b[15~" : "\x12");
}

// Another build, timed in the same run on the same folder: its first frame,
// keys, filter switch and Esc mid-read.
void beside_run(const std::string &other, const TestFolder &folder, const Expectations &expected, Figures &figures)
{
    Run run;
    if (!browse(other, folder, expected, figures, run))
        return;
    figures.first.add(run.first);
    cancel(other, folder, "\x1b", run.first / 2, figures.esc, figures);
    missing_names(other, folder, expected, figures);
}

struct Measured {
    Figures figures, beside; // beside: the other build's, if one is given
};

Measured measure(const std::string &openprobe, const std::string &other, const TestFolder &folder,
                 bool with_feature_keys)
{
    Measured measured;
    Figures &figures = measured.figures;
    Expectations expected{expected_list(folder.entries, ".ext"), expected_list(folder.entries, ".txt"),
                          expected_list(folder.parent, ".ext")};
    for (int round = 0; round < runs_for(folder) && figures.problems.empty(); ++round) {
        std::optional<Floors> floors = run_floors(folder, expected, figures);
        if (!other.empty() && round % 2 == 1) // in turn: neither build always runs first
            beside_run(other, folder, expected, measured.beside);
        Run run;
        if (!floors || !browse(openprobe, folder, expected, figures, run) ||
            !enter_and_leave(openprobe, folder, expected, figures, run))
            break;
        if (!other.empty() && round % 2 == 0)
            beside_run(other, folder, expected, measured.beside);
        add_run(run, *floors, folder, figures);
        wide_first_frame(openprobe, folder, expected, figures, floors->wide_frame);
        cancel(openprobe, folder, "\x1b", run.first / 2, figures.esc, figures); // halfway to this run's first frame
        cancel(openprobe, folder, "\x03", run.first / 2, figures.ctrl_c, figures);
        if (!missing_names(openprobe, folder, expected, figures))
            break;
        if (with_feature_keys)
            feature_keys(openprobe, folder, expected, round, figures);
    }
    return measured;
}

// ---- printing ----

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
    return text;
}

std::string cell(const Stats &stats)
{
    if (stats.empty())
        return "-";
    return number(stats.median()) + " (" + number(stats.min()) + "-" + number(stats.max()) + ")";
}

struct Row {
    const TestFolder *folder;
    Figures figures;
    Figures beside;
};

void print_table(const std::vector<Row> &rows)
{
    const char *header[] = {"entries",       "read floor",      "frame floor",     "ls -f",        "first frame",
                            "x frame floor", "x read",          "first 100x24",    "x frame floor", "Down",
                            "PgDn",          "End",             "filter switch",   "x same-work",  "x read",
                            "switch in order",
                            "enter folder",  "x same-work",     "x read",          "leave",        "Esc mid-read",
                            "Ctrl-C mid-read", "Esc to end",    "Enter, missing", "Enter, missing.txt",
                            "peak RSS MiB",    "B/entry"};
    std::string line = "|", rule = "|";
    for (const char *title : header) {
        line += std::string(" ") + title + " |";
        rule += "---|";
    }
    std::printf("%s\n%s\n", line.c_str(), rule.c_str());
    for (const Row &row : rows) {
        const Figures &f = row.figures;
        const Stats *cells[] = {&f.read_floor, &f.frame_floor, &f.ls,        &f.first,      &f.first_frame,
                                &f.first_read, &f.wide,       &f.wide_frame, &f.down,       &f.page_down,
                                &f.end,        &f.swap,       &f.swap_floor, &f.swap_read,  &f.swap_in_order, &f.enter,
                                &f.enter_list, &f.enter_read, &f.leave,      &f.esc,        &f.ctrl_c,
                                &f.esc_shown,  &f.missing,    &f.missing_ext, &f.peak_mib,   &f.bytes_per_entry};
        line = "| " + row.folder->label + " |";
        for (const Stats *stats : cells)
            line += " " + cell(*stats) + " |";
        std::printf("%s\n", line.c_str());
    }
    std::printf("Times in ms, median (min-max) over %d runs (%d below 100,000 entries, %d at 1,000,000):\n"
                "Down (10 a run), PgDn (4), End (3) and the filter switch (6) pooled; the first frame, entering the folder (its first visit in\n"
                "the process) and leaving it once a run. The frame floor (read, keep, order the first screenful, set\n"
                "up the terminal, draw the same rows once) is timed as the first frame is, to the last byte of the same\n"
                "frame, at 80x24 and at 100x24 for its ratio; the read floor from fork to its answer on a pseudo-terminal;\n"
                "ls -f from fork to its end, its output thrown away. The ratios of entering and of the switch are to the\n"
                "floors' own time for the work: floor_list (read, keep, order the first screenful) and floor_refilter\n"
                "(keep the names in memory for the other filter, order its first screenful).\n"
                "Switch in order: two switches more, after a wait in which the dialog puts the whole folder in order.\n"
                "Mid-read: Esc or Ctrl-C pressed halfway to the run's first frame, to the dialog's end; Esc to end:\n"
                "once the frame is up. Enter, missing: Enter on \"nothing\", then on \"nothing.txt\", to the message. B/entry (from 100,000 up): peak resident memory beyond the dialog's in the\n"
                "small parent, per entry, less the names' own bytes.\n",
                runs, small_folder_runs, big_runs ? runs : big_folder_runs);
}

std::string slowest(const Stats &keys)
{
    if (keys.empty())
        return "-";
    size_t over = static_cast<size_t>(std::count_if(keys.values.begin(), keys.values.end(), [](double ms) { return ms > 16; }));
    return number(keys.max()) + " (" + std::to_string(over) + " of " + std::to_string(keys.values.size()) + " over 16)";
}

// This build's keys beside the other's, measured in the same runs.
void print_beside(const std::vector<Row> &rows, const std::string &other)
{
    std::printf("\nBeside %s, in the same runs (median (min-max) ms; this build, then the other):\n", other.c_str());
    std::printf("| entries | build | first frame | Down | PgDn | End | filter switch | switch in order | Esc mid-read | Enter, missing | Enter, missing.txt | slowest key |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row &row : rows)
        for (const auto &[build, f] : {std::pair<const char *, const Figures *>{"this", &row.figures}, {"other", &row.beside}})
            std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", row.folder->label.c_str(), build,
                        cell(f->first).c_str(), cell(f->down).c_str(), cell(f->page_down).c_str(), cell(f->end).c_str(),
                        cell(f->swap).c_str(), cell(f->swap_in_order).c_str(), cell(f->esc).c_str(), cell(f->missing).c_str(), cell(f->missing_ext).c_str(),
                        slowest(f->keys).c_str());
}

void goal(bool measured, bool holds, const std::string &text, const std::string &figure)
{
    std::printf("  [%s] %s: %s\n", !measured ? "n/a " : holds ? "ok  " : "MISS", text.c_str(), figure.c_str());
}

const Row *row_for(const std::vector<Row> &rows, size_t count, bool links)
{
    for (const Row &row : rows)
        if (row.folder->count == count && (row.folder->label.find("links") != std::string::npos) == links)
            return &row;
    return nullptr;
}

const char not_built_big[] = "not measured (--only left it out)";

// A goal on one figure's median in one row (missing: the row was not built).
void figure_goal(const Row *row, const Stats Figures::*stats, double limit, const std::string &text, const char *unit)
{
    if (!row || (row->figures.*stats).empty())
        goal(false, false, text, row ? "no figure" : not_built_big);
    else
        goal(true, (row->figures.*stats).median() <= limit, text, number((row->figures.*stats).median()) + unit);
}

// The goals that hold at every size.
void folder_goals(const Row &row)
{
    const Figures &f = row.figures;
    std::string where = " in " + row.folder->label;
    if (!f.first_frame.empty())
        goal(true, f.first_frame.median() <= 1.2, "first frame at most 1.2x the frame floor" + where,
             number(f.first_frame.median()) + "x");
    if (!f.down.empty() && !f.page_down.empty() && !f.end.empty()) {
        double worst = std::max({f.down.median(), f.page_down.median(), f.end.median()});
        goal(true, worst < 16, "Down, PgDn, End under 16 ms" + where, number(worst) + " ms at worst");
    }
    if (!f.esc_shown.empty())
        goal(true, f.esc_shown.median() < 150, "a lone Esc ends the dialog within 150 ms" + where,
             number(f.esc_shown.median()) + " ms");
    if (!f.swap_in_order.empty())
        goal(true, f.swap_in_order.median() < 16, "filter switch once the folder is in order under 16 ms" + where,
             number(f.swap_in_order.median()) + " ms");
    if (!f.swap.empty())
        goal(true, f.swap_rereads == 0, "filter switch without re-reading the folder" + where,
             std::to_string(f.swap_rereads) + " of " + std::to_string(f.swap.values.size()) + " switches re-read it");
    if (!f.leave.empty())
        goal(true, f.leave_rereads == 0, "leaving without re-reading the unchanged parent" + where,
             std::to_string(f.leave_rereads) + " of " + std::to_string(f.leave.values.size()) + " re-read it");
}

// Details, type-to-jump, completion and refresh at 100,000, where the
// dialog has them.
void feature_goals(const Row *plain)
{
    const std::string details = "details on (100x24): first frame at most 2x the frame floor at 100x24 at 100,000";
    if (plain && plain->figures.details)
        figure_goal(plain, &Figures::wide_frame, 2, details, "x");
    else
        goal(false, false, details, "n/a (not built yet: no row shows more than its name)");
    const std::pair<const char *, Stats Figures::*> keys[] = {
        {"type-to-jump", &Figures::jump}, {"completion", &Figures::completion}, {"refresh", &Figures::refresh}};
    for (const auto &[feature, stats] : keys) {
        std::string text = std::string(feature) + " key to frame under 16 ms at 100,000";
        if (plain && (plain->figures.*stats).empty())
            goal(false, false, text, "n/a (not built yet: the key changed nothing within 1 s)");
        else
            figure_goal(plain, stats, 16, text, " ms");
    }
}

void print_goals(const std::vector<Row> &rows)
{
    std::printf("\nGoals (medians):\n");
    const Row *plain = row_for(rows, 100000, false), *big = row_for(rows, 1000000, false),
              *links = row_for(rows, 100000, true);
    for (const Row &row : rows)
        folder_goals(row);
    if (big && !big->figures.keys.empty())
        goal(true, big->figures.keys.max() <= 16, "no Down, PgDn or End over 16 ms at 1,000,000",
             slowest(big->figures.keys));
    figure_goal(big, &Figures::first_read, 1.15, "first frame at most 1.15x the pure read floor at 1,000,000", "x");
    figure_goal(plain, &Figures::swap, 16, "filter switch under 16 ms at 100,000", " ms");
    figure_goal(big, &Figures::swap, 100, "filter switch under 100 ms at 1,000,000", " ms");
    figure_goal(big, &Figures::bytes_per_entry, 40, "at most 40 bytes per entry beyond the names at 1,000,000", " B");
    figure_goal(big, &Figures::esc, 100, "Esc mid-read ends the dialog within 100 ms at 1,000,000", " ms");
    figure_goal(big, &Figures::ctrl_c, 100, "Ctrl-C mid-read ends the dialog within 100 ms at 1,000,000", " ms");
    figure_goal(big, &Figures::missing, 16, "Enter on a missing name under 16 ms at 1,000,000", " ms");
    figure_goal(big, &Figures::missing_ext, 16, "Enter on a missing name.txt under 16 ms at 1,000,000", " ms");
    if (links && plain && !links->figures.first.empty() && !plain->figures.first.empty())
        goal(true, links->figures.first.median() <= plain->figures.first.median() * 1.2,
             "100,000 links: aim, first frame near the plain folder's (1.2x)",
             number(links->figures.first.median()) + " ms against " + number(plain->figures.first.median()) + " ms");
    feature_goals(plain);
    for (const Row &row : rows)
        for (const std::string &problem : row.figures.problems)
            std::printf("  problem in %s: %s\n", row.folder->label.c_str(), problem.c_str());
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
    Shows shows_new_pass = [shows = list_shows(folder, expected_list(folder, ".ext"), first_type)](const Screen &screen) {
        return shows(screen) && name_box(screen).empty();
    };
    long after_10 = 0, after_500 = 0;
    {
        Session session({openprobe}, folder, 80, 24);
        for (int pass = 1; pass <= 500; ++pass) {
            if (!session.wait_frame(shows_new_pass)) {
                std::printf("pass %d drew no frame\n", pass);
                break;
            }
            if (pass == 10)
                after_10 = resident_kib(session.pid());
            if (pass == 500)
                after_500 = resident_kib(session.pid());
            if (pass == 500)
                break;
            size_t from = session.output().size();
            session.press("notes.txt\r");
            if (!session.wait_text("notes.txt, ", from))
                break;
            session.press("\r");
        }
        end_session(session);
    }
    std::filesystem::remove_all(folder);
    std::printf("\nresident memory: %ld KiB after 10 passes, %ld KiB after 500: %+ld KiB (goal: at most 64)\n",
                after_10, after_500, after_500 - after_10);
}

} // namespace

int main(int argc, char **argv)
{
    std::string openprobe, other;
    size_t only = 0;
    for (int a = 1; a < argc; ++a) {
        std::string argument = argv[a];
        if (argument == "--only" && a + 1 < argc)
            only = std::stoul(argv[++a]);
        else if (argument == "--beside" && a + 1 < argc)
            other = std::filesystem::absolute(argv[++a]); // it starts in other folders
        else if (openprobe.empty() && argument[0] != '-')
            openprobe = std::filesystem::absolute(argument);
        else
            openprobe.clear(), a = argc;
    }
    if (openprobe.empty()) {
        std::fprintf(stderr, "usage: terminal_bench openprobe [--only entries] [--beside other-openprobe]\n");
        return 2;
    }
    const char *big = std::getenv("OPENPROBE_BENCH_BIG");
    big_runs = big && std::strcmp(big, "1") == 0;
    std::vector<size_t> sizes;
    for (size_t count : {size_t{1000}, size_t{10000}, size_t{100000}, size_t{1000000}})
        if (only == 0 || only == count)
            sizes.push_back(count);

    std::vector<TestFolder> folders;
    folders.reserve(sizes.size() + 1);
    for (size_t count : sizes)
        folders.push_back(plain_folder(count));
    if (only == 0)
        folders.push_back(link_folder(folders[2]));

    std::vector<Row> rows;
    for (const TestFolder &folder : folders) {
        std::fprintf(stderr, "measuring %s...\n", folder.label.c_str());
        Measured measured = measure(openprobe, other, folder, folder.count == 100000 && folder.label.find("links") == std::string::npos);
        rows.push_back({&folder, std::move(measured.figures), std::move(measured.beside)});
    }
    print_table(rows);
    if (!other.empty())
        print_beside(rows, other);
    print_goals(rows);
    if (only == 0)
        memory_over_passes(openprobe);
    return 0;
}
