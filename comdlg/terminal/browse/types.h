// The types box: the filters offered, and the list of types that opens
// under "Files of type".
#pragma once

#include "terminal/browse/event.h"
#include "request/offered_filters.h"

namespace comdlg {

struct TypesBox {
    OfferedFilters offered; // the request's pairs, and a pattern typed in the name box while it rules
    bool open = false;      // the list of types, with its mark on one offered
    size_t mark = 0;
};

// Opens the list of types with its mark on the type in force.
void open_types(TypesBox &types);

// The type a navigation key moves to from choice; a page is page types.
size_t type_moved(const TypesBox &types, size_t choice, Action action, long page);

} // namespace comdlg
