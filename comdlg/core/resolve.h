// What Enter does with the text in the file-name box.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <string_view>

namespace comdlg {

struct TypedContext {
    std::string folder;            // the folder shown, absolute and normalized
    std::string home;              // for "~"
    std::string filter_extension;  // of the filter shown; may be empty
    std::string default_extension; // lpstrDefExt; may be empty
    DWORD flags = 0;               // OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST
};

struct Resolution {
    enum Kind { nothing, open_folder, set_filter, choose, refuse };
    Kind kind = nothing;
    std::string path;    // open_folder, set_filter: the folder to show; choose: the file
    std::string pattern; // set_filter
    const char *message = nullptr; // refuse: "Path does not exist" or "File does not exist"
};

extern const char path_does_not_exist[];
extern const char file_does_not_exist[];

Resolution resolve_typed(std::string_view typed, const TypedContext &context);

} // namespace comdlg
