#include "request/resolve.h"

#include "request/letter_case.h"
#include "request/path.h"
#include "request/uri.h"

#include <optional>
#include <vector>

namespace comdlg {

const char path_does_not_exist[] = "Path does not exist";
const char file_does_not_exist[] = "File does not exist";
const char access_denied[] = "Access denied";

TypedContext typed_context(const Request &request, const std::string &home)
{
    return {home, request.default_extension, request.flags};
}

namespace {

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

// The path of the one name in folder, of those given, that is of the kind
// wanted; empty when there is none or more than one.
std::string only_of_kind(const PathFacts &facts, const std::string &folder, const std::vector<std::string> &names,
                         PathKind wanted)
{
    std::string match;
    int count = 0;
    for (const std::string &name : names)
        if (facts.kind_of(join_path(folder, name)) == wanted && ++count == 1)
            match = join_path(folder, name);
    return count == 1 ? match : std::string();
}

// The one folder in folder whose name is name when case is ignored.
std::string only_case_folder(const PathFacts &facts, const std::string &folder, std::string_view name)
{
    return only_of_kind(facts, folder, facts.case_matches(folder, {name})[0], PathKind::folder);
}

// What a normalized path names, each folder part of it that is not there
// taken as the one folder whose name differs from it in case alone.
struct Located {
    PathKind kind;
    std::string path;
};
Located locate(const std::string &path, const PathFacts &facts)
{
    PathKind kind = facts.kind_of(path);
    if (kind != PathKind::missing || path == "/")
        return {kind, path};
    Located parent = locate(parent_of(path), facts);
    if (parent.kind != PathKind::folder)
        return parent;
    std::string_view name = last_name(path);
    std::string moved = join_path(parent.path, name);
    if (moved != path && (kind = facts.kind_of(moved)) != PathKind::missing)
        return {kind, moved};
    std::string match = only_case_folder(facts, parent.path, name);
    return match.empty() ? Located{PathKind::missing, moved} : Located{PathKind::folder, match};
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
// name that differs in case alone: the name as typed as a folder, then each
// of them as a file.
Resolution choose_file(const std::string &path, const std::string &filter_extension, const TypedContext &context,
                       const PathFacts &facts)
{
    bool has_extension = names_extension(path);
    std::string candidates[3];
    size_t count = 0;
    if (!has_extension && !filter_extension.empty())
        candidates[count++] = path + "." + filter_extension;
    if (!has_extension && !context.default_extension.empty())
        candidates[count++] = path + "." + context.default_extension;
    size_t as_typed = count;
    candidates[count++] = path;
    std::string shorter = path.back() == '.' ? without_final_dots(path) : std::string();
    if (!shorter.empty())
        candidates[count++] = shorter;
    bool denied = false;
    for (size_t i = 0; i < count; ++i) {
        PathKind kind = facts.kind_of(candidates[i]);
        if (kind == PathKind::file)
            return found(Resolution::choose, candidates[i]);
        denied = denied || kind == PathKind::denied;
    }
    std::string folder = parent_of(path);
    std::vector<std::string_view> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back(last_name(candidates[i]));
    std::vector<std::vector<std::string>> matches = facts.case_matches(folder, names);
    std::string other_case = only_of_kind(facts, folder, matches[as_typed], PathKind::folder);
    if (!other_case.empty())
        return found(Resolution::open_folder, other_case);
    for (size_t i = 0; i < count; ++i) {
        std::string match = only_of_kind(facts, folder, matches[i], PathKind::file);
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

Resolution refuse_folder(PathKind kind)
{
    return refuse(kind == PathKind::denied ? access_denied : path_does_not_exist);
}

// An absolute path, named as a folder when it ends in '/'.
Resolution resolve_path(const std::string &typed_path, bool names_a_folder, const Filter *filter,
                        const TypedContext &context, const PathFacts &facts)
{
    PathKind kind = facts.kind_of(typed_path);
    Located parent{PathKind::folder, parent_of(typed_path)};
    std::string path = typed_path;
    if (kind == PathKind::missing) {
        parent = locate(parent.path, facts);
        path = join_path(parent.path, last_name(typed_path));
        if (path != typed_path)
            kind = facts.kind_of(path);
    }
    if (kind == PathKind::folder)
        return found(Resolution::open_folder, path);
    if (kind == PathKind::denied || parent.kind == PathKind::denied)
        return refuse(access_denied);
    bool path_must_exist = context.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (parent.kind != PathKind::folder && (names_a_folder || path_must_exist))
        return refuse(path_does_not_exist);
    if (names_a_folder) {
        std::string other_case = only_case_folder(facts, parent.path, last_name(path));
        return other_case.empty() ? refuse(path_does_not_exist) : found(Resolution::open_folder, other_case);
    }
    return choose_file(path, filter ? filter_extension(*filter) : std::string(), context, facts);
}

// The text as typed: a pattern, or a path.
Resolution as_typed(std::string_view typed, const std::string &folder, const Filter *filter,
                    const TypedContext &context, const PathFacts &facts)
{
    if (starts_at_home(typed) && context.home.empty())
        return refuse(path_does_not_exist);
    TypedParts parts = split_typed(typed, folder, context.home);
    if (parts.name.find_first_of("*?") != std::string::npos) {
        Located pattern_folder = locate(parts.folder, facts);
        if (pattern_folder.kind != PathKind::folder)
            return refuse_folder(pattern_folder.kind);
        return found(Resolution::set_filter, pattern_folder.path, parts.name);
    }
    bool names_a_folder = typed.back() == '/' || typed == "~"; // "~" is the home folder, never a file
    return resolve_path(absolute_path(typed, folder, context.home), names_a_folder, filter, context, facts);
}

// What text spells as a shell reads one word, quotes and backslashes gone,
// or the path of a file:// URI: what a file manager drops into a terminal.
// Nothing when that is the text itself, or more than one word.
std::optional<std::string> spelled(std::string_view text)
{
    std::string word;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\'') {
            size_t end = text.find('\'', i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            word.append(text.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
        } else if (c == ' ' || c == '\t') {
            return std::nullopt;
        } else {
            word += c;
        }
    }
    if (word.compare(0, 7, "file://") == 0) {
        std::optional<std::string> path = file_uri_path(word);
        return path && !path->empty() ? path : std::nullopt;
    }
    return word.empty() || word == text ? std::nullopt : std::optional<std::string>(word);
}

// Whether a resolution names something there: a folder, a pattern or a file.
bool names_what_is_there(const Resolution &resolution, const PathFacts &facts)
{
    return resolution.kind == Resolution::open_folder || resolution.kind == Resolution::set_filter ||
           (resolution.kind == Resolution::choose && facts.kind_of(resolution.path) == PathKind::file);
}

Resolution typed_in(std::string_view typed, const std::string &folder, const Filter *filter,
                    const TypedContext &context, const PathFacts &facts);

// An absolute path taken as it is when it is there, else its last part as
// typed in its folder.
Resolution chosen_in(const std::string &path, const Filter *filter, const TypedContext &context,
                     const PathFacts &facts)
{
    std::string literal = normalize(path);
    PathKind kind = facts.kind_of(literal);
    if (kind == PathKind::folder)
        return found(Resolution::open_folder, literal);
    bool names_a_folder = path.back() == '/';
    if (kind == PathKind::file && !names_a_folder)
        return found(Resolution::choose, literal);
    std::string name(last_name(literal));
    return typed_in(names_a_folder ? name + "/" : name, parent_of(literal), filter, context, facts);
}

// The text as typed; where that names nothing there, the path it spells,
// if that does.
Resolution typed_in(std::string_view typed, const std::string &folder, const Filter *filter,
                    const TypedContext &context, const PathFacts &facts)
{
    typed = cleaned(typed);
    if (typed.empty())
        return {};
    if (typed.find('\0') != std::string_view::npos) // no name holds one; the system would cut the path there
        return refuse(file_does_not_exist);
    Resolution taken = as_typed(typed, folder, filter, context, facts);
    if (taken.kind != Resolution::set_filter && names_what_is_there(taken, facts))
        return taken;
    std::optional<std::string> path = spelled(typed);
    if (!path)
        return taken;
    std::string absolute = typed[0] == '~' || (*path)[0] == '/' ? absolute_path(*path, folder, context.home)
                                                                : folder + "/" + *path;
    Resolution spelled_out = chosen_in(absolute, filter, context, facts);
    return names_what_is_there(spelled_out, facts) ? spelled_out : taken;
}

} // namespace

Resolution resolve_typed(std::string_view typed, const std::string &folder, const Filter *filter,
                         const TypedContext &context, const PathFacts &facts)
{
    return typed_in(typed, folder, filter, context, facts);
}

Resolution resolve_chosen(const std::string &path, const Filter *filter, const TypedContext &context,
                          const PathFacts &facts)
{
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return refuse(file_does_not_exist);
    return chosen_in(path, filter, context, facts);
}

Resolution resolve_entry(const std::string &path, const PathFacts &facts)
{
    switch (facts.kind_of(path)) {
    case PathKind::folder: return found(Resolution::open_folder, path);
    case PathKind::file: return found(Resolution::choose, path);
    case PathKind::denied: return refuse(access_denied);
    case PathKind::missing: break;
    }
    return refuse(file_does_not_exist);
}

} // namespace comdlg
