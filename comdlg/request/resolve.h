// What Enter does with the text in the file-name box, or with a listed entry.
#pragma once

#include "request/filter.h"
#include "request/record.h"

#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <string>
#include <string_view>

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

// The names of one folder as a dialog has read them: hands each name to
// visit once, in any order ("." and ".." may be among them or not).
using NameVisit = std::function<void(std::string_view name)>;
using FolderNames = std::function<void(const NameVisit &visit)>;

// The typed text, taken against the folder shown and the filter in force:
// quotes around it and spaces after it are dropped, "~" is the home folder,
// a name without extension is tried with the filter's extension, then the
// default one, then as typed, a name ending in a dot that no file has loses
// its final dots, and a name that matches exactly one file when case is
// ignored chooses that file. Where a name is not there as typed, the names
// of its folder are looked through once for one that differs in case alone:
// those of the folder shown come from shown_names, which the dialog fills
// from what it has read (none given: read from the disk), any other folder
// is read from the disk, once.
Resolution resolve_typed(std::string_view typed, const std::string &folder, const Filter *filter,
                         const TypedContext &context, const FolderNames &shown_names = {});

// An absolute path that another dialog chose: a file or folder that is there
// is taken as it is, whatever its name holds; otherwise its last part is
// taken as a name typed in its folder (quotes, patterns, the extensions and
// the case fallback as resolve_typed has them).
Resolution resolve_chosen(const std::string &path, const Filter *filter, const TypedContext &context);

// A listed entry, taken as the entry it is: a folder opens, a file is chosen.
Resolution resolve_entry(const std::string &path);

} // namespace comdlg
