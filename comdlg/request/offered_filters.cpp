/*
 * Keeps the filters a dialog offers across passes: the request's pairs and an optional typed
 * pattern. While the typed pattern is there, it sits at offered index 0 and shifts each pair up by
 * one. offered_count, offered_filter and offered_in_force use that shifted numbering; take_offered
 * and use_typed_pattern change what is in force.
 */
#include "request/offered_filters.h"

#include "request/letter_case.h"

#include <algorithm>
#include <utility>

namespace comdlg {

namespace {

bool same_patterns(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    // The patterns must match in count and in order: "*.a;*.b" and "*.b;*.a" differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      same_ignoring_case);
}

} // namespace

OfferedFilters offered_filters(const Request &request)
{
    return {request.filters, request.filter, std::nullopt};
}

const Filter *filter_in_force(const OfferedFilters &offered)
{
    if (offered.typed)
        return &*offered.typed;
    // With no pairs and no typed pattern, none is in force.
    return offered.pairs.empty() ? nullptr : &offered.pairs[offered.pair];
}

size_t offered_count(const OfferedFilters &offered)
{
    return offered.pairs.size() + (offered.typed ? 1 : 0);
}

const Filter &offered_filter(const OfferedFilters &offered, size_t choice)
{
    if (offered.typed)
        return choice == 0 ? *offered.typed : offered.pairs[choice - 1];
    return offered.pairs[choice];
}

size_t offered_in_force(const OfferedFilters &offered)
{
    return offered.typed ? 0 : offered.pair;
}

bool take_offered(OfferedFilters &offered, size_t choice)
{
    // Choice 0 under a typed pattern keeps it. With a typed pattern and three pairs, choice 2 puts
    // pair 1 in force.
    if ((offered.typed && choice == 0) || offered.pairs.empty())
        return false;
    size_t pair = offered.typed ? choice - 1 : choice;
    // A choice past the end takes the last pair.
    offered.pair = std::min(pair, offered.pairs.size() - 1);
    offered.typed.reset();
    return true;
}

void use_typed_pattern(OfferedFilters &offered, const std::string &pattern)
{
    std::vector<std::string> patterns = split_patterns(pattern);
    auto same = std::find_if(offered.pairs.begin(), offered.pairs.end(),
                             [&](const Filter &filter) { return same_patterns(filter.patterns, patterns); });
    if (same != offered.pairs.end()) {
        offered.pair = static_cast<size_t>(same - offered.pairs.begin());
        offered.typed.reset();
    } else {
        // The typed text, untrimmed, becomes the description.
        offered.typed = Filter{pattern, std::move(patterns)};
    }
}

} // namespace comdlg
