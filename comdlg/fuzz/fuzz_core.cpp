// Fuzzes the filter-list parser, the typed-name resolver, the matcher, the
// natural order and printable names, each against what must hold of it.
// Input: a filter list, a 0xFF byte, then the typed text.
#include "fuzz/checks.h"
#include "request/filter.h"
#include "request/letter_case.h"
#include "terminal/browse/listing.h"
#include "request/path.h"
#include "request/printable.h"
#include "request/disk_facts.h"
#include "request/resolve.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using fuzz::check;

// Pattern matching done the slow, obvious way, a character at a time.
bool matches_slowly(std::string_view pattern, std::string_view name)
{
    // An empty pattern matches only an empty name.
    if (pattern.empty())
        return name.empty();
    // Steps by whole characters, using folded_character's size, so multi-byte characters are never
    // split.
    size_t first = name.empty() ? 0 : comdlg::folded_character(name, 0).size;
    // '*' either matches nothing or takes one character and stays in the pattern.
    if (pattern[0] == '*')
        return matches_slowly(pattern.substr(1), name) || (!name.empty() && matches_slowly(pattern, name.substr(first)));
    if (name.empty())
        return false;
    size_t in_pattern = comdlg::folded_character(pattern, 0).size;
    // '?' takes any one character. Anything else must be the same character ignoring case.
    return (pattern[0] == '?' || comdlg::same_ignoring_case(pattern.substr(0, in_pattern), name.substr(0, first))) &&
           matches_slowly(pattern.substr(in_pattern), name.substr(first));
}

// A strict weak order: irreflexive, asymmetric, transitive, and its
// equivalence (neither before the other) transitive too.
void check_order(const std::vector<std::string> &names)
{
    using comdlg::natural_less;
    for (const std::string &a : names) {
        check(!natural_less(a, a), "natural order is irreflexive");
        for (const std::string &b : names) {
            check(!(natural_less(a, b) && natural_less(b, a)), "natural order is asymmetric");
            // Because natural_less falls back to bytes, two different names must never be
            // equivalent.
            check(natural_less(a, b) || natural_less(b, a) || a == b, "only equal names are equivalent");
            for (const std::string &c : names)
                if (natural_less(a, b) && natural_less(b, c))
                    check(natural_less(a, c), "natural order is transitive");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string input(reinterpret_cast<const char *>(data), size);
    // With no 0xFF byte, the whole input is the filter list and the typed text is empty.
    size_t split = input.find('\xff');
    // Two NULs end the list the way a double-NUL filter string must end, whatever the input holds.
    std::string list = input.substr(0, split) + std::string(2, '\0');
    std::string typed = split == std::string::npos ? std::string() : input.substr(split + 1);

    auto filters = comdlg::parse_filters(list.c_str());
    comdlg::Filter shown;
    // A list that fails to parse or holds no pairs leaves shown with no patterns, so the matcher
    // check is skipped.
    if (filters && !filters->empty())
        shown = (*filters)[comdlg::initial_filter(2, filters->size())];
    // Both sides are kept to 12 bytes because the slow matcher branches at every '*'. The pattern
    // "*.*" is exempt from the comparison.
    for (const std::string &pattern : shown.patterns)
        if (pattern.size() <= 12 && typed.size() <= 12)
            check(comdlg::match_pattern(pattern, typed) == matches_slowly(pattern, typed) ||
                      pattern == "*.*",
                  "the matcher agrees with the slow one");

    comdlg::TypedContext context{"/root", "txt", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST};
    // Typed text can carry NUL bytes, so a path that is opened or chosen is checked for one.
    comdlg::Resolution resolution = comdlg::resolve_typed(typed, "/tmp", &shown, context, comdlg::DiskFacts());
    if (resolution.kind == comdlg::Resolution::choose || resolution.kind == comdlg::Resolution::open_folder)
        check(resolution.path.find('\0') == std::string::npos, "a resolved path holds no NUL");

    fuzz::check_screen_text(comdlg::printable(typed));
    std::vector<std::string> pieces;
    // Splits on '/' into at most six pieces, empty ones included: "a//b/" gives "a", "", "b", "".
    // The cap keeps the triple loop of check_order at 216 rounds.
    for (size_t start = 0; start <= typed.size() && pieces.size() < 6;) {
        size_t end = std::min(typed.find('/', start), typed.size());
        pieces.push_back(typed.substr(start, end - start));
        start = end + 1;
    }
    check_order(pieces);

    // The text is cut at its first NUL, where a C string would end.
    std::string path = comdlg::absolute_path(typed.substr(0, typed.find('\0')), "/tmp", "/root");
    // A 64-byte buffer makes long paths take the size-error branch too.
    fuzz::check_answer<64>(path);
    return 0;
}
