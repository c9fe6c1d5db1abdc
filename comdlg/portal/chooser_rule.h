// Which backend the portal hands FileChooser to, by the rule of its version,
// decided from its files as found: no disk, no bus.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comdlg {

// What the environment says of where the portal reads: each value as set,
// "" where unset.
struct PortalPlaces {
    std::string home;
    std::string config_home, config_dirs; // XDG_CONFIG_HOME, XDG_CONFIG_DIRS
    std::string data_home, data_dirs;     // XDG_DATA_HOME, XDG_DATA_DIRS
    std::string desktops;                 // XDG_CURRENT_DESKTOP: ':' between names
};

// The portals.conf files that a portal of 1.17 on tries, in its order: in
// each folder (the user's configuration, the system's, /etc, the user's
// data, the system's, /usr/share, each under xdg-desktop-portal/) first
// DESKTOP-portals.conf for each desktop (lower case), then portals.conf.
// The first that exists is the one read.
std::vector<std::string> conf_paths(const PortalPlaces &places);

// One of the portal's .portal files: its name and what it holds.
struct PortalFile {
    std::string name;
    std::string text;
};

// The portal's files as found: its .portal files, and those of conf_paths
// that exist, by path.
struct FoundFiles {
    std::vector<PortalFile> portals;
    std::map<std::string, std::string> confs;
};

// How a portal picks FileChooser's backend.
enum class PickRule {
    use_in, // up to 1.16: for each desktop in turn, the first .portal file by name whose UseIn names it
    config, // from 1.17: the first portals.conf found, then UseIn, then GTK's as the last resort
};

// The backend picked, the .portal file that names it, and why that one:
// "gnome.portal, named in /etc/xdg-desktop-portal/portals.conf".
struct PickedChooser {
    std::string bus_name;
    std::string from;
};

// The chooser that the rule picks; none where it leaves the choice open
// (1.16 then takes any backend, and so may a conf's '*') or offers no
// chooser at all (a conf's "none").
std::optional<PickedChooser> picked_chooser(const FoundFiles &files, const PortalPlaces &places, PickRule rule);

struct PortalVersion {
    unsigned major = 0, minor = 0, micro = 0;
};

// The version that the portal's executable prints for --version, read from
// its bytes: the one string "xdg-desktop-portal X.Y.Z" it holds whole (as
// the line it prints, or without the line's end).
// None where it holds none, or two that differ.
std::optional<PortalVersion> version_in_executable(std::string_view bytes);

// The rules a portal of this version may follow: its own, or both where
// the version is not known.
std::vector<PickRule> pick_rules(std::optional<PortalVersion> version);

} // namespace comdlg
