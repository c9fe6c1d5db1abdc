#include "start.h"

#include "path.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace comdlg {

namespace {

std::string current_folder()
{
    const char *pwd = std::getenv("PWD");
    struct stat logical, here;
    if (pwd && pwd[0] == '/' && stat(pwd, &logical) == 0 && stat(".", &here) == 0 &&
        logical.st_dev == here.st_dev && logical.st_ino == here.st_ino)
        return normalize(pwd);
    char path[4096];
    return getcwd(path, sizeof path) ? path : "/";
}

} // namespace

Start start_of(const Request &request)
{
    const char *home = std::getenv("HOME");
    Start start{current_folder(), home ? home : "/"};
    if (!request.initial_folder.empty())
        start.folder = absolute_path(request.initial_folder, start.folder, start.home);
    return start;
}

} // namespace comdlg
