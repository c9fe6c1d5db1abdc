#include "request/start.h"

#include "request/path.h"
#include "request/printable.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace comdlg {

namespace {

bool is_folder(const std::string &path)
{
    struct stat found;
    return stat(path.c_str(), &found) == 0 && S_ISDIR(found.st_mode);
}

// The path of a current folder that no longer has one: PWD where it names
// nothing now, else what the kernel says of it; "" where neither tells.
std::string gone_folder()
{
    const char *pwd = std::getenv("PWD");
    struct stat found;
    if (pwd && pwd[0] == '/' && stat(pwd, &found) != 0)
        return normalize(pwd);
    char link[4096];
    ssize_t length = readlink("/proc/self/cwd", link, sizeof link - 1);
    const std::string deleted = " (deleted)";
    std::string path = length > 0 ? std::string(link, static_cast<size_t>(length)) : "";
    if (path.size() > deleted.size() && path[0] == '/' &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        return normalize(path.substr(0, path.size() - deleted.size()));
    return "";
}

// The current folder; where it is gone, the nearest folder above it that
// is still there (else "/"), and why not the current one.
std::string current_folder(std::string &why)
{
    const char *pwd = std::getenv("PWD");
    struct stat logical, here;
    if (pwd && pwd[0] == '/' && stat(pwd, &logical) == 0 && stat(".", &here) == 0 &&
        logical.st_dev == here.st_dev && logical.st_ino == here.st_ino)
        return normalize(pwd);
    char path[4096];
    if (getcwd(path, sizeof path))
        return path;
    std::string error = std::strerror(errno);
    std::string gone = gone_folder(), nearest = gone.empty() ? "/" : parent_of(gone);
    while (nearest != "/" && !is_folder(nearest))
        nearest = parent_of(nearest);
    why = "Cannot open the current folder" + (gone.empty() ? "" : " " + printable(gone)) + ": " + error;
    return nearest;
}

// HOME, or where it is unset or empty the account's home folder in the
// password database, as shells take it; empty when neither names one.
std::string home_folder()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd account, *found = nullptr;
    if (getpwuid_r(getuid(), &account, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

} // namespace

Start start_of(const Request &request)
{
    std::string why;
    Start start{current_folder(why), home_folder(), ""};
    const std::string &initial = request.initial_folder;
    if (!initial.empty())
        start.folder = absolute_path(initial, start.folder, start.home);
    if (!why.empty() && (initial.empty() || (initial[0] != '/' && initial[0] != '~')))
        start.note = why + "; showing " + printable(start.folder);
    return start;
}

} // namespace comdlg
