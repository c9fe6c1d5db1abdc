#include "portal_desktop.h"

#include "files.h"

#include <algorithm>
#include <csignal>
#include <thread>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char *const portal_services[] = {"org.freedesktop.portal.Desktop.service",
                                       "org.freedesktop.impl.portal.desktop.gtk.service"};
const fs::path system_services = "/usr/share/dbus-1/services";

} // namespace

std::string missing_tools()
{
    std::string missing;
    for (const char *tool : {"Xvfb", "xdotool", "dbus-daemon"})
        if (capture({{"sh", "-c", "command -v \"$0\"", tool}, {}, {}}, 10s).empty())
            missing += std::string(" ") + tool;
    for (const char *service : portal_services)
        if (!fs::exists(system_services / service))
            missing += std::string(" ") + service;
    return missing;
}

// Activated services inherit the bus daemon's environment, so it is set
// before the daemon starts.
PortalDesktop::PortalDesktop(bool with_portal)
{
    root = make_temp_folder("portal_desktop");
    x_server = std::make_unique<XServer>("1280x1024x24");
    if (x_server->display().empty())
        throw StepFailed("Xvfb did not start");
    env = {{"DISPLAY", x_server->display()}};
    for (const char *folder : {"home", "runtime", "config", "data", "cache", "services", "files"})
        fs::create_directories(root / folder);
    fs::permissions(root / "runtime", fs::perms::owner_all);
    for (const char *service : portal_services)
        if (with_portal)
            fs::copy_file(system_services / service, root / "services" / service);
    const std::pair<const char *, const char *> folders[] = {{"HOME", "home"},
                                                             {"XDG_RUNTIME_DIR", "runtime"},
                                                             {"XDG_CONFIG_HOME", "config"},
                                                             {"XDG_DATA_HOME", "data"},
                                                             {"XDG_CACHE_HOME", "cache"}};
    for (const auto &[name, folder] : folders)
        env.emplace_back(name, (root / folder).string());
    for (const std::string setting : {"GDK_BACKEND=x11", "NO_AT_BRIDGE=1", "GTK_A11Y=none", "GSETTINGS_BACKEND=memory",
                                      "XDG_CURRENT_DESKTOP=GNOME"})
        env.emplace_back(setting.substr(0, setting.find('=')), setting.substr(setting.find('=') + 1));
    std::ofstream(root / "bus.conf") << "<busconfig><type>session</type><listen>unix:dir=" << (root / "runtime").string()
                                     << "</listen><auth>EXTERNAL</auth><servicedir>" << (root / "services").string()
                                     << "</servicedir><policy context=\"default\"><allow send_destination=\"*\" "
                                        "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                        "</busconfig>\n";
    start_bus();
}

PortalDesktop::~PortalDesktop()
{
    stop_bus();
    x_server.reset();
    fs::remove_all(root);
}

void PortalDesktop::restart_bus()
{
    stop_bus();
    start_bus();
}

void PortalDesktop::start_bus()
{
    std::istringstream printed(capture({{"dbus-daemon", "--config-file=" + (root / "bus.conf").string(), "--fork",
                                         "--print-address=1", "--print-pid=1"},
                                        {}, env},
                                       20s));
    std::string address;
    printed >> address >> bus_pid;
    if (address.empty())
        throw StepFailed("the session bus did not start");
    env.emplace_back("DBUS_SESSION_BUS_ADDRESS", address);
}

// Its activated services end with it.
void PortalDesktop::stop_bus()
{
    if (bus_pid <= 0)
        return;
    kill(bus_pid, SIGTERM);
    for (int tries = 0; tries < 200 && kill(bus_pid, 0) == 0; ++tries)
        std::this_thread::sleep_for(10ms);
    bus_pid = -1;
    env.erase(std::remove_if(env.begin(), env.end(),
                             [](const auto &setting) { return setting.first == "DBUS_SESSION_BUS_ADDRESS"; }),
              env.end());
}
