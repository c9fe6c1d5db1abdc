// A desktop of a test's own for the desktop's file-open dialog: a display,
// a session bus whose only services are the portal and its GTK backend, and
// a scratch home, so that nothing of this machine's desktop is used or
// changed.
#pragma once

#include "desktop.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Env = std::vector<std::pair<std::string, std::string>>;

// What the desktop needs that this machine lacks, each name after a space;
// empty when nothing is missing.
std::string missing_tools();

class PortalDesktop {
public:
    // Without the portal: a bus that has no portal to start.
    explicit PortalDesktop(bool with_portal = true);
    ~PortalDesktop();
    PortalDesktop(const PortalDesktop &) = delete;
    PortalDesktop &operator=(const PortalDesktop &) = delete;

    // A new bus: the portal and its backend are started again by the next call.
    void restart_bus();

    Env env;                    // what programs on this desktop run with
    std::filesystem::path root; // files/ is free for the caller's files

private:
    void start_bus();
    void stop_bus();
    std::unique_ptr<XServer> x_server;
    pid_t bus_pid = -1;
};
