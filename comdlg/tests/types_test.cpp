#include "terminal/browse/types.h"

#include "tests/dialog_steps.h"
#include "tests/rows.h"

using namespace comdlg;

namespace {

TypesList two_types()
{
    return {two_pairs, 1, std::nullopt, false, 0};
}

// What a typed pattern does to the types offered.
struct PatternRow {
    const char *name;
    std::string pattern;
    bool typed_rules;   // the pattern is the filter, else a pair's own
    size_t in_force;    // type_in_force after it
    size_t count;       // type_count after it
    std::string first;  // the first type's description
};

const PatternRow pattern_rows[] = {
    {"a_new_pattern_comes_first", "*.c", true, 0, 3, "*.c"},
    {"a_list_of_patterns_is_one_type", "*.c;*.h", true, 0, 3, "*.c;*.h"},
    {"a_pairs_own_pattern_shows_the_pair", "*.EXT", false, 0, 2, "EXT Files (*.ext)"},
    {"the_other_pairs_pattern_shows_it", "*.txt", false, 1, 2, "EXT Files (*.ext)"},
};

class TypedPatterns : public testing::TestWithParam<PatternRow> {};

TEST_P(TypedPatterns, rule_the_list_or_show_their_pair)
{
    const PatternRow &row = GetParam();
    TypesList types = two_types();
    use_typed_pattern(types, row.pattern);
    EXPECT_EQ(types.typed.has_value(), row.typed_rules);
    EXPECT_EQ(type_in_force(types), row.in_force);
    EXPECT_EQ(type_count(types), row.count);
    EXPECT_EQ(type_choice(types, 0).description, row.first);
    EXPECT_EQ(current_filter(types), &type_choice(types, row.in_force));
}

INSTANTIATE_TEST_SUITE_P(types, TypedPatterns, testing::ValuesIn(pattern_rows), row_name<PatternRow>);

TEST(types, a_choice_below_a_typed_pattern_names_the_pair_under_it)
{
    TypesList types = two_types();
    EXPECT_EQ(pair_of_choice(types, 1), 1u);
    use_typed_pattern(types, "*.c");
    EXPECT_EQ(pair_of_choice(types, 0), std::nullopt) << "the typed pattern stays";
    EXPECT_EQ(pair_of_choice(types, 2), 1u);
    ASSERT_TRUE(use_pair(types, 0));
    EXPECT_FALSE(types.typed) << "a pair ends the typed pattern";
    EXPECT_EQ(current_filter(types), &types.filters[0]);
}

TEST(types, without_pairs_there_is_nothing_to_open_or_use)
{
    TypesList none;
    EXPECT_EQ(current_filter(none), nullptr);
    EXPECT_FALSE(use_pair(none, 0));
    open_types(none);
    EXPECT_FALSE(none.open);
    TypesList types = two_types();
    open_types(types);
    EXPECT_TRUE(types.open);
    EXPECT_EQ(types.mark, 1u) << "on the type in force";
}

TEST(types, moves_stop_at_the_first_and_the_last_type)
{
    TypesList types = two_types();
    use_typed_pattern(types, "*.c");
    struct {
        size_t from;
        Action action;
        size_t to;
    } moves[] = {{0, Action::up, 0},        {0, Action::down, 1},     {2, Action::down, 2},
                 {0, Action::page_down, 2}, {2, Action::page_up, 0},  {1, Action::first, 0},
                 {1, Action::last, 2}};
    for (const auto &move : moves)
        EXPECT_EQ(type_moved(types, move.from, move.action, 16), move.to) << move.from << " " << static_cast<int>(move.action);
}

} // namespace
