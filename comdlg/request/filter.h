// The request's filter list and the patterns of its pairs.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comdlg {

struct Filter {
    std::string description;
    std::vector<std::string> patterns; // the pattern string split at ';'
};

// Pairs of NUL-terminated strings ended by an empty one. No list at all is an
// empty one; a description without its pattern is nullopt.
std::optional<std::vector<Filter>> parse_filters(const char *list);

// A pattern string split at ';', each pattern without spaces around it.
std::vector<std::string> split_patterns(std::string_view text);

// The 0-based pair that nFilterIndex names; 0 or out of range is the first.
size_t initial_filter(DWORD filter_index, size_t count);

// A byte as names are compared with case ignored: ASCII letters in lower
// case, every other byte as it is. Inline: ordering a big list folds every
// byte it compares.
inline char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive match of one pattern with '*' and '?'; "*.*" takes every name.
bool match_pattern(std::string_view pattern, std::string_view name);

// A filter's patterns, each sorted out once, for matching many names: whether
// any of them takes a name, without looking again at every pattern for each name.
class FilterMatcher {
public:
    explicit FilterMatcher(const Filter *filter); // none takes every name
    bool operator()(std::string_view name) const;

private:
    struct Pattern {
        enum Kind { suffix, general } kind;
        std::string text; // suffix: the end after '*', folded; general: the pattern
    };
    std::vector<Pattern> patterns_;
    bool every_; // no filter
};

// The extension a filter stands for: its first pattern when that is "*.xxx"
// without other wildcards; empty otherwise.
std::string filter_extension(const Filter &filter);

} // namespace comdlg
