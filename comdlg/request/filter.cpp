#include "request/filter.h"

#include "request/letter_case.h"

#include <algorithm>
#include <cstring>

namespace comdlg {

namespace {

std::string_view trim(std::string_view text)
{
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
    if (!list)
        return filters;
    while (*list) {
        const char *description = list;
        const char *pattern = description + std::strlen(description) + 1;
        if (!*pattern)
            return std::nullopt;
        filters.push_back({description, split_patterns(pattern)});
        list = pattern + std::strlen(pattern) + 1;
    }
    return filters;
}

size_t initial_filter(DWORD filter_index, size_t count)
{
    return filter_index >= 1 && filter_index <= count ? filter_index - 1 : 0;
}

bool match_pattern(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Greedy match, a character at a time, with one backtrack point: the last '*' seen.
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') { // a wildcard even where the name has a '*'
            star = p++;
            resume = n;
            continue;
        }
        if (p < pattern.size()) {
            FoldedCharacter in_name = folded_character(name, n);
            FoldedCharacter in_pattern = folded_character(pattern, p);
            if (pattern[p] == '?' || in_pattern.value == in_name.value) {
                p += in_pattern.size;
                n += in_name.size;
                continue;
            }
        }
        if (star == std::string_view::npos)
            return false;
        p = star + 1;
        resume += folded_character(name, resume).size;
        n = resume;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

namespace {

bool is_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// A '*' and then ASCII without wildcards, as "*.txt", looks at the name's
// end alone, from the last byte back while the name's bytes are ASCII.
FilterMatcher::FilterMatcher(const Filter *filter) : every_(!filter)
{
    for (size_t i = 0; filter && i < filter->patterns.size(); ++i) {
        const std::string &pattern = filter->patterns[i];
        if (pattern.size() > 1 && pattern[0] == '*' && pattern.find_first_of("*?", 1) == std::string::npos &&
            pattern != "*.*" && is_ascii(pattern)) {
            std::string end = pattern.substr(1);
            std::transform(end.begin(), end.end(), end.begin(), ascii_lower);
            patterns_.push_back({Pattern::suffix, std::move(end), pattern});
        } else {
            patterns_.push_back({Pattern::general, pattern, pattern});
        }
    }
}

bool FilterMatcher::Pattern::takes(std::string_view name) const
{
    if (kind == general)
        return match_pattern(pattern, name);
    if (name.size() < text.size()) // a character that folds to ASCII is never shorter than it
        return false;
    for (size_t i = 1; i <= text.size(); ++i) {
        char c = name[name.size() - i];
        if (static_cast<unsigned char>(c) >= 0x80)
            return match_pattern(pattern, name);
        if (ascii_lower(c) != text[text.size() - i])
            return false;
    }
    return true;
}

bool FilterMatcher::operator()(std::string_view name) const
{
    return every_ || std::any_of(patterns_.begin(), patterns_.end(),
                                 [&](const Pattern &pattern) { return pattern.takes(name); });
}

std::string filter_extension(const Filter &filter)
{
    if (filter.patterns.empty())
        return {};
    std::string_view pattern = filter.patterns.front();
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0)
        return {};
    std::string_view extension = pattern.substr(2);
    if (extension.find_first_of("*?.") != std::string_view::npos)
        return {};
    return std::string(extension);
}

} // namespace comdlg
