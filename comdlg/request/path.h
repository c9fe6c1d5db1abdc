// Paths as the dialog handles them: byte strings, '/' the only separator.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace comdlg {

// An absolute path without ".", ".." or repeated slashes, worked out on the
// text alone so that links stay as browsed. ".." above the root is the root.
std::string normalize(std::string_view absolute);

// Whether typed text starts at the home folder: "~" or "~/...".
bool starts_at_home(std::string_view typed);

// The text typed in the file-name box, made absolute against the folder
// shown; "~" and "~/..." are taken from home.
std::string absolute_path(std::string_view typed, const std::string &folder, const std::string &home);

// Typed text split at its last '/': the folder part as typed, with that '/'
// (empty for a bare name), the folder it names, made absolute as above, and
// the last part as typed. A bare "~" is a name here: home is "~/".
struct TypedParts {
    std::string folder_part;
    std::string folder;
    std::string name;
};
TypedParts split_typed(std::string_view typed, const std::string &folder, const std::string &home);

// The folder part of a normalized path ("/" for "/a").
std::string parent_of(const std::string &path);

// The last component of a path: what follows its last '/'.
std::string_view last_name(std::string_view path);

// A name in a folder: folder + '/' + name, with one '/' below the root.
std::string join_path(const std::string &folder, std::string_view name);

// Whether the last component names an extension: a dot with no space after
// it ("notes." names an empty one).
bool names_extension(std::string_view path);

// Where the last component starts, and where its extension starts: after
// the last dot of the name, so the path's length (its NUL) for a name
// ending in a dot; without an extension 0, or the path's length when there
// is no default extension.
struct Offsets {
    size_t file = 0;
    size_t extension = 0;
};
Offsets file_offsets(std::string_view path, bool has_default_extension);

} // namespace comdlg
