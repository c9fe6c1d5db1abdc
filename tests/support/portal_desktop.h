// A desktop of a test's own for the desktop's file-open dialog: a display,
// a session bus whose only services are the portal and one chooser's
// backend, and a scratch home, so that nothing of this machine's desktop is
// used or changed. Debian 12's five desktops: GTK's chooser and GNOME's, each
// under X11 (Xvfb) and under Wayland (headless sway, no X server), and KDE's
// chooser under X11. Today's six run their bus, portal and chooser in a
// Debian 13 root (scripts/build-root), on the host's display: GTK's and
// GNOME's under X11 and Wayland, KDE's and LXQt's under X11. The test drives
// each the same way: find a window by its title, focus it, press keys, type
// text, click.
#pragma once

#include "desktop.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Env = std::vector<std::pair<std::string, std::string>>;

enum class Desktop {
    gtk_x11,
    gtk_wayland,
    kde,
    gnome_x11,
    gnome_wayland,
    gtk115_x11,
    gtk115_wayland,
    kde6,
    lxqt,
    gnome48_x11,
    gnome48_wayland,
};

constexpr Desktop all_desktops[] = {Desktop::gtk_x11,     Desktop::gtk_wayland,    Desktop::kde,
                                    Desktop::gnome_x11,   Desktop::gnome_wayland,  Desktop::gtk115_x11,
                                    Desktop::gtk115_wayland, Desktop::kde6,        Desktop::lxqt,
                                    Desktop::gnome48_x11, Desktop::gnome48_wayland};

// The portal's backend that draws the dialog: GTK's (GTK 3), KDE's,
// GNOME's (GTK 4; from GNOME 48 Nautilus draws it), or LXQt's.
enum class Chooser { gtk, kde, gnome, lxqt };

// "gtk_x11", "gtk_wayland", "kde", "gnome_x11", "gnome_wayland", and
// today's "gtk115_x11", "gtk115_wayland", "kde6", "lxqt", "gnome48_x11",
// "gnome48_wayland": the tests' names say which desktop.
const char *desktop_name(Desktop desktop);

// The Debian 13 root today's desktops run in: scripts/build-root's.
std::filesystem::path debian13_root();

// How a desktop is set up. desktop_setup(Desktop) gives the table's; a test
// may change it (another portals.conf, a backend left off the bus) before
// it starts a PortalDesktop with it.
struct DesktopSetup {
    Desktop desktop;                   // the row it comes from: its chooser and how it is driven
    std::filesystem::path system;      // where the bus, the portal and the backends run: "/" or a root
    std::vector<std::string> services; // bus names whose .service files (from system) are on the bus
    std::vector<std::string> portal_files; // below usr/share/xdg-desktop-portal/portals: when not empty, the
                                           // only ones the portal reads (XDG_DESKTOP_PORTAL_DIR)
    std::string portals_conf;          // not empty: $XDG_CONFIG_HOME/xdg-desktop-portal/portals.conf
    Env settings; // XDG_CURRENT_DESKTOP, XDG_SESSION_TYPE, GDK_BACKEND...: the bus hands them to what it starts
    bool in_root() const { return system != "/"; }
};

DesktopSetup desktop_setup(Desktop desktop);

Chooser chooser(Desktop desktop);

// Whether the desktop is headless sway (else an X display).
bool on_wayland(Desktop desktop);

// The bus name of the desktop's chooser, the portal's backend.
const char *backend_bus_name(Desktop desktop);

// The .portal file that names the desktop's chooser: the only one its
// portal reads, as another installed backend's file may win for its
// desktop name.
const char *portal_file(Desktop desktop);

// What the desktop needs that this machine lacks, each name after a space;
// empty when nothing is missing.
std::string missing_tools(Desktop desktop = Desktop::gtk_x11);
std::string missing_tools(const DesktopSetup &setup);

// A window's size, from its top left.
struct WindowSize {
    int width = 0, height = 0;
};

class PortalDesktop;

// A pointer for the Wayland desktop, whose headless compositor has none.
class WaylandPointer {
public:
    WaylandPointer(const PortalDesktop &desktop, const std::string &program, int width, int height);
    ~WaylandPointer();
    WaylandPointer(const WaylandPointer &) = delete;
    WaylandPointer &operator=(const WaylandPointer &) = delete;
    // A click of the first button at x, y on the screen; true once taken.
    bool click(int x, int y);

private:
    pid_t pid = -1;
    int input = -1, output = -1;
};

class PortalDesktop {
public:
    // Without the portal: a bus that has no portal to start.
    explicit PortalDesktop(Desktop which = Desktop::gtk_x11, bool with_portal = true);
    explicit PortalDesktop(DesktopSetup how);
    ~PortalDesktop();
    PortalDesktop(const PortalDesktop &) = delete;
    PortalDesktop &operator=(const PortalDesktop &) = delete;

    // A new bus: the portal and its backend are started again by the next call.
    void restart_bus();

    // argv as this desktop's programs run: on Wayland as the unprivileged
    // user that owns the compositor and the bus (sway refuses root), a
    // program named by its path from a copy that user may run.
    std::vector<std::string> command(std::vector<std::string> argv) const;
    // argv as the program under test runs on this desktop: as command()
    // does, or for a desktop in a root, inside its namespaces as the bus's
    // user, from a copy in the scratch folder, in the files' folder.
    std::vector<std::string> program(std::vector<std::string> argv) const;
    // Runs argv on this desktop to its end; its standard output.
    std::string run(const std::vector<std::string> &argv) const;

    // The ids of the visible top-level windows titled exactly title, all
    // with "": X windows, or sway's containers.
    std::vector<std::string> windows(const std::string &title = "") const;
    // The visible windows of the desktop's chooser that have no title, as
    // GNOME's box for a missing folder.
    std::vector<std::string> untitled_windows() const;
    WindowSize size(const std::string &window) const;
    // Gives the window the keyboard; true once it has it.
    bool focus(const std::string &window) const;
    // One key with its modifiers, as xdotool names it: "ctrl+l", "Return", "alt+c".
    void press(const std::string &key) const;
    // The same with the modifiers held a moment before and after the key,
    // for a chooser that would otherwise take the key alone.
    void press_held(const std::string &chord) const;
    // Text typed key by key into the window that has the keyboard.
    void type(const std::string &text) const;
    // A click of the first button at x, y from the window's top left.
    void click(const std::string &window, int x, int y) const;
    // The process that owns a name on the bus (the portal, a backend), as
    // this machine numbers it, or 0.
    pid_t owner(const std::string &bus_name) const;

    const DesktopSetup setup;
    const Desktop desktop;
    Env env;                    // what programs on this desktop run with
    std::filesystem::path root; // files/ is free for the caller's files, readable by the desktop's user;
                                // portals/ holds the .portal files the portal reads

private:
    void start_x11();
    void start_sway();
    void keep_a_keyboard();
    void start_bus();
    void start_bus_in_root();
    void stop_bus();
    void stop();
    std::string reachable(const std::string &program) const;
    static constexpr int screen_width = 1280, screen_height = 1024;
    std::unique_ptr<XServer> x_server;
    std::unique_ptr<WaylandPointer> pointer;
    pid_t sway_pid = -1;
    pid_t keyboard_pid = -1; // a virtual keyboard kept for the desktop's life
    pid_t bus_pid = -1;
    pid_t holder_pid = -1; // for a desktop in a root: unshare, whose child, the bus, is its namespaces' first
};
