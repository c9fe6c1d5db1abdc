#include "types.h"

#include <algorithm>
#include <strings.h>

namespace comdlg {

namespace {

bool same_patterns(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const std::string &x, const std::string &y) { return strcasecmp(x.c_str(), y.c_str()) == 0; });
}

} // namespace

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
    std::vector<std::string> patterns = split_patterns(pattern);
    auto pair = std::find_if(types.filters.begin(), types.filters.end(),
                             [&](const Filter &filter) { return same_patterns(filter.patterns, patterns); });
    if (pair != types.filters.end()) {
        types.filter = static_cast<size_t>(pair - types.filters.begin());
        types.typed.reset();
    } else {
        types.typed = Filter{pattern, std::move(patterns)};
    }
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
