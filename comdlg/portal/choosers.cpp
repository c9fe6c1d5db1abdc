#include "portal/choosers.h"

#include "portal/bus_owners.h"
#include "request/path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace comdlg {

namespace {

const char portal_name[] = "org.freedesktop.portal.Desktop";
const char backend_path[] = "/org/freedesktop/portal/desktop";

// The portal's executable is read, never run, and only up to this size.
constexpr off_t largest_executable = 64 << 20;

// The names the bus lists by one of its methods; a bus that does not say
// lists none.
std::vector<std::string> bus_names(sd_bus *bus, const char *method)
{
    BusError error;
    sd_bus_message *reply = nullptr;
    int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                               error.get(), &reply, "");
    Message owned_reply(reply);
    std::vector<std::string> listed;
    if (r >= 0 && read_strings(reply, listed) < 0)
        listed.clear();
    return listed;
}

bool listed(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The process that owns the portal's name, or 0.
pid_t portal_pid(sd_bus *bus)
{
    BusError error;
    sd_bus_message *reply = nullptr;
    int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "GetConnectionUnixProcessID", error.get(), &reply, "s", portal_name);
    Message owned_reply(reply);
    uint32_t pid = 0;
    if (r < 0 || sd_bus_message_read(reply, "u", &pid) < 0)
        return 0;
    return static_cast<pid_t>(pid);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The version in the executable the portal runs from. It is read, not run
// with --version: the program that owns the name could be any, and running
// it would start it again with this program's environment.
std::optional<PortalVersion> portal_version(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    FileDescriptor exe(open(("/proc/" + std::to_string(pid) + "/exe").c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (exe.get() < 0 || fstat(exe.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        st.st_size > largest_executable)
        return std::nullopt;
    auto size = static_cast<size_t>(st.st_size);
    void *bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, exe.get(), 0);
    if (bytes == MAP_FAILED)
        return std::nullopt;
    std::optional<PortalVersion> version = version_in_executable({static_cast<const char *>(bytes), size});
    munmap(bytes, size);
    return version;
}

// A file's text, up to a size no configuration reaches; none where it
// cannot be opened.
std::optional<std::string> text_of(const std::string &path, std::streamsize most = 1 << 16)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    char chunk[4096];
    while (static_cast<std::streamsize>(text.size()) < most && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<size_t>(std::min(in.gcount(), most - static_cast<std::streamsize>(text.size()))));
    return text;
}

// The environment the portal was started with, which is where it reads its
// places from; this program's own where that cannot be read.
std::map<std::string, std::string> portal_environment(pid_t pid)
{
    std::map<std::string, std::string> values;
    std::optional<std::string> environ_text =
        pid > 0 ? text_of("/proc/" + std::to_string(pid) + "/environ", 1 << 20) : std::nullopt;
    if (!environ_text) {
        environ_text.emplace();
        for (char **each = environ; *each; ++each)
            *environ_text += std::string(*each) + '\0';
    }
    for (size_t start = 0; start < environ_text->size();) {
        size_t end = std::min(environ_text->find('\0', start), environ_text->size());
        std::string setting = environ_text->substr(start, end - start);
        size_t equals = setting.find('=');
        if (equals != std::string::npos)
            values.emplace(setting.substr(0, equals), setting.substr(equals + 1));
        start = end + 1;
    }
    return values;
}

std::string value(const std::map<std::string, std::string> &environment, const char *name)
{
    auto found = environment.find(name);
    return found == environment.end() ? "" : found->second;
}

bool ends_with(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<PortalFile> portal_files(const std::string &folder)
{
    std::vector<PortalFile> files;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(folder.c_str()), closedir);
    for (dirent *entry = dir ? readdir(dir.get()) : nullptr; entry; entry = readdir(dir.get()))
        if (ends_with(entry->d_name, ".portal"))
            if (std::optional<std::string> text = text_of(join_path(folder, entry->d_name)))
                files.push_back({entry->d_name, std::move(*text)});
    return files;
}

// Whether the backend's object serves FileChooser, as its introspection
// says; none where it says nothing.
std::optional<bool> serves_file_chooser(sd_bus *bus, const std::string &backend)
{
    sd_bus_message *m = nullptr;
    int r = sd_bus_message_new_method_call(bus, &m, backend.c_str(), backend_path,
                                           "org.freedesktop.DBus.Introspectable", "Introspect");
    Message call(m);
    if (r >= 0)
        r = sd_bus_message_set_auto_start(m, 0);
    BusError error;
    sd_bus_message *reply = nullptr;
    if (r >= 0)
        r = sd_bus_call(bus, m, 0, error.get(), &reply);
    Message owned_reply(reply);
    const char *xml = nullptr;
    if (r < 0 || sd_bus_message_read(reply, "s", &xml) < 0)
        return std::nullopt;
    return std::strstr(xml, "\"org.freedesktop.impl.portal.FileChooser\"") ||
           std::strstr(xml, "'org.freedesktop.impl.portal.FileChooser'");
}

// What the bus says of the picked chooser: missing, or not (also where it
// cannot tell).
std::optional<MissingChooser> missing(sd_bus *bus, const PickedChooser &pick, PickRule rule,
                                      const std::vector<std::string> &owned,
                                      std::optional<std::vector<std::string>> &startable)
{
    if (listed(owned, pick.bus_name)) {
        std::optional<bool> serves = serves_file_chooser(bus, pick.bus_name);
        if (!serves || *serves)
            return std::nullopt;
        return MissingChooser{pick, rule, true};
    }
    if (!startable)
        startable = bus_names(bus, "ListActivatableNames");
    if (startable->empty() || listed(*startable, pick.bus_name))
        return std::nullopt;
    return MissingChooser{pick, rule, false};
}

// The choosers the portal picks that cannot have drawn a dialog: one for
// each rule it may follow, or none where any rule's pick could have.
std::vector<MissingChooser> missing_choosers(sd_bus *bus, const std::vector<std::string> &owned)
{
    pid_t pid = portal_pid(bus);
    std::map<std::string, std::string> environment = portal_environment(pid);
    PortalPlaces places{value(environment, "HOME"),      value(environment, "XDG_CONFIG_HOME"),
                        value(environment, "XDG_CONFIG_DIRS"), value(environment, "XDG_DATA_HOME"),
                        value(environment, "XDG_DATA_DIRS"),   value(environment, "XDG_CURRENT_DESKTOP")};
    std::string folder = value(environment, "XDG_DESKTOP_PORTAL_DIR");
    FoundFiles files{portal_files(folder.empty() ? "/usr/share/xdg-desktop-portal/portals" : folder), {}};
    for (const std::string &path : conf_paths(places))
        if (std::optional<std::string> text = text_of(path))
            files.confs.emplace(path, std::move(*text));
    std::vector<MissingChooser> found;
    std::optional<std::vector<std::string>> startable; // asked once, when needed
    for (PickRule rule : pick_rules(portal_version(pid))) {
        std::optional<PickedChooser> pick = picked_chooser(files, places, rule);
        std::optional<MissingChooser> lacking = pick ? missing(bus, *pick, rule, owned, startable) : std::nullopt;
        if (!lacking)
            return {};
        if (found.empty() || found[0].pick.bus_name != lacking->pick.bus_name)
            found.push_back(std::move(*lacking));
    }
    return found;
}

} // namespace

Choosers choosers_after_cancel(sd_bus *bus, std::string lost)
{
    if (is_portal_backend(lost))
        return {std::move(lost), true, {}};
    Choosers choosers{"", true, {}};
    std::vector<std::string> owned = bus_names(bus, "ListNames");
    if (!lost.empty() && drew_the_dialog(lost, owned)) {
        choosers.lost = std::move(lost);
        return choosers;
    }
    choosers.any = owned.empty() || std::any_of(owned.begin(), owned.end(), [](const std::string &name) {
                       return is_portal_backend(name);
                   });
    if (choosers.any && !owned.empty())
        choosers.missing = missing_choosers(bus, owned);
    return choosers;
}

} // namespace comdlg
