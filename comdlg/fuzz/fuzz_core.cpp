// Fuzzes the filter-list parser and the typed-name resolver, and hands what
// they produce on to the matcher, the offsets and the answer.
// Input: a filter list, a 0xFF byte, then the typed text.
#include "answer.h"
#include "filter.h"
#include "path.h"
#include "resolve.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string input(reinterpret_cast<const char *>(data), size);
    size_t split = input.find('\xff');
    std::string list = input.substr(0, split) + std::string(2, '\0');
    std::string typed = split == std::string::npos ? std::string() : input.substr(split + 1);
    typed = typed.substr(0, typed.find('\0'));

    auto filters = comdlg::parse_filters(list.c_str());
    comdlg::Filter shown;
    if (filters && !filters->empty())
        shown = (*filters)[comdlg::initial_filter(2, filters->size())];

    comdlg::TypedContext context{"/root", "txt", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST};
    comdlg::Resolution resolution = comdlg::resolve_typed(typed, "/tmp", &shown, context);
    comdlg::matches(shown, typed);
    if (!resolution.pattern.empty())
        comdlg::match_pattern(resolution.pattern, typed);

    std::string path = comdlg::absolute_path(typed, "/tmp", "/root");
    char buffer[64];
    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = sizeof buffer;
    ofn.lpstrDefExt = "txt";
    ofn.Flags = OFN_NOCHANGEDIR;
    if (comdlg::deliver_choice(ofn, path, 1) == 0 && std::strlen(buffer) != path.size())
        __builtin_trap();
    return 0;
}
