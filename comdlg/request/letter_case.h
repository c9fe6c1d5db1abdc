// Names compared with case ignored, as the platform compares them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace comdlg {

// An ASCII letter in lower case, any other byte as it is.
inline char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One character of a name with its case folded: how many bytes it takes and
// what it is in lower case. A UTF-8 character folds by the C library's own
// mapping, whatever locale the program runs in; a byte that starts no UTF-8
// character is a character of its own, equal to the same byte alone.
struct FoldedCharacter {
    size_t size;
    uint32_t value;
};
FoldedCharacter fold_non_ascii(std::string_view text, size_t at);
inline FoldedCharacter folded_character(std::string_view text, size_t at)
{
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80)
        return {1, static_cast<unsigned char>(ascii_lower(text[at]))};
    return fold_non_ascii(text, at);
}

// Whether two names are the same with case ignored. Nothing else is made
// alike: NFC and NFD spellings of a name stay two names.
bool same_ignoring_case(std::string_view a, std::string_view b);

// Whether text starts with prefix, case ignored.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

// Names looked through once for some targets: for each target, the names
// equal to it when case is ignored. Most names differ from every target in
// their first byte, and only that is looked at of them.
class CaseMatches {
public:
    explicit CaseMatches(const std::vector<std::string_view> &targets);
    void look_at(std::string_view name)
    {
        if (name.empty() || !may_start_[static_cast<unsigned char>(name[0])])
            return;
        uint32_t first = folded_character(name, 0).value;
        for (size_t i = 0; i < targets_.size(); ++i)
            if (first == firsts_[i] && same_ignoring_case(name, targets_[i]))
                found_[i].emplace_back(name);
    }
    std::vector<std::vector<std::string>> found() && { return std::move(found_); }

private:
    std::vector<std::string_view> targets_;
    std::vector<uint32_t> firsts_; // each target's first character, folded
    bool may_start_[256] = {};     // the first bytes of names that may match one: beyond ASCII, any
    std::vector<std::vector<std::string>> found_;
};

} // namespace comdlg
