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

// The current folder, or "/" and why.
std::string current_folder(int &error)
{
    const char *pwd = std::getenv("PWD");
    struct stat logical, here;
    if (pwd && pwd[0] == '/' && stat(pwd, &logical) == 0 && stat(".", &here) == 0 &&
        logical.st_dev == here.st_dev && logical.st_ino == here.st_ino)
        return normalize(pwd);
    char path[4096];
    if (getcwd(path, sizeof path))
        return path;
    error = errno;
    return "/";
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
    int error = 0;
    Start start{current_folder(error), home_folder(), ""};
    const std::string &initial = request.initial_folder;
    if (!initial.empty())
        start.folder = absolute_path(initial, start.folder, start.home);
    if (error && (initial.empty() || (initial[0] != '/' && initial[0] != '~')))
        start.note = std::string("Cannot open the current folder: ") + std::strerror(error) + "; showing " +
                     printable(start.folder);
    return start;
}

} // namespace comdlg
