// The types box: the request's pairs, the pattern typed in the name box
// while it rules, and the list of types that opens under "Files of type".
#pragma once

#include "terminal/browse/event.h"
#include "request/filter.h"

#include <optional>
#include <string>
#include <vector>

namespace comdlg {

struct TypesList {
    std::vector<Filter> filters; // the request's pairs
    size_t filter = 0;           // the pair shown
    std::optional<Filter> typed; // a pattern typed in the name box, while it rules
    bool open = false;           // the list of types, with its mark on a type_choice
    size_t mark = 0;
};

// The filter that rules the list now.
const Filter *current_filter(const TypesList &types);

// The types the list of types offers: the typed pattern first while it
// rules, then the request's pairs; and the one in force.
size_t type_count(const TypesList &types);
const Filter &type_choice(const TypesList &types, size_t choice);
size_t type_in_force(const TypesList &types);

// The pair a choice of the list of types puts in force; none for the
// typed pattern, which stays.
std::optional<size_t> pair_of_choice(const TypesList &types, size_t choice);

// Puts a pair in force and ends a typed pattern; false when there is none.
bool use_pair(TypesList &types, size_t pair);

// A typed pattern rules the list; one that is a pair's own shows that pair.
void use_typed_pattern(TypesList &types, const std::string &pattern);

// Opens the list of types with its mark on the type in force.
void open_types(TypesList &types);

// The type a navigation key moves to from choice; a page is page types.
size_t type_moved(const TypesList &types, size_t choice, Action action, long page);

} // namespace comdlg
