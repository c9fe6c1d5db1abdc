/*
 * Opens the list of offered types with its mark on the filter in force, and works out where a
 * navigation key moves a choice in that list.
 */
#include "terminal/browse/types.h"

#include <algorithm>

namespace comdlg {

void open_types(TypesBox &types)
{
    types.open = !types.offered.pairs.empty();
    types.mark = offered_in_force(types.offered);
}

size_t type_moved(const TypesBox &types, size_t choice, Action action, long page)
{
    long count = static_cast<long>(offered_count(types.offered));
    long delta = navigation_delta(action, page, count + 1);
    // The choice is clamped to the offered types. With 3 types, choice 1 moved by 5 gives 2, and
    // moved by -4 gives 0.
    return static_cast<size_t>(std::clamp(static_cast<long>(choice) + delta, 0L, count - 1));
}

} // namespace comdlg
