// What Enter does with the text in the file-name box, or with a listed entry.
#pragma once

#include "request/filter.h"
#include "request/record.h"

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <string_view>
#include <vector>

namespace comdlg {

// What the request fixes for every typed name.
struct TypedContext {
    std::string home;              // for "~"
    std::string default_extension; // lpstrDefExt; may be empty
    DWORD flags = 0;               // OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST
};

TypedContext typed_context(const Request &request, const std::string &home);

struct Resolution {
    enum Kind { nothing, open_folder, set_filter, choose, refuse };
    Kind kind = nothing;
    std::string path;    // open_folder, set_filter: the folder to show; choose: the file
    std::string pattern; // set_filter: the pattern text, its patterns split at ';'
    const char *message = nullptr; // refuse: one of the messages below
};

extern const char path_does_not_exist[];
extern const char file_does_not_exist[];
extern const char access_denied[];

// What a path is on the disk, as resolving asks it.
enum class PathKind { missing, folder, file, denied };

// What the rules below ask of the disk, and nothing else: they read no disk
// themselves. request/disk_facts.h answers from the disk; a dialog may
// answer the folder it shows from the names it has read.
class PathFacts {
public:
    virtual ~PathFacts() = default;
    virtual PathKind kind_of(const std::string &path) const = 0;
    // For each target, the names in folder equal to it when case is ignored.
    virtual std::vector<std::vector<std::string>> case_matches(const std::string &folder,
                                                               const std::vector<std::string_view> &targets) const = 0;
};

// The typed text, taken against the folder shown and the filter in force:
// quotes around it and spaces after it are dropped, "~" is the home folder,
// a name without extension is tried with the filter's extension, then the
// default one, then as typed, a name ending in a dot that no file has loses
// its final dots, and a name that matches exactly one file when case is
// ignored chooses that file. Text that names nothing as typed, in the forms
// a file manager drops and shell users paste ('/a/my file.txt', my\ file.txt,
// file:///a/my%20file.txt), is taken as the path it spells where that names
// something. Where a name is not there as typed, the names of its folder are
// looked through once for one that differs in case alone.
Resolution resolve_typed(std::string_view typed, const std::string &folder, const Filter *filter,
                         const TypedContext &context, const PathFacts &facts);

// An absolute path that another dialog chose: a file or folder that is there
// is taken as it is, whatever its name holds; otherwise its last part is
// taken as a name typed in its folder (quotes, patterns, the extensions and
// the case fallback as resolve_typed has them). A final '/' names a folder,
// as in typed text: a file so named is not taken.
Resolution resolve_chosen(const std::string &path, const Filter *filter, const TypedContext &context,
                          const PathFacts &facts);

// A listed entry, taken as the entry it is: a folder opens, a file is chosen.
Resolution resolve_entry(const std::string &path, const PathFacts &facts);

} // namespace comdlg
