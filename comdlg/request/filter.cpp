/*
 * Parses the request's NUL-separated filter list into Filters and matches names against their
 * patterns, folding case only for ASCII letters. split_patterns cuts each pattern string into
 * trimmed pieces. FilterMatcher sorts each pattern once: a plain "*suffix" becomes a folded end
 * comparison, and anything else goes to match_pattern. filter_extension takes a filter's first
 * pattern as the extension it stands for.
 */
#include "request/filter.h"

#include <algorithm>
#include <cstring>

namespace comdlg {

namespace {

std::string_view trim(std::string_view text)
{
    // Only spaces are trimmed; tabs stay.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

std::vector<std::string> split_patterns(std::string_view text)
{
    std::vector<std::string> patterns;
    // Using <= lets the piece after the last ';' be visited, and empty pieces are dropped: "*.a;
    // ;*.b" gives "*.a" and "*.b".
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find(';', start), text.size());
        std::string_view pattern = trim(text.substr(start, end - start));
        if (!pattern.empty())
            patterns.emplace_back(pattern);
        start = end + 1;
    }
    return patterns;
}

std::optional<std::vector<Filter>> parse_filters(const char *list)
{
    std::vector<Filter> filters;
    // A null list is an empty list, not nullopt.
    if (!list)
        return filters;
    while (*list) {
        const char *description = list;
        const char *pattern = description + std::strlen(description) + 1;
        // A description followed by the list's closing empty string has no pattern: "Text\0\0" is
        // nullopt.
        if (!*pattern)
            return std::nullopt;
        filters.push_back({description, split_patterns(pattern)});
        list = pattern + std::strlen(pattern) + 1;
    }
    return filters;
}

size_t initial_filter(DWORD filter_index, size_t count)
{
    // nFilterIndex is 1-based, so 2 with two pairs gives 1, while 0 or 3 gives 0.
    return filter_index >= 1 && filter_index <= count ? filter_index - 1 : 0;
}

bool match_pattern(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Greedy match with one backtrack point: the last '*' seen.
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') { // a wildcard even where the name has a '*'
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "a*" takes "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// A '*' and then no wildcard, as "*.txt", looks at the name's end alone.
FilterMatcher::FilterMatcher(const Filter *filter) : every_(!filter)
{
    for (size_t i = 0; filter && i < filter->patterns.size(); ++i) {
        std::string_view pattern = filter->patterns[i];
        // "*.TXT" becomes the suffix ".txt". "*" and "*.*" stay general, where match_pattern takes
        // every name.
        if (pattern.size() > 1 && pattern[0] == '*' && pattern.find_first_of("*?", 1) == std::string_view::npos &&
            pattern != "*.*") {
            std::string end(pattern.substr(1));
            std::transform(end.begin(), end.end(), end.begin(), fold);
            patterns_.push_back({Pattern::suffix, std::move(end)});
        } else {
            patterns_.push_back({Pattern::general, std::string(pattern)});
        }
    }
}

bool FilterMatcher::operator()(std::string_view name) const
{
    if (every_)
        return true;
    for (const Pattern &pattern : patterns_) {
        const std::string &text = pattern.text;
        // Suffix text is already folded, so only the name's bytes are folded here.
        if (pattern.kind == Pattern::general ? match_pattern(text, name)
                                             : name.size() >= text.size() &&
                                                   std::equal(text.begin(), text.end(), name.end() - static_cast<long>(text.size()),
                                                              [](char a, char b) { return a == fold(b); }))
            return true;
    }
    return false;
}

std::string filter_extension(const Filter &filter)
{
    if (filter.patterns.empty())
        return {};
    std::string_view pattern = filter.patterns.front();
    // "*.txt" gives "txt". "*.", "*.*" and "*.tar.gz" give nothing.
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0)
        return {};
    std::string_view extension = pattern.substr(2);
    if (extension.find_first_of("*?.") != std::string_view::npos)
        return {};
    return std::string(extension);
}

} // namespace comdlg
