// Fuzzes the reading of the portal's Response: the input is turned into a
// Response message of any content, which read_response takes; it must
// never report a file other than the one its one URI names, and every
// answer it refuses has a sentence fit for the terminal.
// Input: the response code, a byte for the form (odd: not ua{sv}), then
// results, each a byte (its key in the low two bits, its type in the next
// three) and its values; text runs to a '\n' or the end.
#include "fuzz/checks.h"
#include "portal/bus_owners.h"
#include "portal/response.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace {

using fuzz::check;

class Input {
public:
    Input(const uint8_t *data, size_t size) : at(data), end(data + size) {}
    bool done() const { return at == end; }
    uint8_t byte() { return at < end ? *at++ : 0; }
    std::string text()
    {
        std::string read;
        while (at < end && *at != '\n')
            read += static_cast<char>(*at++);
        if (at < end)
            ++at;
        return read;
    }

private:
    const uint8_t *at, *end;
};

// A bus of a socket pair, never connected: sd-bus makes the messages.
sd_bus *local_bus()
{
    static sd_bus *bus = [] {
        int fds[2];
        sd_bus *made = nullptr;
        check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0, "a socket pair");
        check(sd_bus_new(&made) >= 0 && sd_bus_set_fd(made, fds[0], fds[0]) >= 0 && sd_bus_start(made) >= 0,
              "a local bus");
        return made;
    }();
    return bus;
}

// What was written, to check the reading against.
struct Written {
    bool response_form = true;
    int uris_entries = 0;     // of type as
    bool uris_misread = false; // a uris entry of another type
    std::vector<std::string> uris;
};

const char *const keys[] = {"uris", "current_filter", "choices", nullptr};
const char *const types[] = {"as", "s", "(sa(us))", "a(ss)", "i", "b", "v", "ay"};

int write_strings(sd_bus_message *m, Input &in, std::vector<std::string> *kept)
{
    int r = sd_bus_message_open_container(m, 'a', "s");
    for (int count = in.byte() % 4; r >= 0 && count > 0; --count) {
        std::string text = in.text();
        r = sd_bus_message_append(m, "s", text.c_str());
        if (kept)
            kept->push_back(text.c_str()); // as the bus carries it, up to a NUL
    }
    return r >= 0 ? sd_bus_message_close_container(m) : r;
}

int write_filter(sd_bus_message *m, Input &in)
{
    int r = sd_bus_message_open_container(m, 'r', "sa(us)");
    if (r >= 0)
        r = sd_bus_message_append(m, "s", in.text().c_str());
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'a', "(us)");
    for (int count = in.byte() % 4; r >= 0 && count > 0; --count) {
        uint32_t kind = in.byte() % 3;
        r = sd_bus_message_append(m, "(us)", kind, in.text().c_str());
    }
    if (r >= 0)
        r = sd_bus_message_close_container(m);
    return r >= 0 ? sd_bus_message_close_container(m) : r;
}

int write_value(sd_bus_message *m, const char *type, Input &in, std::vector<std::string> *uris)
{
    std::string t = type;
    if (t == "as")
        return write_strings(m, in, uris);
    if (t == "s")
        return sd_bus_message_append(m, "s", in.text().c_str());
    if (t == "(sa(us))")
        return write_filter(m, in);
    if (t == "a(ss)")
        return sd_bus_message_append(m, "a(ss)", 1, in.text().c_str(), in.text().c_str());
    if (t == "i")
        return sd_bus_message_append(m, "i", static_cast<int32_t>(in.byte()));
    if (t == "b")
        return sd_bus_message_append(m, "b", in.byte() & 1);
    if (t == "v")
        return sd_bus_message_append(m, "v", "as", 1, in.text().c_str());
    std::string bytes = in.text();
    return sd_bus_message_append_array(m, 'y', bytes.data(), bytes.size());
}

int write_result(sd_bus_message *m, Input &in, Written &written)
{
    uint8_t kind = in.byte();
    const char *key = keys[kind & 3];
    std::string other = key ? "" : in.text();
    const char *type = types[(kind >> 2) & 7];
    bool uris = key && std::string(key) == "uris";
    written.uris_entries += uris && std::string(type) == "as";
    written.uris_misread = written.uris_misread || (uris && std::string(type) != "as");
    int r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0)
        r = sd_bus_message_append(m, "s", key ? key : other.c_str());
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'v', type);
    if (r >= 0)
        r = write_value(m, type, in, uris ? &written.uris : nullptr);
    if (r >= 0)
        r = sd_bus_message_close_container(m);
    return r >= 0 ? sd_bus_message_close_container(m) : r;
}

int write_response(sd_bus_message *m, Input &in, Written &written)
{
    uint32_t code = in.byte();
    written.response_form = !(in.byte() & 1);
    if (!written.response_form)
        return sd_bus_message_append(m, "us", code, in.text().c_str());
    int r = sd_bus_message_append(m, "u", code);
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'a', "{sv}");
    while (r >= 0 && !in.done())
        r = write_result(m, in, written);
    return r >= 0 ? sd_bus_message_close_container(m) : r;
}

int hex(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// The path a local file URI names, decoded the slow, obvious way.
std::optional<std::string> local_path_slowly(const std::string &uri)
{
    std::string rest;
    if (uri.rfind("file:///", 0) == 0)
        rest = uri.substr(7);
    else if (uri.rfind("file://localhost/", 0) == 0)
        rest = uri.substr(16);
    else
        return std::nullopt;
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '?' || rest[i] == '#')
            return std::nullopt;
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        if (i + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(rest[i + 2])))
            return std::nullopt;
        char byte = static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
        if (byte == '\0' || byte == '/')
            return std::nullopt;
        path += byte;
        i += 2;
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    Written written;
    sd_bus_message *made = nullptr;
    if (sd_bus_message_new_signal(local_bus(), &made, "/r", "org.freedesktop.portal.Request", "Response") < 0)
        return 0;
    comdlg::Message m(made);
    // Text that is not UTF-8 the bus cannot carry: no portal can send it.
    if (write_response(m.get(), in, written) < 0 || sd_bus_message_seal(m.get(), 1, 0) < 0)
        return 0;
    comdlg::Response response = comdlg::read_response(m.get());

    if (!response.fault.empty()) {
        fuzz::check_screen_text(response.fault);
        check(!response.path && !response.filter, "a refused answer leaves nothing to take");
        return 0;
    }
    check(written.response_form, "a message of another form is refused");
    check(!written.uris_misread && written.uris_entries <= 1, "uris of another type or twice are refused");
    check(written.uris.size() <= 1, "more than one URI is refused");
    if (written.uris.size() == 1) {
        std::optional<std::string> named = local_path_slowly(written.uris[0]);
        check(named.has_value(), "a URI that names no local file is refused");
        check(response.path == named, "the file chosen is the one the URI names");
    } else {
        check(!response.path, "no URI, no file");
    }
    return 0;
}
