// The desktop's dialog: the time from starting a program to its dialog's
// window mapped on the display, cold (the portal and its backend started by
// the call) and warm, for openprobe, for floor_portal (the same one call with
// the least code) and for zenity (a GTK dialog in its own process); then what
// looking for the portal adds to a start on the terminal path. On a private
// desktop (tests/support/portal_desktop.h). Prints its figures, never gates.
// Usage: portal_bench openprobe
#include "stats.h"
#include "support/portal_desktop.h"
#include "support/process.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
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

constexpr int runs = 5;           // each of cold and warm, for each program
constexpr int check_runs = 30;    // starts that end at once, for the check's cost

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sees top-level windows mapped on the display, as a window manager would.
class MapWatch {
public:
    explicit MapWatch(const std::string &display) : x(XOpenDisplay(display.c_str()))
    {
        if (x) {
            XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
            XSync(x, False);
        }
    }
    ~MapWatch()
    {
        if (x)
            XCloseDisplay(x);
    }
    bool up() const { return x != nullptr; }

    // The next window mapped within the deadline, or 0.
    Window next_mapped(std::chrono::milliseconds deadline)
    {
        auto end = Clock::now() + deadline;
        while (Clock::now() < end) {
            while (XPending(x)) {
                XEvent event;
                XNextEvent(x, &event);
                if (event.type == MapNotify && !event.xmap.override_redirect)
                    return event.xmap.window;
            }
            pollfd ready{ConnectionNumber(x), POLLIN, 0};
            poll(&ready, 1, 5);
        }
        return 0;
    }

private:
    Display *x;
};

struct Program {
    const char *name;
    std::vector<std::string> argv;
};

// One start: the program's time to its window, then Escape closes it.
std::optional<double> time_to_window(const Program &program, PortalDesktop &desktop, MapWatch &watch)
{
    int null = open("/dev/null", O_RDWR);
    Env env = desktop.env;
    env.emplace_back("OPENPROBE_DIALOG", "portal");
    auto start = Clock::now();
    pid_t pid = spawn({program.argv, (desktop.root / "files").string(), env, null, null, null});
    Window window = watch.next_mapped(20s);
    double ms = ms_since(start);
    close(null);
    if (window) {
        std::this_thread::sleep_for(300ms); // drawn and ready for keys
        std::string id = std::to_string(window);
        capture({{"xdotool", "windowfocus", "--sync", id}, {}, desktop.env}, 10s);
        capture({{"xdotool", "key", "Escape"}, {}, desktop.env}, 10s);
    }
    wait_exit(pid, 10s);
    std::this_thread::sleep_for(200ms); // the backend lets the window go
    if (!window)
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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: portal_bench openprobe\n");
        return 2;
    }
    if (std::string missing = missing_tools(); !missing.empty()) {
        std::printf("portal_bench: the desktop cannot be started here, missing:%s\n", missing.c_str());
        return 0;
    }
    std::string openprobe = fs::absolute(argv[1]).string();
    std::string floor = (fs::absolute(argv[0]).parent_path() / "floor_portal").string();
    PortalDesktop desktop;
    MapWatch watch(desktop.env.front().second);
    if (!watch.up()) {
        std::printf("portal_bench: cannot watch the display\n");
        return 1;
    }
    const Program programs[] = {{"openprobe", {openprobe}},
                                {"floor_portal", {floor, (desktop.root / "files").string()}},
                                {"zenity --file-selection", {"zenity", "--file-selection"}}};
    Stats cold[3], warm[3];
    for (int run = 0; run < runs; ++run) {
        for (int p = 0; p < 3; ++p) {
            desktop.restart_bus();
            if (auto ms = time_to_window(programs[p], desktop, watch))
                cold[p].add(*ms);
            if (auto ms = time_to_window(programs[p], desktop, watch))
                warm[p].add(*ms);
        }
    }

    std::printf("\nThe desktop's dialog: ms from the program's start to its window mapped, median (min-max) of %d\n"
                "runs; cold: the portal and its backend started by the call; warm: already running.\n\n",
                runs);
    std::printf("| program | cold | warm | x floor, cold | x floor, warm |\n|---|---|---|---|---|\n");
    auto ratio = [](const Stats &a, const Stats &b) { return a.empty() || b.empty() ? 0.0 : a.median() / b.median(); };
    for (int p = 0; p < 3; ++p)
        std::printf("| %s | %s | %s | %.2f | %.2f |\n", programs[p].name, figure(cold[p]).c_str(),
                    figure(warm[p]).c_str(), ratio(cold[p], cold[1]), ratio(warm[p], warm[1]));

    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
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
    std::printf("  %s  openprobe at most 1.1x the floor, warm (%.2fx)\n", verdict(ratio(warm[0], warm[1]) <= 1.1),
                ratio(warm[0], warm[1]));
    std::printf("  %s  openprobe at most 1.1x the floor, cold (%.2fx)\n", verdict(ratio(cold[0], cold[1]) <= 1.1),
                ratio(cold[0], cold[1]));
    std::printf("  %s  no display: the check costs at most 2 ms (%.2f)\n", verdict(without_display <= 2),
                without_display);
    std::printf("  %s  a display without a portal: the check costs at most 2 ms (%.2f)\n",
                verdict(without_a_portal <= 2), without_a_portal);
    std::printf("  %s  a bus that never answers is given up within 250 ms (%.1f)\n", verdict(silent_cost <= 260),
                silent_cost);
    return 0;
}
