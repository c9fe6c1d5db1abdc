#include "portal/portal_dialog.h"

#include "portal/portal_module.h"
#include "request/path.h"

#include <climits>
#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace comdlg {

namespace {

// Where the module lies: lib/openprobe/ beside the program's bin/, as
// installed and as built.
std::string module_path()
{
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0)
        return {};
    std::string path(exe, static_cast<size_t>(length));
    return join_path(parent_of(parent_of(path)), "lib/openprobe/portal.so");
}

// The portal shows its dialog on its own session's screen, not on the
// caller's display: over ssh, that is the far machine's, where the user is not.
bool in_ssh_session()
{
    return std::getenv("SSH_CONNECTION") || std::getenv("SSH_TTY");
}

} // namespace

Answer portal_dialog(const Request &request, const Start &start, bool forced)
{
    if (!std::getenv("WAYLAND_DISPLAY") && !std::getenv("DISPLAY"))
        return unavailable("no desktop: neither WAYLAND_DISPLAY nor DISPLAY is set");
    if (in_ssh_session() && !forced)
        return unavailable("an ssh session: the desktop's dialog would open on this machine's own screen");
    std::string path = module_path();
    void *module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry = module ? reinterpret_cast<PortalEntry>(dlsym(module, portal_entry)) : nullptr;
    if (!entry) {
        const char *why = dlerror();
        return unavailable(std::string("the desktop's dialog cannot be loaded: ") + (why ? why : path.c_str()));
    }
    Answer answer;
    entry(&request, &start, &answer);
    return answer;
}

} // namespace comdlg
