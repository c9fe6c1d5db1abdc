/*
 * Builds a disposable desktop for the portal tests. A table maps each Desktop to its chooser,
 * backend bus name, portal file, window class and environment; desktop_setup turns one row into a
 * DesktopSetup, and missing_tools checks its commands and files. PortalDesktop makes a scratch
 * folder with the XDG folders, a private session bus config and copies of the service and portal
 * files. It then starts Xvfb or headless sway, and after that the bus, either directly or in its
 * own namespaces chrooted into a separate root. Later helpers go through run(), using xdotool on X
 * and swaymsg, jq, wtype and a pointer process on Wayland.
 */
#include "portal_desktop.h"

#include "files.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// desktop_setup lists this name as a service whose file is copied, so the private bus can activate
// the portal.
const char *const portal_name = "org.freedesktop.portal.Desktop";

// One row a desktop. Debian 12's pick their backend by the one .portal file
// their portal folder holds: portal 1.16 takes the first, in name order,
// whose UseIn= names XDG_CURRENT_DESKTOP. Today's, in the Debian 13 root,
// name it in portals.conf as their desktops do.
struct DesktopRow {
    const char *name;
    Chooser chooser;
    // This chooses headless sway over Xvfb, and with it wtype and the pointer process over
    // xdotool.
    bool wayland;
    bool today;              // in the Debian 13 root
    const char *backend;     // the chooser's bus name
    const char *portal;      // its .portal file's name, without .portal
    const char *app_id;      // its windows' X class, or sway's app_id
    Env settings;            // the bus hands its own to the services it starts: all are set before it
};

// These bus names are also the names of the .service files that are looked up and copied.
const char *const gtk_backend = "org.freedesktop.impl.portal.desktop.gtk";
const char *const kde_backend = "org.freedesktop.impl.portal.desktop.kde";
const char *const gnome_backend = "org.freedesktop.impl.portal.desktop.gnome";
const char *const lxqt_backend = "org.freedesktop.impl.portal.desktop.lxqt";

const DesktopRow &row(Desktop desktop)
{
    static const DesktopRow rows[] = {
        {"gtk_x11", Chooser::gtk, false, false, gtk_backend, "gtk", "xdg-desktop-portal-gtk",
         {{"GDK_BACKEND", "x11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}},
        {"gtk_wayland", Chooser::gtk, true, false, gtk_backend, "gtk", "xdg-desktop-portal-gtk",
         {{"GDK_BACKEND", "wayland"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}},
        {"kde", Chooser::kde, false, false, kde_backend, "kde", "xdg-desktop-portal-kde",
         {{"QT_QPA_PLATFORM", "xcb"}, {"XDG_CURRENT_DESKTOP", "KDE"}}},
        {"gnome_x11", Chooser::gnome, false, false, gnome_backend, "gnome", "xdg-desktop-portal-gnome",
         {{"GDK_BACKEND", "x11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}},
        {"gnome_wayland", Chooser::gnome, true, false, gnome_backend, "gnome", "xdg-desktop-portal-gnome",
         {{"GDK_BACKEND", "wayland"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}},
        {"gtk115_x11", Chooser::gtk, false, true, gtk_backend, "gtk", "xdg-desktop-portal-gtk",
         {{"GDK_BACKEND", "x11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}, {"XDG_SESSION_TYPE", "x11"}}},
        {"gtk115_wayland", Chooser::gtk, true, true, gtk_backend, "gtk", "xdg-desktop-portal-gtk",
         {{"GDK_BACKEND", "wayland"}, {"XDG_CURRENT_DESKTOP", "GNOME"}, {"XDG_SESSION_TYPE", "wayland"}}},
        {"kde6", Chooser::kde, false, true, kde_backend, "kde", "xdg-desktop-portal-kde",
         {{"QT_QPA_PLATFORM", "xcb"}, {"XDG_CURRENT_DESKTOP", "KDE"}, {"XDG_SESSION_TYPE", "x11"}}},
        {"lxqt", Chooser::lxqt, false, true, lxqt_backend, "lxqt", "xdg-desktop-portal-lxqt",
         {{"QT_QPA_PLATFORM", "xcb"}, {"XDG_CURRENT_DESKTOP", "LXQt"}, {"XDG_SESSION_TYPE", "x11"}}},
        // GNOME 48's chooser needs XDG_SESSION_TYPE, and Nautilus, which draws it.
        {"gnome48_x11", Chooser::gnome, false, true, gnome_backend, "gnome", "xdg-desktop-portal-gnome",
         {{"GDK_BACKEND", "x11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}, {"XDG_SESSION_TYPE", "x11"}}},
        {"gnome48_wayland", Chooser::gnome, true, true, gnome_backend, "gnome", "xdg-desktop-portal-gnome",
         {{"GDK_BACKEND", "wayland"}, {"XDG_CURRENT_DESKTOP", "GNOME"}, {"XDG_SESSION_TYPE", "wayland"}}},
    };
    // The rows are indexed by the enumerator's value, so their order must follow Desktop's
    // enumerators one for one.
    return rows[static_cast<size_t>(desktop)];
}

// These paths are relative on purpose: joined to an absolute left side with operator/, an absolute
// right side would replace the system root instead of going below it.
const fs::path services_below = "usr/share/dbus-1/services";
const fs::path portals_below = "usr/share/xdg-desktop-portal/portals";

// Marks a root that scripts/build-root finished.
const char *const root_stamp = ".openprobe-packages";

std::vector<const char *> tools(const DesktopSetup &setup)
{
    std::vector<const char *> needed = {"Xvfb", "xdotool", "dbus-daemon"};
    // On Wayland the X tools are replaced outright, not added to, and dbus-daemon is kept.
    if (on_wayland(setup.desktop))
        needed = {"sway", "swaymsg", "wtype", "jq", "setpriv", "dbus-daemon"};
    if (setup.in_root())
        needed.insert(needed.end(), {"unshare", "nsenter", "chroot"});
    return needed;
}

// sway refuses to run as root, and as root GNOME 48's Nautilus sleeps 7 s
// before it starts: on Wayland, and in a root, the desktop is this user's.
const char *const desktop_user = "nobody";

void hand_to(const fs::path &path, const char *user)
{
    const passwd *entry = getpwnam(user);
    // getpwnam gives null for an unknown user, and chown needs the privilege to give files away;
    // both cases throw.
    if (!entry || chown(path.c_str(), entry->pw_uid, entry->pw_gid) != 0)
        throw StepFailed("cannot give " + path.string() + " to " + user);
}

// The first socket in folder whose name starts with prefix, or "".
std::string find_socket(const fs::path &folder, const std::string &prefix)
{
    std::error_code error;
    // With the error_code overloads, a folder that does not exist yet yields no entries instead of
    // throwing, which suits polling until sway creates its sockets. rfind(prefix, 0) == 0 tests
    // whether the name starts with prefix.
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error))
        if (entry.is_socket(error) && entry.path().filename().string().rfind(prefix, 0) == 0)
            return entry.path().filename().string();
    return "";
}

// What xdotool's "ctrl+l" is to wtype: each modifier held around the key.
std::vector<std::string> wtype_chord(const std::string &chord)
{
    std::vector<std::string> parts;
    std::istringstream split(chord);
    for (std::string part; std::getline(split, part, '+');)
        parts.push_back(part);
    std::vector<std::string> args;
    // Example: "ctrl+shift+l" becomes -M ctrl -M shift -k l -m shift -m ctrl, so the modifiers are
    // released in reverse order; "Return" alone becomes -k Return.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        args.insert(args.end(), {"-M", parts[i]});
    args.insert(args.end(), {"-k", parts.back()});
    for (size_t i = parts.size() - 1; i-- > 0;)
        args.insert(args.end(), {"-m", parts[i]});
    return args;
}

// A title as a regular expression that matches it alone.
std::string exactly(const std::string &title)
{
    std::string pattern = "^";
    for (char c : title) {
        // Each regular-expression metacharacter is escaped, so "a.b" becomes "^a\.b$" and matches
        // that name only, not "axb" or "a.bc".
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

struct SwayWindow {
    std::string id, app_id, name;
    int x = 0, y = 0; // the content's top left on the screen
    WindowSize size;
};

// sway's visible windows, from its tree.
std::vector<SwayWindow> sway_windows(const PortalDesktop &desktop)
{
    // The jq program keeps visible tiled or floating containers that have a name or app_id. It
    // prints, on one line, the id, the screen x and y (the container's rect plus its window_rect
    // offset), the width, the height, the app_id ("-" when null) and last the name.
    const char *const each_window =
        ".. | objects | select((.type == \"con\" or .type == \"floating_con\") and .visible == true"
        " and (.name != null or .app_id != null))"
        " | \"\\(.id) \\(.rect.x + .window_rect.x) \\(.rect.y + .window_rect.y) \\(.window_rect.width)"
        " \\(.window_rect.height) \\(.app_id // \"-\") \\(.name // \"\")\"";
    // The jq program is passed as $0 so its quotes need no further escaping inside the sh script.
    std::istringstream lines(desktop.run({"sh", "-c", "swaymsg -r -t get_tree | jq -r \"$0\"", each_window}));
    std::vector<SwayWindow> found;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        SwayWindow window;
        fields >> window.id >> window.x >> window.y >> window.size.width >> window.size.height >> window.app_id;
        // The name is read last with getline because it may contain spaces; the "-" for a missing
        // app_id keeps the earlier fields in place.
        std::getline(fields >> std::ws, window.name);
        found.push_back(window);
    }
    return found;
}

} // namespace

// tests/support/wayland_pointer, run as the desktop's user, one click a line.
WaylandPointer::WaylandPointer(const PortalDesktop &desktop, const std::string &program, int width, int height)
{
    int to[2], from[2];
    if (pipe(to) != 0 || pipe(from) != 0)
        throw StepFailed("pipe");
    int null = open("/dev/null", O_WRONLY);
    // The helper runs through desktop.command, so on Wayland it runs as the desktop's user with a
    // copy of the program it can reach.
    pid = spawn({desktop.command({program, std::to_string(width), std::to_string(height)}), {}, desktop.env, to[0],
                 from[1], null});
    close(null);
    close(to[0]);
    close(from[1]);
    input = to[1];
    output = from[0];
    // The parent's ends are marked close-on-exec only after the spawn, so later spawned programs
    // do not inherit them.
    fcntl(input, F_SETFD, FD_CLOEXEC);
    fcntl(output, F_SETFD, FD_CLOEXEC);
    // A constructor that throws gets no destructor call, so the pipes are closed and the child
    // reaped here before throwing.
    if (read_line(output, 10s) != "ready") {
        close(input);
        close(output);
        wait_exit(pid, 0ms);
        throw StepFailed("the Wayland pointer did not start");
    }
}

WaylandPointer::~WaylandPointer()
{
    close(input);
    close(output);
    wait_exit(pid, 5s);
}

bool WaylandPointer::click(int x, int y)
{
    std::string line = std::to_string(x) + " " + std::to_string(y) + "\n";
    // Each click is one "x y" line that must be answered with "ok" within 10 s; a short write, a
    // timeout or any other reply gives false.
    return write(input, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && read_line(output, 10s) == "ok";
}

const char *desktop_name(Desktop desktop)
{
    return row(desktop).name;
}

Chooser chooser(Desktop desktop)
{
    return row(desktop).chooser;
}

bool on_wayland(Desktop desktop)
{
    return row(desktop).wayland;
}

const char *backend_bus_name(Desktop desktop)
{
    return row(desktop).backend;
}

const char *portal_file(Desktop desktop)
{
    // The strings are kept in a static array, one per desktop, so the returned c_str stays valid
    // for the rest of the program. Each is built on first use, for example "gtk" becomes
    // "gtk.portal".
    static std::string files[std::size(all_desktops)];
    std::string &file = files[static_cast<size_t>(desktop)];
    if (file.empty())
        file = row(desktop).portal + std::string(".portal");
    return file.c_str();
}

fs::path debian13_root()
{
#ifdef OPENPROBE_TEST_ROOT
    // A root chosen when the tests were built takes precedence over the default path.
    return OPENPROBE_TEST_ROOT;
#else
    return "/var/cache/openprobe/trixie-root";
#endif
}

DesktopSetup desktop_setup(Desktop desktop)
{
    const DesktopRow &r = row(desktop);
    // Rows marked as today's run against the separate root; the others use this machine's own
    // system at "/". The services always start with the portal and its backend.
    DesktopSetup setup{desktop, r.today ? debian13_root() : fs::path("/"), {portal_name, r.backend}, {}, {}, {}};
    if (desktop == Desktop::gnome48_x11 || desktop == Desktop::gnome48_wayland)
        setup.services.push_back("org.gnome.Nautilus");
    if (r.today)
        setup.portals_conf = "[preferred]\ndefault=" + std::string(r.portal) + "\n";
    else
        setup.portal_files = {portal_file(desktop)};
    setup.settings = {{"NO_AT_BRIDGE", "1"}, {"GTK_A11Y", "none"}, {"GSETTINGS_BACKEND", "memory"}};
    // The common settings come first and the row's follow them in the list.
    setup.settings.insert(setup.settings.end(), r.settings.begin(), r.settings.end());
    return setup;
}

std::string missing_tools(Desktop desktop)
{
    return missing_tools(desktop_setup(desktop));
}

std::string missing_tools(const DesktopSetup &setup)
{
    std::string missing = missing_commands(tools(setup));
    if (setup.in_root() && !fs::exists(setup.system / root_stamp))
        return missing + " the root " + setup.system.string() + " (scripts/build-root makes it)";
    for (const std::string &service : setup.services)
        if (!fs::exists(setup.system / services_below / (service + ".service")))
            missing += " " + service + ".service";
    for (const std::string &file : setup.portal_files)
        if (!fs::exists(setup.system / portals_below / file))
            missing += " " + file;
    return missing;
}

PortalDesktop::PortalDesktop(Desktop which, bool with_portal)
    : PortalDesktop([&] {
          DesktopSetup how = desktop_setup(which);
          // Without services the bus config's service folder stays empty, so the bus can activate
          // nothing.
          if (!with_portal)
              how.services.clear();
          return how;
      }())
{
}

PortalDesktop::PortalDesktop(DesktopSetup how) : setup(std::move(how)), desktop(setup.desktop)
{
    root = make_temp_folder("portal_desktop");
    // The desktop's user reads the caller's files below it.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::pair<const char *, const char *> folders[] = {{"HOME", "home"},
                                                             {"XDG_RUNTIME_DIR", "runtime"},
                                                             {"XDG_CONFIG_HOME", "config"},
                                                             {"XDG_DATA_HOME", "data"},
                                                             {"XDG_CACHE_HOME", "cache"}};
    for (const auto &[name, folder] : folders) {
        fs::create_directories(root / folder);
        // On Wayland and in a root the programs run as nobody, so these folders must be nobody's
        // to write.
        if (on_wayland(desktop) || setup.in_root())
            hand_to(root / folder, desktop_user);
        env.emplace_back(name, (root / folder).string());
    }
    // This narrows the runtime folder to its owner only; the XDG base directory specification asks
    // for 0700 on XDG_RUNTIME_DIR.
    fs::permissions(root / "runtime", fs::perms::owner_all);
    for (const char *folder : {"services", "portals", "files"})
        fs::create_directories(root / folder);
    for (const std::string &service : setup.services)
        fs::copy_file(setup.system / services_below / (service + ".service"), root / "services" / (service + ".service"));
    // Only this desktop's backend may serve it, whatever else is installed.
    for (const std::string &file : setup.portal_files)
        fs::copy_file(setup.system / portals_below / file, root / "portals" / file);
    if (!setup.portal_files.empty())
        env.emplace_back("XDG_DESKTOP_PORTAL_DIR", (root / "portals").string());
    if (!setup.portals_conf.empty()) {
        fs::create_directories(root / "config" / "xdg-desktop-portal");
        std::ofstream(root / "config" / "xdg-desktop-portal" / "portals.conf") << setup.portals_conf;
    }
    for (const auto &setting : setup.settings)
        env.push_back(setting);
    // In a root the bus is another user's, and the tests' tools reach it as root.
    std::string listen = setup.in_root() ? "unix:path=" + (root / "runtime" / "bus").string()
                                        : "unix:dir=" + (root / "runtime").string();
    // The only service folder is the scratch one, so the bus activates only the copied services.
    // The policy lets any user connect, own names and send, including the root's user and this
    // one.
    std::ofstream(root / "bus.conf") << "<busconfig><type>session</type><listen>" << listen
                                     << "</listen><auth>EXTERNAL</auth><servicedir>" << (root / "services").string()
                                     << "</servicedir><policy context=\"default\"><allow user=\"*\"/>"
                                        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                        "<allow own=\"*\"/></policy></busconfig>\n";
    try {
        // The display comes first: its variables must already be in env when the bus starts,
        // because the bus passes its environment to the services it activates.
        if (on_wayland(desktop))
            start_sway();
        else
            start_x11();
        start_bus();
    } catch (const StepFailed &) {
        // A constructor that throws gets no destructor call, so whatever had started is torn down
        // here.
        stop();
        throw;
    }
}

PortalDesktop::~PortalDesktop()
{
    stop();
}

void PortalDesktop::stop()
{
    // Teardown runs in reverse order: the pointer and the bus's services are display clients, so
    // they go before the keyboard, sway and the X server. The folder goes last.
    pointer.reset();
    stop_bus();
    if (keyboard_pid > 0) {
        kill(keyboard_pid, SIGKILL);
        wait_exit(keyboard_pid, 10s);
        keyboard_pid = -1;
    }
    if (sway_pid > 0) {
        kill(sway_pid, SIGTERM);
        wait_exit(sway_pid, 10s);
        sway_pid = -1;
    }
    x_server.reset();
    fs::remove_all(root);
}

void PortalDesktop::start_x11()
{
    x_server = std::make_unique<XServer>(std::to_string(screen_width) + "x" + std::to_string(screen_height) + "x24");
    if (x_server->display().empty())
        throw StepFailed("Xvfb did not start");
    // DISPLAY is put at the front of env, ahead of the folders already there.
    env.insert(env.begin(), {"DISPLAY", x_server->display()});
}

// Headless, with no X server; up once its Wayland and IPC sockets are.
void PortalDesktop::start_sway()
{
    std::ofstream(root / "sway.conf") << "xwayland disable\noutput HEADLESS-1 resolution " << screen_width << "x"
                                      << screen_height << "\n";
    // The WLR_ variables go to sway alone, so they are set on a copy and not on env.
    Env sway_env = env;
    sway_env.insert(sway_env.end(), {{"WLR_BACKENDS", "headless"}, {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                     {"WLR_RENDERER", "pixman"}});
    int log = open((root / "sway.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDONLY);
    sway_pid = spawn({command({"sway", "-c", (root / "sway.conf").string()}), {}, sway_env, null, log, log});
    close(log);
    close(null);
    std::string display, ipc;
    try {
        // The step text is empty because the catch below replaces it with sway's log.
        poll_until(
            [&] {
                display = find_socket(root / "runtime", "wayland-");
                ipc = find_socket(root / "runtime", "sway-ipc.");
                return !display.empty() && !ipc.empty();
            },
            20s, "");
    } catch (const StepFailed &) {
        throw StepFailed("sway did not start: " + read_file(root / "sway.log"));
    }
    // SWAYSOCK needs the full path, whereas WAYLAND_DISPLAY is a name inside XDG_RUNTIME_DIR.
    env.insert(env.begin(), {{"WAYLAND_DISPLAY", display}, {"SWAYSOCK", (root / "runtime" / ipc).string()}});
    // The keyboard and the pointer are both Wayland clients, so they can start only once the
    // variables above are in env.
    keep_a_keyboard();
#ifdef WAYLAND_POINTER
    pointer = std::make_unique<WaylandPointer>(*this, WAYLAND_POINTER, screen_width, screen_height);
#endif
}

// Each wtype call is a virtual keyboard of its own. Were it the seat's only
// one, the seat would gain a keyboard with each call and lose it after:
// every client then binds a new keyboard first, and keys sent before a busy
// client has bound it are lost. With this one kept, a call's keymap and keys
// come on the keyboard the client already has, in order.
void PortalDesktop::keep_a_keyboard()
{
    int null = open("/dev/null", O_RDWR);
    std::vector<std::string> keys = {"wtype"};
    // Twenty-four sleeps of 3600000 ms keep wtype connected for 24 × 3600000 = 86400000 ms, one
    // day, without sending a key.
    for (int hour = 0; hour < 24; ++hour)
        keys.insert(keys.end(), {"-s", "3600000"});
    keyboard_pid = spawn({command(keys), {}, env, null, null, null});
    close(null);
    try {
        poll_until([&] { return run({"swaymsg", "-r", "-t", "get_inputs"}).find("\"keyboard\"") != std::string::npos; },
                   10s, "");
    } catch (const StepFailed &) {
        throw StepFailed("sway has no keyboard: the virtual one kept for the desktop did not come");
    }
}

std::vector<std::string> PortalDesktop::command(std::vector<std::string> argv) const
{
    // On X, programs run as this user, unchanged.
    if (!on_wayland(desktop))
        return argv;
    // Only a path is copied; a bare name is looked up on PATH by setpriv.
    if (argv[0].find('/') != std::string::npos)
        argv[0] = reachable(argv[0]);
    std::vector<std::string> as_user = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    as_user.insert(as_user.end(), argv.begin(), argv.end());
    return as_user;
}

// The build tree may lie below a folder closed to others (a home, a
// mktemp -d folder), so the desktop's user runs a copy of a built program,
// laid out as built: bin/NAME, and lib/openprobe/ beside bin/ where the
// program has its module there.
std::string PortalDesktop::reachable(const std::string &program) const
{
    // Example: build/bin/tool is copied to <root>/programs/bin/tool, and build/lib/openprobe, if
    // present, to <root>/programs/lib/openprobe. Later calls reuse the copy, so a program rebuilt
    // during a test is not picked up.
    fs::path built = fs::absolute(program);
    fs::path copy = root / "programs" / "bin" / built.filename();
    if (fs::exists(copy))
        return copy.string();
    fs::create_directories(copy.parent_path());
    fs::copy_file(built, copy);
    fs::path module = built.parent_path().parent_path() / "lib" / "openprobe";
    if (fs::is_directory(module) && !fs::exists(root / "programs" / "lib" / "openprobe")) {
        fs::create_directories(root / "programs" / "lib");
        fs::copy(module, root / "programs" / "lib" / "openprobe", fs::copy_options::recursive);
    }
    return copy.string();
}

std::string PortalDesktop::run(const std::vector<std::string> &argv) const
{
    // Opened once and shared by every call; it discards standard error.
    static int null = open("/dev/null", O_WRONLY);
    return capture({command(argv), {}, env, -1, -1, null}, 10s);
}

std::vector<std::string> PortalDesktop::windows(const std::string &title) const
{
    std::vector<std::string> found;
    if (!on_wayland(desktop)) {
        // An empty title gives an empty pattern, which matches every visible window.
        std::istringstream ids(run({"xdotool", "search", "--onlyvisible", "--name", title.empty() ? "" : exactly(title)}));
        for (std::string id; ids >> id;)
            found.push_back(id);
        return found;
    }
    for (const SwayWindow &window : sway_windows(*this))
        if (title.empty() || window.name == title)
            found.push_back(window.id);
    return found;
}

std::vector<std::string> PortalDesktop::untitled_windows() const
{
    std::vector<std::string> found;
    if (!on_wayland(desktop)) {
        std::istringstream ids(run({"xdotool", "search", "--onlyvisible", "--class", row(desktop).app_id}));
        for (std::string id; ids >> id;)
            if (run({"xdotool", "getwindowname", id}) == "\n")
                found.push_back(id);
        return found;
    }
    for (const SwayWindow &window : sway_windows(*this))
        if (window.app_id == row(desktop).app_id && window.name.empty())
            found.push_back(window.id);
    return found;
}

WindowSize PortalDesktop::size(const std::string &window) const
{
    WindowSize size;
    if (!on_wayland(desktop)) {
        // --shell prints KEY=VALUE lines, and substr skips the "WIDTH=" (6) or "HEIGHT=" (7)
        // prefix. A window that is not found leaves the default WindowSize.
        std::istringstream geometry(run({"xdotool", "getwindowgeometry", "--shell", window}));
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WIDTH=", 0) == 0)
                size.width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0)
                size.height = std::stoi(line.substr(7));
        }
        return size;
    }
    for (const SwayWindow &shown : sway_windows(*this))
        if (shown.id == window)
            return shown.size;
    return size;
}

bool PortalDesktop::focus(const std::string &window) const
{
    if (!on_wayland(desktop)) {
        run({"xdotool", "windowfocus", "--sync", window});
        // The focus counts only if the focused window read back is the same id, followed by the
        // newline the tool prints.
        return run({"xdotool", "getwindowfocus"}) == window + "\n";
    }
    run({"swaymsg", "[con_id=" + window + "]", "focus"});
    // Only the focused node's id is printed, so a match means sway moved focus there.
    return run({"sh", "-c", "swaymsg -r -t get_tree | jq -r '.. | objects | select(.focused == true) | .id'"}) ==
           window + "\n";
}

// Each wtype call sends a keymap of its own. Keys sent at once after it
// were lost (GTK 4 drops them): wait a moment first. And GTK 3's Wayland
// keymap skips the last key of that keymap: end on a key of no meaning.
static void wtype(const PortalDesktop &desktop, std::vector<std::string> keys)
{
    // -s 300 waits 300 ms before the first key.
    keys.insert(keys.begin(), {"wtype", "-s", "300"});
    if (chooser(desktop.desktop) == Chooser::gtk)
        keys.insert(keys.end(), {"-p", "F13"});
    desktop.run(keys);
}

void PortalDesktop::press(const std::string &key) const
{
    if (!on_wayland(desktop))
        run({"xdotool", "key", key});
    else
        wtype(*this, wtype_chord(key));
}

void PortalDesktop::press_held(const std::string &chord) const
{
    // Example on X: "ctrl+l" becomes xdotool keydown ctrl sleep 0.2 key l sleep 0.2 keyup ctrl, so
    // the modifier is held a moment before and after the key.
    std::vector<std::string> parts;
    std::istringstream split(chord);
    for (std::string part; std::getline(split, part, '+');)
        parts.push_back(part);
    std::string key = parts.back();
    parts.pop_back();
    if (on_wayland(desktop)) {
        std::vector<std::string> keys;
        for (const std::string &modifier : parts)
            keys.insert(keys.end(), {"-M", modifier, "-s", "200"});
        keys.insert(keys.end(), {"-k", key, "-s", "200"});
        for (auto modifier = parts.rbegin(); modifier != parts.rend(); ++modifier)
            keys.insert(keys.end(), {"-m", *modifier});
        wtype(*this, keys);
        return;
    }
    std::vector<std::string> keys = {"xdotool"};
    for (const std::string &modifier : parts)
        keys.insert(keys.end(), {"keydown", modifier});
    keys.insert(keys.end(), {"sleep", "0.2", "key", key, "sleep", "0.2"});
    for (auto modifier = parts.rbegin(); modifier != parts.rend(); ++modifier)
        keys.insert(keys.end(), {"keyup", *modifier});
    run(keys);
}

// On Wayland text that starts with "-" would be read as an option.
void PortalDesktop::type(const std::string &text) const
{
    if (!on_wayland(desktop))
        run({"xdotool", "type", "--delay", "20", text});
    else
        wtype(*this, {"-d", "20", text});
}

void PortalDesktop::click(const std::string &window, int x, int y) const
{
    if (!on_wayland(desktop)) {
        // The coordinates are relative to the window, and mousemove and the click go in one
        // xdotool call.
        run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
        return;
    }
    if (!pointer)
        throw StepFailed("this Wayland desktop has no pointer: the tests were built without libwayland-dev");
    // Window coordinates become screen coordinates by adding the window's content origin. An id
    // that is not shown produces no click and no error.
    for (const SwayWindow &shown : sway_windows(*this))
        if (shown.id == window && !pointer->click(shown.x + x, shown.y + y))
            throw StepFailed("the Wayland pointer did not click");
}

// A process in the desktop's root, as its pid namespace numbers it, as this
// machine numbers it: the one in that namespace whose NSpid ends so.
static pid_t host_pid(pid_t in_namespace, pid_t first)
{
    std::error_code error;
    // Only processes in the same pid namespace as first are candidates. NSpid lists a process's
    // ids from the outermost namespace to the innermost, so its last field is the id inside.
    // Example: in_namespace 5 matches "NSpid: 4321 5" and gives 4321; no match gives 0.
    fs::path namespace_of_first = fs::read_symlink("/proc/" + std::to_string(first) + "/ns/pid", error);
    for (const fs::directory_entry &entry : fs::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (fs::read_symlink(entry.path() / "ns" / "pid", error) != namespace_of_first)
            continue;
        std::istringstream status(read_file(entry.path() / "status"));
        for (std::string line; std::getline(status, line);)
            if (line.rfind("NSpid:", 0) == 0 && std::stoi(line.substr(line.find_last_of(" \t") + 1)) == in_namespace)
                return std::stoi(name);
    }
    return 0;
}

pid_t PortalDesktop::owner(const std::string &bus_name) const
{
    std::istringstream reply(run({"dbus-send", "--print-reply=literal", "--dest=org.freedesktop.DBus", "/",
                                  "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + bus_name}));
    std::string type;
    pid_t pid = 0;
    // The literal reply reads like "uint32 1234": the type word is skipped and the number is read.
    reply >> type >> pid;
    // In a root the bus reports ids in its own pid namespace; bus_pid is the host id of a process
    // in that namespace.
    if (pid > 0 && setup.in_root())
        return host_pid(pid, bus_pid);
    return pid;
}

std::vector<std::string> PortalDesktop::program(std::vector<std::string> argv) const
{
    if (!setup.in_root())
        return command(std::move(argv));
    if (argv[0].find('/') != std::string::npos)
        argv[0] = reachable(argv[0]);
    // This enters the bus's mount and pid namespaces, root and working folder, then drops to uid
    // and gid 65534. The sh script gets the files folder as $0, moves into it and execs argv. That
    // folder sits at the same path inside, so paths mean the same on both sides.
    std::vector<std::string> inside = {"nsenter", "-t", std::to_string(bus_pid), "-m", "-p", "-r", "-w",
                                       "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                       "sh", "-c", "cd \"$0\" && exec \"$@\"", (root / "files").string()};
    inside.insert(inside.end(), argv.begin(), argv.end());
    return inside;
}

void PortalDesktop::restart_bus()
{
    stop_bus();
    start_bus();
}

void PortalDesktop::start_bus()
{
    if (setup.in_root()) {
        start_bus_in_root();
        return;
    }
    // With --fork, dbus-daemon prints its address and then its pid and returns, so the two values
    // are read in that order.
    std::istringstream printed(capture({command({"dbus-daemon", "--config-file=" + (root / "bus.conf").string(),
                                                 "--fork", "--print-address=1", "--print-pid=1"}),
                                        {}, env},
                                       20s));
    std::string address;
    printed >> address >> bus_pid;
    if (address.empty())
        throw StepFailed("the session bus did not start");
    // The address is appended so that programs started from now on find the bus; stop_bus removes
    // it again.
    env.emplace_back("DBUS_SESSION_BUS_ADDRESS", address);
}

// The bus as the first process of a mount and pid namespace of its own,
// chrooted into the root, where the scratch folder is mounted at its own
// path: the bus's socket, the files and the URIs that come back mean the
// same on both sides. The namespace ends with its first process.
void PortalDesktop::start_bus_in_root()
{
    // relative_path drops the leading "/", so /tmp/portal_desktop.ab12cd gets its mount point at
    // <system>/tmp/portal_desktop.ab12cd.
    fs::create_directories(setup.system / root.relative_path());
    // $0 is the root and $1 the scratch folder. proc is mounted for the new pid namespace and the
    // scratch folder is bound at its own path. The script then chroots, drops to 65534 and runs
    // the bus in the foreground, so the bus stays the child of unshare.
    const char *const script = "mount -t proc proc \"$0/proc\" && mount --bind \"$1\" \"$0$1\" && "
                               "exec chroot \"$0\" setpriv --reuid=65534 --regid=65534 --clear-groups dbus-daemon "
                               "--config-file=\"$1/bus.conf\" "
                               "--nofork --nopidfile";
    int log = open((root / "bus.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDONLY);
    holder_pid = spawn({{"unshare", "--mount", "--propagation", "private", "--pid", "--fork", "--kill-child", "sh",
                         "-c", script, setup.system.string(), root.string()},
                        {},
                        env,
                        null,
                        log,
                        log});
    close(log);
    close(null);
    fs::path socket = root / "runtime" / "bus";
    try {
        poll_until(
            [&] {
                std::istringstream children(read_file("/proc/" + std::to_string(holder_pid) + "/task/" +
                                                      std::to_string(holder_pid) + "/children"));
                // The children file of unshare's main thread lists its child, the bus, by its host
                // id; until it appears, bus_pid stays at or below zero.
                children >> bus_pid;
                return bus_pid > 0 && fs::exists(socket);
            },
            20s, "");
    } catch (const StepFailed &) {
        // If unshare or the bus had started, they are ended before the log is reported.
        stop_bus();
        throw StepFailed("the session bus in " + setup.system.string() + " did not start: " + read_file(root / "bus.log"));
    }
    env.emplace_back("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.string());
}

// Its activated services end with it.
void PortalDesktop::stop_bus()
{
    if (holder_pid > 0) {
        // unshare ignores SIGTERM, and the uid change cleared its --kill-child.
        if (bus_pid > 0)
            kill(bus_pid, SIGKILL);
        wait_exit(holder_pid, 10s);
        holder_pid = -1;
        std::error_code error;
        // The mount point and the socket are removed so that a restart finds neither one left
        // over.
        fs::remove(setup.system / root.relative_path(), error); // the empty mount point
        fs::remove(root / "runtime" / "bus", error);
    } else if (bus_pid > 0) {
        kill(bus_pid, SIGTERM);
        // The forked daemon is not a child of this process, so its exit is polled with signal 0,
        // up to 200 × 10 ms = 2 s, and it is not waited for.
        for (int tries = 0; tries < 200 && kill(bus_pid, 0) == 0; ++tries)
            std::this_thread::sleep_for(10ms);
    }
    bus_pid = -1;
    // The stale address is dropped so that start_bus can add the new one and later programs never
    // see two.
    env.erase(std::remove_if(env.begin(), env.end(),
                             [](const auto &setting) { return setting.first == "DBUS_SESSION_BUS_ADDRESS"; }),
              env.end());
}
