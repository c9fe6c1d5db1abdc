/*
 * Decides which backend the portal would hand FileChooser to, working only on file texts and
 * environment values passed in. The .portal and portals.conf texts are read by small key-file
 * helpers: items_of splits lists, key_of finds one key in one group, and chooser_of gives a
 * .portal file's bus name only when its Interfaces list names FileChooser. picked_chooser applies
 * one PickRule over those helpers. version_in_executable and pick_rules choose which rule or rules
 * to try. conf_paths lists the candidate conf files, and the caller uses that list to fill
 * FoundFiles.confs.
 */
#include "portal/chooser_rule.h"

#include <algorithm>
#include <cctype>

namespace comdlg {

namespace {

// Used both as the interface that .portal files list and as the key looked up in a conf's
// [preferred] group.
const char file_chooser[] = "org.freedesktop.impl.portal.FileChooser";

// The items of a ';' list, or of a ':' one.
std::vector<std::string_view> items_of(std::string_view list, char separator)
{
    std::vector<std::string_view> items;
    // Empty items are skipped, so "a;;b;" gives "a" and "b", and an empty list gives none; a
    // missing separator makes find return npos, which min turns into the list's end.
    for (size_t start = 0; start < list.size();) {
        size_t end = std::min(list.find(separator, start), list.size());
        if (end > start)
            items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool same_folded(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string lower_case(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool starts_with(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

// A key's value in one group of a key file, or "".
std::string_view key_of(std::string_view text, std::string_view group, std::string_view key)
{
    bool in_group = false;
    for (std::string_view line : items_of(text, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only a line that is exactly "[group]" enters the group, and any other header leaves it;
        // keys match only as "key=" with no spaces, and the first match wins.
        if (!line.empty() && line[0] == '[')
            in_group = line.size() == group.size() + 2 && line.substr(1, group.size()) == group && line.back() == ']';
        else if (in_group && starts_with(line, key) && line.size() > key.size() && line[key.size()] == '=')
            return line.substr(key.size() + 1);
    }
    return {};
}

bool lists(std::string_view list, std::string_view item)
{
    for (std::string_view each : items_of(list, ';'))
        if (same_folded(each, item))
            return true;
    return false;
}

// A .portal file's backend, when it serves FileChooser.
std::string_view chooser_of(const PortalFile &file)
{
    std::string_view bus_name = key_of(file.text, "portal", "DBusName");
    // Empty unless Interfaces lists FileChooser, compared without case, so an empty result means
    // "not a chooser" to every caller.
    return lists(key_of(file.text, "portal", "Interfaces"), file_chooser) ? bus_name : std::string_view();
}

std::vector<const PortalFile *> by_name(const std::vector<PortalFile> &portals)
{
    // Holds pointers into portals, so the vector must outlive the result and must not grow while
    // it is used.
    std::vector<const PortalFile *> sorted;
    sorted.reserve(portals.size());
    for (const PortalFile &file : portals)
        sorted.push_back(&file);
    std::sort(sorted.begin(), sorted.end(), [](const PortalFile *a, const PortalFile *b) { return a->name < b->name; });
    return sorted;
}

// Each desktop in turn, and for it the files in name order.
std::optional<PickedChooser> by_use_in(const std::vector<PortalFile> &portals, std::string_view desktops)
{
    std::vector<const PortalFile *> files = by_name(portals);
    // Desktop order wins over name order: with "ubuntu:GNOME", any file whose UseIn lists ubuntu
    // is taken before one that lists only GNOME.
    for (std::string_view desktop : items_of(desktops, ':'))
        for (const PortalFile *file : files) {
            std::string_view bus_name = chooser_of(*file);
            if (!bus_name.empty() && lists(key_of(file->text, "portal", "UseIn"), desktop))
                return PickedChooser{std::string(bus_name), file->name};
        }
    return std::nullopt;
}

const PortalFile *named(const std::vector<PortalFile> &portals, std::string_view backend)
{
    // The size test plus the prefix and suffix checks make the name exactly backend + ".portal":
    // "gnome" (5) matches only "gnome.portal" (12).
    for (const PortalFile &file : portals)
        if (file.name.size() == backend.size() + 7 && starts_with(file.name, backend) &&
            std::string_view(file.name).substr(backend.size()) == ".portal")
            return &file;
    return nullptr;
}

// What the first portals.conf found says: a pick, no chooser at all, or
// nothing said (no file, or none of the backends it names is there).
struct ConfSays {
    bool said = false;
    std::optional<PickedChooser> pick;
};

ConfSays by_conf(const FoundFiles &files, const PortalPlaces &places)
{
    for (const std::string &path : conf_paths(places)) {
        auto conf = files.confs.find(path);
        if (conf == files.confs.end())
            continue;
        // A FileChooser entry replaces "default" entirely; "default" is read only when the
        // FileChooser key is missing or empty.
        std::string_view backends = key_of(conf->second, "preferred", file_chooser);
        if (backends.empty())
            backends = key_of(conf->second, "preferred", "default");
        for (std::string_view backend : items_of(backends, ';')) {
            // Returns said but with no pick, so picked_chooser stops here rather than falling back
            // to UseIn or GTK.
            if (backend == "none" || backend == "*") // none offered, or any
                return {true, std::nullopt};
            const PortalFile *file = named(files.portals, backend);
            std::string_view bus_name = file ? chooser_of(*file) : std::string_view();
            if (!bus_name.empty())
                return {true, PickedChooser{std::string(bus_name), file->name + ", named in " + path}};
        }
        // Only the first conf that exists is read; when none of its backends has a .portal file
        // serving FileChooser, it counts as saying nothing.
        return {};
    }
    return {};
}

std::optional<PickedChooser> last_resort(const std::vector<PortalFile> &portals)
{
    const PortalFile *gtk = named(portals, "gtk");
    std::string_view bus_name = gtk ? chooser_of(*gtk) : std::string_view();
    if (bus_name.empty())
        return std::nullopt;
    return PickedChooser{std::string(bus_name), gtk->name + ", the last resort"};
}

// Digits, and what follows them.
bool read_number(std::string_view &text, unsigned &number)
{
    size_t digits = 0;
    number = 0;
    // At most six digits are taken, so number stays below 1000000 and cannot overflow; a seventh
    // digit is left in text and fails the next check.
    while (digits < text.size() && digits < 6 && std::isdigit(static_cast<unsigned char>(text[digits])))
        number = number * 10 + static_cast<unsigned>(text[digits++] - '0');
    text.remove_prefix(digits);
    return digits > 0;
}

// "X.Y" or "X.Y.Z", then the string's end, or the line's as printed.
std::optional<PortalVersion> version_of(std::string_view text)
{
    PortalVersion version;
    if (!read_number(text, version.major) || text.empty() || text[0] != '.')
        return std::nullopt;
    text.remove_prefix(1);
    if (!read_number(text, version.minor))
        return std::nullopt;
    if (!text.empty() && text[0] == '.') {
        text.remove_prefix(1);
        if (!read_number(text, version.micro))
            return std::nullopt;
    }
    // Accepts "1.18.4\n\0" and "1.18\0" (micro stays 0), but not "1.18.4-x\0" or text that runs to
    // the end of bytes without a NUL.
    if (!text.empty() && text[0] == '\n')
        text.remove_prefix(1);
    if (text.empty() || text[0] != '\0')
        return std::nullopt;
    return version;
}

bool same(const PortalVersion &a, const PortalVersion &b)
{
    return a.major == b.major && a.minor == b.minor && a.micro == b.micro;
}

} // namespace

std::vector<std::string> conf_paths(const PortalPlaces &places)
{
    auto or_else = [](const std::string &value, const std::string &otherwise) { return value.empty() ? otherwise : value; };
    // Built as one ':' list so that each unset XDG value falls back to its default folders, and
    // then split again as a whole.
    std::string folders = or_else(places.config_home, places.home + "/.config") + ":" +
                          or_else(places.config_dirs, "/etc/xdg") + ":/etc:" +
                          or_else(places.data_home, places.home + "/.local/share") + ":" +
                          or_else(places.data_dirs, "/usr/local/share:/usr/share") + ":/usr/share";
    std::vector<std::string> paths;
    auto add = [&paths](std::string path) {
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(std::move(path));
    };
    for (std::string_view folder : items_of(folders, ':')) {
        // Indexing is in range because items_of never yields an empty item.
        if (folder[0] != '/') // relative folders are not read
            continue;
        std::string base = std::string(folder) + "/xdg-desktop-portal/";
        // Desktop-specific names come before portals.conf in each folder, and add keeps the first
        // place of a repeated path, so the second /usr/share entry adds nothing new.
        for (std::string_view desktop : items_of(places.desktops, ':'))
            add(base + lower_case(desktop) + "-portals.conf");
        add(base + "portals.conf");
    }
    return paths;
}

std::optional<PickedChooser> picked_chooser(const FoundFiles &files, const PortalPlaces &places, PickRule rule)
{
    if (rule == PickRule::use_in) // and where no file is for the desktop, any
        return by_use_in(files.portals, places.desktops);
    ConfSays conf = by_conf(files, places);
    if (conf.said)
        return conf.pick;
    // Reached only when the conf said nothing: UseIn first, then gtk.portal.
    if (std::optional<PickedChooser> pick = by_use_in(files.portals, places.desktops))
        return pick;
    return last_resort(files.portals);
}

std::optional<PortalVersion> version_in_executable(std::string_view bytes)
{
    static constexpr std::string_view name = "xdg-desktop-portal ";
    std::optional<PortalVersion> found;
    // Searching again from at + 1 finds every occurrence, overlapping ones included.
    for (size_t at = bytes.find(name); at != std::string_view::npos; at = bytes.find(name, at + 1)) {
        // Only occurrences at the start of the bytes or right after a NUL count as a whole string.
        if (at > 0 && bytes[at - 1] != '\0') // inside a longer string
            continue;
        std::optional<PortalVersion> version = version_of(bytes.substr(at + name.size()));
        if (!version)
            continue;
        // Repeats of the same version are accepted; any two that differ make the version unknown.
        if (found && !same(*found, *version))
            return std::nullopt;
        found = version;
    }
    return found;
}

std::vector<PickRule> pick_rules(std::optional<PortalVersion> version)
{
    if (!version)
        return {PickRule::use_in, PickRule::config};
    // For example, 1.16.9 gives use_in, while 1.17.0 and 2.0 give config.
    bool config = version->major > 1 || (version->major == 1 && version->minor >= 17);
    return {config ? PickRule::config : PickRule::use_in};
}

} // namespace comdlg
