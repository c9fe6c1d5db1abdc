/*
 * Decides what Enter does with typed text. resolve_typed makes the text absolute. A last part with
 * wildcards becomes a filter for its parent, an existing folder is opened, and anything else goes
 * to choose_file, which tries extensions and applies OFN_FILEMUSTEXIST. Each refusal carries one
 * of the two messages defined here.
 */
#include "resolve.h"

#include "path.h"

#include <sys/stat.h>

namespace comdlg {

const char path_does_not_exist[] = "Path does not exist";
const char file_does_not_exist[] = "File does not exist";

namespace {

bool is_folder(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_file(const std::string &path)
{
    struct stat info;
    // Anything that exists and is not a folder counts as a file.
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

Resolution refuse(const char *message)
{
    Resolution r;
    r.kind = Resolution::refuse;
    r.message = message;
    return r;
}

Resolution found(Resolution::Kind kind, std::string path, std::string pattern = {})
{
    Resolution r;
    r.kind = kind;
    r.path = std::move(path);
    r.pattern = std::move(pattern);
    return r;
}

// A name without an extension is tried with the filter's extension, then
// with the default one, then as typed; the first that exists is taken.
Resolution choose_file(const std::string &path, const TypedContext &context)
{
    bool has_extension = file_offsets(path).extension != 0;
    std::string candidates[3];
    size_t count = 0;
    // With filter extension "ext" and default "txt", typing "notes" tries notes.ext, then
    // notes.txt, then notes.
    if (!has_extension && !context.filter_extension.empty())
        candidates[count++] = path + "." + context.filter_extension;
    if (!has_extension && !context.default_extension.empty())
        candidates[count++] = path + "." + context.default_extension;
    candidates[count++] = path;
    for (size_t i = 0; i < count; ++i)
        if (is_file(candidates[i]))
            return found(Resolution::choose, candidates[i]);
    if (context.flags & OFN_FILEMUSTEXIST)
        return refuse(file_does_not_exist);
    // When nothing exists and existence is not required, the default extension is added but the
    // filter's is not.
    if (!has_extension && !context.default_extension.empty())
        return found(Resolution::choose, path + "." + context.default_extension);
    return found(Resolution::choose, path);
}

} // namespace

Resolution resolve_typed(std::string_view typed, const TypedContext &context)
{
    if (typed.empty())
        return {};
    // A trailing slash is noted here, before normalize strips it.
    bool names_a_folder = typed.back() == '/';
    std::string path = absolute_path(typed, context.folder, context.home);
    std::string parent = parent_of(path);
    // The last component follows the parent's slash. With parent "/" only one byte is skipped:
    // "/a*" gives "a*" and "/tmp/a*" gives "a*".
    std::string last = path.substr(parent.size() == 1 ? 1 : parent.size() + 1);

    // With a trailing slash a wildcard name is not a filter. It opens only if a folder of that
    // exact name exists and is refused otherwise.
    if (last.find_first_of("*?") != std::string::npos && !names_a_folder) {
        if (!is_folder(parent))
            return refuse(path_does_not_exist);
        return found(Resolution::set_filter, parent, last);
    }
    if (is_folder(path))
        return found(Resolution::open_folder, path);
    bool path_must_exist = context.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    // A trailing slash on something that is not a folder is refused whatever the flags.
    if (names_a_folder || (path_must_exist && !is_folder(parent)))
        return refuse(path_does_not_exist);
    return choose_file(path, context);
}

} // namespace comdlg
