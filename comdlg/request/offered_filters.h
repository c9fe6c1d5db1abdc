// The filters a dialog offers, pass after pass: the request's pairs, and a
// pattern typed while it rules, offered first.
#pragma once

#include "request/filter.h"
#include "request/record.h"

#include <optional>
#include <string>
#include <vector>

namespace comdlg {

struct OfferedFilters {
    std::vector<Filter> pairs;   // the request's
    size_t pair = 0;             // the pair in force; under a typed pattern, the one before it
    std::optional<Filter> typed; // a typed pattern, offered first and in force while it is there
};

// The request's pairs, the one nFilterIndex names in force.
OfferedFilters offered_filters(const Request &request);

// The filter in force: the typed pattern, else the pair; none without pairs.
const Filter *filter_in_force(const OfferedFilters &offered);

// The filters offered, in order, and the one in force among them.
size_t offered_count(const OfferedFilters &offered);
const Filter &offered_filter(const OfferedFilters &offered, size_t choice);
size_t offered_in_force(const OfferedFilters &offered);

// Takes a filter offered: a pair ends a typed pattern, the typed one stays.
// True when a pair was put in force.
bool take_offered(OfferedFilters &offered, size_t choice);

// A typed pattern is offered first and put in force, unless a pair has the
// same patterns (case ignored): that pair is put in force instead.
void use_typed_pattern(OfferedFilters &offered, const std::string &pattern);

} // namespace comdlg
