/*
 * Path text is handled with '/' as the only separator and without touching the disk. normalize
 * folds ".", ".." and repeated slashes. absolute_path resolves typed text against home or the
 * folder shown, then normalizes it. split_typed, parent_of, last_name and join_path cut and join
 * components. extension_dot decides what counts as an extension for both names_extension and
 * file_offsets, so the two always agree.
 */
#include "request/path.h"

#include <vector>

namespace comdlg {

std::string normalize(std::string_view absolute)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0; start < absolute.size();) {
        // When no '/' is left, find gives npos and min clamps it to the size, so the last
        // component is still taken and start then passes the end.
        size_t end = std::min(absolute.find('/', start), absolute.size());
        std::string_view part = absolute.substr(start, end - start);
        // Popping only from a non-empty list keeps ".." above the root at the root: "/../a" leaves
        // just "a", giving "/a".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string path;
    for (std::string_view part : parts)
        path.append("/").append(part);
    // No parts left, as for "/" or "/a/..", means the root.
    return path.empty() ? "/" : path;
}

bool starts_at_home(std::string_view typed)
{
    return typed == "~" || typed.substr(0, 2) == "~/";
}

std::string absolute_path(std::string_view typed, const std::string &folder, const std::string &home)
{
    if (starts_at_home(typed))
        return normalize(home + "/" + std::string(typed.substr(1)));
    if (!typed.empty() && typed[0] == '/')
        return normalize(typed);
    return normalize(folder + "/" + std::string(typed));
}

TypedParts split_typed(std::string_view typed, const std::string &folder, const std::string &home)
{
    std::string_view name = last_name(typed);
    // The folder part keeps its final '/', so "a/b.txt" gives "a/". A bare name gives an empty
    // folder part, which absolute_path turns into folder itself.
    std::string_view folder_part = typed.substr(0, typed.size() - name.size());
    return {std::string(folder_part), absolute_path(folder_part, folder, home), std::string(name)};
}

std::string parent_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    // A slash at 0 is a top-level path such as "/a", whose parent is the root.
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string_view last_name(std::string_view path)
{
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string join_path(const std::string &folder, std::string_view name)
{
    return folder + (folder == "/" ? "" : "/") + std::string(name);
}

namespace {

// The last dot of the last component when no space follows it, else npos.
size_t extension_dot(std::string_view path)
{
    size_t dot = path.rfind('.');
    // A '/' or space after the last dot puts it in a folder name or mid-name, as in "a.b/c" or
    // "v1. final", so neither names an extension.
    if (dot == std::string_view::npos || path.find_first_of("/ ", dot) != std::string_view::npos)
        return std::string_view::npos;
    return dot;
}

} // namespace

bool names_extension(std::string_view path)
{
    return extension_dot(path) != std::string_view::npos;
}

Offsets file_offsets(std::string_view path, bool has_default_extension)
{
    Offsets offsets;
    // For "/a/b.txt", file is 3 and extension is 5, just past the dot at 4.
    offsets.file = path.size() - last_name(path).size();
    size_t dot = extension_dot(path);
    if (dot == std::string_view::npos)
        offsets.extension = has_default_extension ? 0 : path.size();
    else
        offsets.extension = dot + 1; // a final dot: the NUL's offset
    return offsets;
}

} // namespace comdlg
