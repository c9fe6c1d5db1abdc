#include "request/uri.h"

namespace comdlg {

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// What follows "file:" when it names this machine: "//" and an empty host
// or "localhost", then the absolute path.
std::optional<std::string_view> local_part(std::string_view uri)
{
    constexpr std::string_view scheme = "file://";
    if (uri.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    uri.remove_prefix(scheme.size());
    size_t slash = uri.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    std::string_view host = uri.substr(0, slash);
    if (!host.empty() && host != "localhost")
        return std::nullopt;
    return uri.substr(slash);
}

} // namespace

std::optional<std::string> file_uri_path(std::string_view uri)
{
    std::optional<std::string_view> encoded = local_part(uri);
    // Only a literal '?' or '#' refuses the URI; an escaped one decodes into the name.
    if (!encoded || encoded->find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    std::string path;
    for (size_t at = 0; at < encoded->size(); ++at) {
        char c = (*encoded)[at];
        if (c != '%') {
            path += c;
            continue;
        }
        // A '%' needs two more bytes; low is read only when high is a digit, so at + 2 is in
        // range. "%41" gives 4*16+1 = 65.
        int high = at + 2 < encoded->size() ? hex_digit((*encoded)[at + 1]) : -1;
        int low = high >= 0 ? hex_digit((*encoded)[at + 2]) : -1;
        char byte = static_cast<char>(high * 16 + low);
        if (low < 0 || byte == '\0' || byte == '/') // no name holds either
            return std::nullopt;
        path += byte;
        // Steps past the two hex digits.
        at += 2;
    }
    return path;
}

} // namespace comdlg
