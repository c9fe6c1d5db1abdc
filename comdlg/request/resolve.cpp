#include "request/resolve.h"

#include "request/path.h"

#include <cerrno>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace comdlg {

const char path_does_not_exist[] = "Path does not exist";
const char file_does_not_exist[] = "File does not exist";
const char access_denied[] = "Access denied";

TypedContext typed_context(const Request &request, const std::string &home)
{
    return {home, request.default_extension, request.flags};
}

namespace {

enum class Kind { missing, folder, file, denied };

Kind kind_of(const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == EACCES ? Kind::denied : Kind::missing;
    return S_ISDIR(info.st_mode) ? Kind::folder : Kind::file;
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

// What the box holds once quotes around it and spaces after it are gone.
std::string_view cleaned(std::string_view typed)
{
    while (!typed.empty() && typed.back() == ' ')
        typed.remove_suffix(1);
    if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"')
        typed = typed.substr(1, typed.size() - 2);
    return typed;
}

// The one file in folder whose name is name when case is ignored; empty
// when there is none or more than one.
std::string only_case_match(const std::string &folder, const std::string &name)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return {};
    std::string match;
    int count = 0;
    while (const dirent *entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) != 0)
            continue;
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && !S_ISDIR(info.st_mode) && ++count == 1)
            match = entry->d_name;
    }
    closedir(dir);
    return count == 1 ? join_path(folder, match) : std::string();
}

// The name without the dots and spaces that end it, as the platform keeps
// it; empty when nothing else is left of the name.
std::string without_final_dots(const std::string &path)
{
    std::string_view name = last_name(path);
    size_t kept = name.find_last_not_of(". ");
    return kept == std::string_view::npos ? std::string() : path.substr(0, path.size() - name.size() + kept + 1);
}

// A name without an extension is tried with the filter's extension, then
// with the default one, then as typed; one ending in a dot as typed, then
// without its final dots. The first that exists is taken, and only then a
// name that differs in case alone.
Resolution choose_file(const std::string &path, const std::string &filter_extension, const TypedContext &context)
{
    bool has_extension = names_extension(path);
    std::string candidates[3];
    size_t count = 0;
    if (!has_extension && !filter_extension.empty())
        candidates[count++] = path + "." + filter_extension;
    if (!has_extension && !context.default_extension.empty())
        candidates[count++] = path + "." + context.default_extension;
    candidates[count++] = path;
    std::string shorter = path.back() == '.' ? without_final_dots(path) : std::string();
    if (!shorter.empty())
        candidates[count++] = shorter;
    bool denied = false;
    for (size_t i = 0; i < count; ++i) {
        Kind kind = kind_of(candidates[i]);
        if (kind == Kind::file)
            return found(Resolution::choose, candidates[i]);
        denied = denied || kind == Kind::denied;
    }
    std::string folder = parent_of(path);
    for (size_t i = 0; i < count; ++i) {
        std::string match = only_case_match(folder, std::string(last_name(candidates[i])));
        if (!match.empty())
            return found(Resolution::choose, match);
    }
    if (denied)
        return refuse(access_denied);
    if (context.flags & OFN_FILEMUSTEXIST)
        return refuse(file_does_not_exist);
    if (!has_extension && !context.default_extension.empty())
        return found(Resolution::choose, path + "." + context.default_extension);
    return found(Resolution::choose, candidates[count - 1]);
}

Resolution refuse_folder(Kind kind)
{
    return refuse(kind == Kind::denied ? access_denied : path_does_not_exist);
}

// An absolute path, named as a folder when it ends in '/'.
Resolution resolve_path(const std::string &path, bool names_a_folder, const Filter *filter,
                        const TypedContext &context)
{
    Kind kind = kind_of(path);
    if (kind == Kind::folder)
        return found(Resolution::open_folder, path);
    if (kind == Kind::denied)
        return refuse(access_denied);
    Kind parent_kind = kind_of(parent_of(path));
    bool path_must_exist = context.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (names_a_folder || (path_must_exist && parent_kind != Kind::folder))
        return refuse_folder(parent_kind == Kind::folder ? Kind::missing : parent_kind);
    return choose_file(path, filter ? filter_extension(*filter) : std::string(), context);
}

} // namespace

Resolution resolve_typed(std::string_view typed, const std::string &folder, const Filter *filter,
                         const TypedContext &context)
{
    typed = cleaned(typed);
    if (typed.empty())
        return {};
    if (typed.find('\0') != std::string_view::npos) // no name holds one; the system would cut the path there
        return refuse(file_does_not_exist);
    TypedParts parts = split_typed(typed, folder, context.home);
    if (parts.name.find_first_of("*?") != std::string::npos) {
        Kind kind = kind_of(parts.folder);
        if (kind != Kind::folder)
            return refuse_folder(kind);
        return found(Resolution::set_filter, parts.folder, parts.name);
    }
    bool names_a_folder = typed.back() == '/' || typed == "~"; // "~" is the home folder, never a file
    return resolve_path(absolute_path(typed, folder, context.home), names_a_folder, filter, context);
}

Resolution resolve_chosen(const std::string &path, const Filter *filter, const TypedContext &context)
{
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return refuse(file_does_not_exist);
    std::string literal = normalize(path);
    Kind kind = kind_of(literal);
    if (kind == Kind::file)
        return found(Resolution::choose, literal);
    if (kind == Kind::folder)
        return found(Resolution::open_folder, literal);
    std::string folder = parent_of(literal);
    return resolve_typed(last_name(literal), folder, filter, context);
}

Resolution resolve_entry(const std::string &path)
{
    switch (kind_of(path)) {
    case Kind::folder: return found(Resolution::open_folder, path);
    case Kind::file: return found(Resolution::choose, path);
    case Kind::denied: return refuse(access_denied);
    case Kind::missing: break;
    }
    return refuse(file_does_not_exist);
}

} // namespace comdlg
