// file:// URIs: what the desktop's dialog answers with, and what a file manager drops.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace comdlg {

// The path a local file:// URI names, its percent escapes decoded to the
// bytes they stand for (names need not be UTF-8). Nothing for any other
// URI: another scheme or host, a bad escape, a query or fragment, an
// escaped NUL or '/'.
std::optional<std::string> file_uri_path(std::string_view uri);

} // namespace comdlg
