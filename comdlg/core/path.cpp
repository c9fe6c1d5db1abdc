/*
 * Works on path text without touching the disk. normalize collapses an absolute path.
 * absolute_path makes typed text absolute against the home folder or the current folder. parent_of
 * cuts the last component. file_offsets finds where the name and its extension start.
 */
#include "path.h"

#include <vector>

namespace comdlg {

std::string normalize(std::string_view absolute)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0; start < absolute.size();) {
        size_t end = std::min(absolute.find('/', start), absolute.size());
        std::string_view part = absolute.substr(start, end - start);
        // ".." at the root stays at the root, so "/a/../../b" becomes "/b".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        // For the last part, end is the size, so start moves past it and the loop ends.
        start = end + 1;
    }
    std::string path;
    for (std::string_view part : parts)
        path.append("/").append(part);
    // When no part is left, as for "/" or "/..", the result is the root.
    return path.empty() ? "/" : path;
}

std::string absolute_path(std::string_view typed, const std::string &folder, const std::string &home)
{
    // Only a bare "~" or "~/" is expanded. "~user" and "~x" are treated as relative names.
    if (typed == "~" || typed.substr(0, 2) == "~/")
        return normalize(home + "/" + std::string(typed.substr(1)));
    if (!typed.empty() && typed[0] == '/')
        return normalize(typed);
    return normalize(folder + "/" + std::string(typed));
}

std::string parent_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    // A path with no slash, or with its only slash at the front such as "/a", has the root as its
    // parent.
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

Offsets file_offsets(std::string_view path)
{
    Offsets offsets;
    size_t slash = path.rfind('/');
    offsets.file = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view name = path.substr(offsets.file);
    size_t dot = name.rfind('.');
    // A dot followed by a space later in the name does not start an extension: "a.b c" has none.
    // "dot." gets an extension offset equal to its length, an empty extension. Otherwise extension
    // keeps its default.
    if (dot != std::string_view::npos && name.find(' ', dot) == std::string_view::npos)
        offsets.extension = offsets.file + dot + 1;
    return offsets;
}

} // namespace comdlg
