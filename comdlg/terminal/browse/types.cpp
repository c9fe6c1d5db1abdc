#include "terminal/browse/types.h"

#include <algorithm>
#include <utility>

namespace comdlg {

const Filter *current_filter(const TypesList &types)
{
    if (types.typed)
        return &*types.typed;
    return types.filters.empty() ? nullptr : &types.filters[types.filter];
}

size_t type_count(const TypesList &types)
{
    return types.filters.size() + (types.typed ? 1 : 0);
}

const Filter &type_choice(const TypesList &types, size_t choice)
{
    if (types.typed)
        return choice == 0 ? *types.typed : types.filters[choice - 1];
    return types.filters[choice];
}

size_t type_in_force(const TypesList &types)
{
    return types.typed ? 0 : types.filter;
}

std::optional<size_t> pair_of_choice(const TypesList &types, size_t choice)
{
    if (!types.typed)
        return choice;
    if (choice == 0)
        return std::nullopt;
    return choice - 1;
}

bool use_pair(TypesList &types, size_t pair)
{
    if (types.filters.empty())
        return false;
    types.filter = std::min(pair, types.filters.size() - 1);
    types.typed.reset();
    return true;
}

void use_typed_pattern(TypesList &types, const std::string &pattern)
{
    PatternFilter in_force = filter_for_pattern(types.filters, types.filter, pattern);
    types.filter = in_force.pair;
    types.typed = std::move(in_force.typed);
}

void open_types(TypesList &types)
{
    types.open = !types.filters.empty();
    types.mark = type_in_force(types);
}

size_t type_moved(const TypesList &types, size_t choice, Action action, long page)
{
    long count = static_cast<long>(type_count(types));
    long delta = navigation_delta(action, page, count + 1);
    return static_cast<size_t>(std::clamp(static_cast<long>(choice) + delta, 0L, count - 1));
}

} // namespace comdlg
