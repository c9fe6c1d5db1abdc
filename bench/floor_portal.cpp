// The floor of the desktop's dialog: the one OpenFile call openprobe makes
// (its title, both filters with the first in force, the start folder), made
// with the least code, and the wait for its answer. Written apart from
// comdlg/. Usage: floor_portal folder
#include <cstdio>
#include <string>

#include <systemd/sd-bus.h>
#include <unistd.h>

namespace {

bool answered = false;

int on_response(sd_bus_message *, void *, sd_bus_error *)
{
    answered = true;
    return 0;
}

int append_filter(sd_bus_message *m, const char *name, const char *glob)
{
    return sd_bus_message_append(m, "(sa(us))", name, 1, 0u, glob);
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : "/";
    sd_bus *bus = nullptr;
    sd_bus_message *call = nullptr, *reply = nullptr;
    const char *unique = nullptr;
    if (sd_bus_open_user(&bus) < 0 || sd_bus_get_unique_name(bus, &unique) < 0)
        return 1;
    std::string sender = unique + 1;
    for (char &c : sender)
        c = c == '.' ? '_' : c;
    std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/floor";
    int r = sd_bus_match_signal(bus, nullptr, nullptr, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                on_response, nullptr);
    if (r >= 0)
        r = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.portal.Desktop",
                                           "/org/freedesktop/portal/desktop", "org.freedesktop.portal.FileChooser",
                                           "OpenFile");
    if (r >= 0)
        r = sd_bus_message_append(call, "ss", "", "Open");
    if (r >= 0)
        r = sd_bus_message_open_container(call, 'a', "{sv}");
    if (r >= 0)
        r = sd_bus_message_append(call, "{sv}{sv}", "handle_token", "s", "floor", "multiple", "b", 0);
    if (r >= 0)
        r = sd_bus_message_open_container(call, 'e', "sv");
    if (r >= 0)
        r = sd_bus_message_append(call, "s", "filters");
    if (r >= 0)
        r = sd_bus_message_open_container(call, 'v', "a(sa(us))");
    if (r >= 0)
        r = sd_bus_message_open_container(call, 'a', "(sa(us))");
    if (r >= 0)
        r = append_filter(call, "EXT Files (*.ext)", "*.[eE][xX][tT]");
    if (r >= 0)
        r = append_filter(call, "Text Files (*.txt)", "*.[tT][xX][tT]");
    for (int i = 0; r >= 0 && i < 3; ++i)
        r = sd_bus_message_close_container(call);
    if (r >= 0)
        r = sd_bus_message_open_container(call, 'e', "sv");
    if (r >= 0)
        r = sd_bus_message_append(call, "s", "current_filter");
    if (r >= 0)
        r = sd_bus_message_open_container(call, 'v', "(sa(us))");
    if (r >= 0)
        r = append_filter(call, "EXT Files (*.ext)", "*.[eE][xX][tT]");
    for (int i = 0; r >= 0 && i < 2; ++i)
        r = sd_bus_message_close_container(call);
    if (r >= 0)
        r = sd_bus_message_open_container(call, 'e', "sv");
    if (r >= 0)
        r = sd_bus_message_append(call, "s", "current_folder");
    if (r >= 0)
        r = sd_bus_message_open_container(call, 'v', "ay");
    if (r >= 0)
        r = sd_bus_message_append_array(call, 'y', folder.c_str(), folder.size() + 1);
    for (int i = 0; r >= 0 && i < 3; ++i)
        r = sd_bus_message_close_container(call);
    if (r >= 0)
        r = sd_bus_call(bus, call, 0, nullptr, &reply);
    while (r >= 0 && !answered)
        if ((r = sd_bus_process(bus, nullptr)) == 0)
            r = sd_bus_wait(bus, UINT64_MAX);
    if (r < 0)
        fprintf(stderr, "floor_portal: the call failed\n");
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_flush_close_unref(bus);
    return r < 0;
}
