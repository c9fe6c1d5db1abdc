// The desktop's dialog: the time from starting a program to its dialog's
// window shown, cold (the portal and its backend started by the call) and
// warm, for openprobe, for floor_portal (the same one call with the least
// code) and for zenity (a GTK dialog in its own process), on each desktop of
// tests/support/portal_desktop.h: Debian 12's and today's (in the Debian 13
// root, where zenity is not installed). A window is shown when the desktop's
// window manager would see it: mapped on the X display, or new in sway's
// tree. Then what looking for the portal adds to a start on the terminal
// path. Prints its figures, never gates.
// Usage: portal_bench openprobe
#include "stats.h"
#include "support/files.h"
#include "support/portal_desktop.h"
#include "support/process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int default_runs = 5;   // each of cold and warm, for each program; OPENPROBE_BENCH_RUNS sets it
constexpr int check_runs = 30;    // starts that end at once, for the check's cost

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sees new top-level windows, as the desktop's window manager would.
class WindowWatch {
public:
    virtual ~WindowWatch() = default;
    virtual bool up() const = 0;
    // Whether a new window titled title came within the deadline; when it
    // was shown, in shown_at.
    virtual bool next_shown(const std::string &title, std::chrono::milliseconds deadline) = 0;
    Clock::time_point shown_at;
};

// Windows mapped on an X display, with their names.
class MapWatch : public WindowWatch {
public:
    explicit MapWatch(const std::string &display) : x(XOpenDisplay(display.c_str()))
    {
        if (x) {
            XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
            XSync(x, False);
        }
    }
    ~MapWatch() override
    {
        if (x)
            XCloseDisplay(x);
    }
    bool up() const override { return x != nullptr; }

    bool next_shown(const std::string &title, std::chrono::milliseconds deadline) override
    {
        auto end = Clock::now() + deadline;
        while (Clock::now() < end) {
            while (XPending(x)) {
                XEvent event;
                XNextEvent(x, &event);
                auto at = Clock::now();
                if (event.type == MapNotify && !event.xmap.override_redirect && named(event.xmap.window, title))
                    return shown_at = at, true;
            }
            pollfd ready{ConnectionNumber(x), POLLIN, 0};
            poll(&ready, 1, 5);
        }
        return false;
    }

private:
    bool named(::Window window, const std::string &title)
    {
        char *name = nullptr;
        bool same = XFetchName(x, window, &name) && name && title == name;
        if (name)
            XFree(name);
        return same;
    }

    Display *x;
};

// sway's window events, one JSON object a line: "new" comes as a window is
// mapped, its title ("Open") in a "title" event after it.
class SwayWatch : public WindowWatch {
public:
    explicit SwayWatch(const PortalDesktop &desktop)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        int null = open("/dev/null", O_RDWR);
        pid = spawn({desktop.command({"swaymsg", "-r", "-m", "-t", "subscribe", "[\"window\"]"}), {}, desktop.env, null,
                     fds[1], null});
        close(null);
        close(fds[1]);
        events = fds[0];
        // It says nothing once subscribed: give it the time.
        std::this_thread::sleep_for(500ms);
    }
    ~SwayWatch() override
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            wait_exit(pid, 5s);
        }
        if (events >= 0)
            close(events);
    }
    bool up() const override { return pid > 0 && kill(pid, 0) == 0; }

    bool next_shown(const std::string &title, std::chrono::milliseconds deadline) override
    {
        auto end = Clock::now() + deadline;
        bool mapped = false;
        for (auto now = Clock::now(); now < end; now = Clock::now()) {
            std::string event = next_line(std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
            if (event.find("\"change\": \"new\"") != std::string::npos) {
                mapped = true;
                shown_at = Clock::now();
            }
            if (mapped && event.find("\"name\": \"" + title + "\"") != std::string::npos)
                return true;
        }
        return false;
    }

private:
    std::string next_line(std::chrono::milliseconds deadline)
    {
        auto end = Clock::now() + deadline;
        for (size_t newline; (newline = pending.find('\n')) == std::string::npos;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd ready{events, POLLIN, 0};
            if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) != 1)
                return "";
            char chunk[4096];
            ssize_t got = read(events, chunk, sizeof chunk);
            if (got <= 0)
                return "";
            pending.append(chunk, static_cast<size_t>(got));
        }
        size_t newline = pending.find('\n');
        std::string line = pending.substr(0, newline);
        pending.erase(0, newline + 1);
        return line;
    }

    pid_t pid = -1;
    int events = -1;
    std::string pending;
};

std::unique_ptr<WindowWatch> watch_windows(const PortalDesktop &desktop)
{
    if (on_wayland(desktop.desktop))
        return std::make_unique<SwayWatch>(desktop);
    return std::make_unique<MapWatch>(desktop.env.front().second);
}

struct Program {
    const char *name;
    std::vector<std::string> argv;
};

// One start: the program's time to its window, then Escape closes it.
std::optional<double> time_to_window(const Program &program, PortalDesktop &desktop, WindowWatch &watch)
{
    int null = open("/dev/null", O_RDWR);
    Env env = desktop.env;
    env.emplace_back("OPENPROBE_DIALOG", "portal");
    auto start = Clock::now();
    pid_t pid = spawn({desktop.program(program.argv), (desktop.root / "files").string(), env, null, null, null});
    bool shown = watch.next_shown("Open", 20s);
    double ms = std::chrono::duration<double, std::milli>(watch.shown_at - start).count();
    close(null);
    if (shown) {
        std::this_thread::sleep_for(300ms); // drawn and ready for keys
        for (const std::string &window : desktop.windows("Open"))
            if (desktop.focus(window))
                desktop.press("Escape");
    }
    wait_exit(pid, 10s);
    std::this_thread::sleep_for(200ms); // the backend lets the window go
    if (!shown)
        return std::nullopt;
    return ms;
}

// One start of openprobe that ends at once for want of a terminal, in ms.
double start_that_ends(const std::string &openprobe, const Env &env)
{
    static int null = open("/dev/null", O_RDWR);
    auto start = Clock::now();
    capture({{"setsid", "-w", openprobe}, {}, env, -1, -1, null}, 10s);
    return ms_since(start);
}

// What looking for the portal adds: a start that tries it, less one that
// goes to the terminal dialog at once, run in turns so that both see the
// same load; the median of the differences.
double check_cost(const std::string &openprobe, const Env &env)
{
    Env terminal = env;
    terminal.emplace_back("OPENPROBE_DIALOG", "terminal");
    Stats added;
    for (int i = 0; i < check_runs; ++i)
        added.add(start_that_ends(openprobe, env) - start_that_ends(openprobe, terminal));
    return added.median();
}

// A socket that takes connections and never answers, as a hung bus does.
int silent_bus(const fs::path &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    // Room for every start that connects: a full backlog would refuse at once.
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, SOMAXCONN) != 0)
        return -1;
    return fd;
}

std::string figure(const Stats &stats)
{
    if (stats.empty())
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", stats.median(), stats.min(), stats.max());
    return text;
}

const char *verdict(bool ok)
{
    return ok ? "ok" : "MISS";
}

constexpr int program_count = 3;

// Cold and warm, for each program, in turns; and openprobe's time over the
// floor's in the same run, the two started one after the other.
struct Figures {
    Stats cold[program_count], warm[program_count];
    Stats paired_cold, paired_warm;
};

int bench_runs()
{
    const char *set = std::getenv("OPENPROBE_BENCH_RUNS");
    int runs = set ? std::atoi(set) : 0;
    return runs > 0 ? runs : default_runs;
}

// OPENPROBE_BENCH_DESKTOPS, a list of desktops' names ("gtk115_x11,kde6"),
// picks some; without it, every one.
bool chosen(Desktop which)
{
    const char *set = std::getenv("OPENPROBE_BENCH_DESKTOPS");
    if (!set || !*set)
        return true;
    std::string list = "," + std::string(set) + ",";
    return list.find("," + std::string(desktop_name(which)) + ",") != std::string::npos;
}

std::string middle_half(const Stats &stats)
{
    if (stats.empty())
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", stats.median(), stats.at(0.25), stats.at(0.75));
    return text;
}

double ratio(const Stats &a, const Stats &b)
{
    return a.empty() || b.empty() ? 0.0 : a.median() / b.median();
}

// The figures on one desktop, or nothing where it cannot start here.
std::optional<Figures> measure(Desktop which, const std::string &openprobe, const std::string &floor)
{
    if (std::string missing = missing_tools(which); !missing.empty()) {
        std::printf("portal_bench: the desktop %s cannot be started here, missing:%s\n", desktop_name(which),
                    missing.c_str());
        return std::nullopt;
    }
    PortalDesktop desktop(which);
    std::unique_ptr<WindowWatch> watch = watch_windows(desktop);
    if (!watch->up()) {
        std::printf("portal_bench: cannot watch the windows of %s\n", desktop_name(which));
        return std::nullopt;
    }
    const Program programs[program_count] = {
        {"openprobe", {openprobe}},
        {"floor_portal", {floor, (desktop.root / "files").string()}},
        {"zenity --file-selection", {"zenity", "--file-selection", "--title=Open"}}};
    const int shown = desktop.setup.in_root() ? 2 : program_count; // no zenity in the root
    const int runs = bench_runs();
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        std::optional<double> cold[program_count], warm[program_count];
        // openprobe and its floor take turns going first.
        const int order[program_count] = {run % 2, 1 - run % 2, 2};
        for (int p : order) {
            if (p >= shown)
                continue;
            desktop.restart_bus();
            if ((cold[p] = time_to_window(programs[p], desktop, *watch)))
                figures.cold[p].add(*cold[p]);
            if ((warm[p] = time_to_window(programs[p], desktop, *watch)))
                figures.warm[p].add(*warm[p]);
        }
        if (cold[0] && cold[1])
            figures.paired_cold.add(*cold[0] / *cold[1]);
        if (warm[0] && warm[1])
            figures.paired_warm.add(*warm[0] / *warm[1]);
    }
    std::printf("\n%s: ms from the program's start to its window shown, median (min-max) of %d runs;\n"
                "cold: the portal and its backend started by the call; warm: already running.\n\n",
                desktop_name(which), runs);
    std::printf("| program | cold | warm | x floor, cold | x floor, warm |\n|---|---|---|---|---|\n");
    for (int p = 0; p < shown; ++p)
        std::printf("| %s | %s | %s | %.2f | %.2f |\n", programs[p].name, figure(figures.cold[p]).c_str(),
                    figure(figures.warm[p]).c_str(), ratio(figures.cold[p], figures.cold[1]),
                    ratio(figures.warm[p], figures.warm[1]));
    std::printf("\nopenprobe over the floor in the same run, median (middle half) of %d pairs: cold %s, warm %s\n",
                runs, middle_half(figures.paired_cold).c_str(), middle_half(figures.paired_warm).c_str());
    std::fflush(stdout);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: portal_bench openprobe\n");
        return 2;
    }
    std::string openprobe = fs::absolute(argv[1]).string();
    std::string floor = (fs::absolute(argv[0]).parent_path() / "floor_portal").string();
    // The desktops are the bench's own, whatever this one has.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        unsetenv(name);
    std::printf("load average at the start: %s", read_file("/proc/loadavg").c_str());
    std::optional<Figures> figures[std::size(all_desktops)];
    for (Desktop which : all_desktops)
        if (chosen(which))
            figures[static_cast<size_t>(which)] = measure(which, openprobe, floor);
    std::printf("\nload average at the end: %s", read_file("/proc/loadavg").c_str());

    if (std::string missing = missing_tools(); !missing.empty())
        return 0;
    PortalDesktop desktop;
    double without_display = check_cost(openprobe, {});
    PortalDesktop without_portal(Desktop::gtk_x11, false);
    double without_a_portal = check_cost(openprobe, without_portal.env);
    fs::path socket_path = desktop.root / "silent.sock";
    int silent = silent_bus(socket_path);
    double silent_cost = check_cost(openprobe, {{"DISPLAY", desktop.env.front().second},
                                                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket_path.string()}});
    close(silent);
    std::printf("\nWhat looking for the portal adds to a start that ends for want of a terminal, ms (median of %d):\n"
                "| no display | display, a bus without a portal | a bus that never answers |\n|---|---|---|\n"
                "| %.2f | %.2f | %.1f |\n\n",
                check_runs, without_display, without_a_portal, silent_cost);

    std::printf("goals:\n");
    for (Desktop which : all_desktops) {
        const std::optional<Figures> &on = figures[static_cast<size_t>(which)];
        if (!on)
            continue;
        for (bool cold : {false, true}) {
            const Stats &pairs = cold ? on->paired_cold : on->paired_warm;
            double times = pairs.empty() ? 0.0 : pairs.median();
            std::printf("  %s  %s: openprobe at most 1.1x the floor, %s (%.2fx)\n", verdict(times <= 1.1),
                        desktop_name(which), cold ? "cold" : "warm", times);
        }
    }
    std::printf("  %s  no display: the check costs at most 2 ms (%.2f)\n", verdict(without_display <= 2),
                without_display);
    std::printf("  %s  a display without a portal: the check costs at most 2 ms (%.2f)\n",
                verdict(without_a_portal <= 2), without_a_portal);
    std::printf("  %s  a bus that never answers is given up within 250 ms (%.1f)\n", verdict(silent_cost <= 260),
                silent_cost);
    return 0;
}
