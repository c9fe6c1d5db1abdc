/*
 * Tests how the request's filter pairs are offered once a pattern may be typed.
 * use_typed_pattern() either finds a pair whose whole pattern list matches, ignoring case and
 * spaces, and puts that pair in force, or keeps the pattern as a typed filter offered first and in
 * force. take_offered() maps an index in the offered list back: with a typed filter first, index 0
 * keeps it and index n puts pair n-1 in force. offered_in_force() and filter_in_force() give the
 * entry in force in that same list.
 */
#include "request/offered_filters.h"

#include "tests/rows.h"

#include <optional>
#include <string>
#include <vector>

using namespace comdlg;

namespace {

using Patterns = std::vector<std::string>;

// The request's pairs, the second one in force, and a pattern typed first
// unless typed_before is nullptr.
OfferedFilters two_pairs_offered(const char *typed_before)
{
    Request request;
    request.filters = {{"EXT Files (*.ext)", {"*.ext"}}, {"Text Files", {"*.txt", "*.text"}}};
    // The second pair, index 1, is in force before any typing.
    request.filter = 1;
    OfferedFilters offered = offered_filters(request);
    if (typed_before)
        use_typed_pattern(offered, typed_before);
    return offered;
}

// What a typed pattern does to the filters offered.
struct PatternRow {
    const char *name;
    const char *typed_before; // a pattern typed first; none for nullptr
    std::string pattern;
    std::optional<Patterns> typed; // the typed filter's patterns, while it rules
    size_t pair;                   // the pair in force after it
    size_t count;                  // how many are offered
    std::string first;             // the description of the first one offered
};

// With a typed filter three are offered, it first and in force at index 0; "*.txt" alone or
// "*.text;*.txt" match no pair, since the whole list in its order must match.
const PatternRow pattern_rows[] = {
    {"a_new_pattern_comes_first", nullptr, "*.c", Patterns{"*.c"}, 1, 3, "*.c"},
    {"a_list_of_patterns_is_one_filter", nullptr, "*.c;*.h", Patterns{"*.c", "*.h"}, 1, 3, "*.c;*.h"},
    {"a_pairs_own_patterns_show_the_pair", nullptr, "*.txt;*.text", std::nullopt, 1, 2, "EXT Files (*.ext)"},
    {"the_other_pairs_pattern_shows_it", nullptr, "*.ext", std::nullopt, 0, 2, "EXT Files (*.ext)"},
    {"case_ignored", nullptr, "*.EXT", std::nullopt, 0, 2, "EXT Files (*.ext)"},
    {"spaces_around_patterns_ignored", nullptr, " *.txt ; *.text ", std::nullopt, 1, 2, "EXT Files (*.ext)"},
    {"a_part_of_a_pair_is_not_the_pair", nullptr, "*.txt", Patterns{"*.txt"}, 1, 3, "*.txt"},
    {"another_order_is_not_the_pair", nullptr, "*.text;*.txt", Patterns{"*.text", "*.txt"}, 1, 3, "*.text;*.txt"},
    {"a_new_pattern_takes_the_typed_ones_place", "*.c", "*.h", Patterns{"*.h"}, 1, 3, "*.h"},
    {"a_pairs_pattern_ends_the_typed_one", "*.c", "*.ext", std::nullopt, 0, 2, "EXT Files (*.ext)"},
};

class TypedPattern : public testing::TestWithParam<PatternRow> {};

TEST_P(TypedPattern, is_offered_first_or_shows_its_pair)
{
    const PatternRow &row = GetParam();
    OfferedFilters offered = two_pairs_offered(row.typed_before);
    use_typed_pattern(offered, row.pattern);
    // ASSERT, since the typed filter is read below only when the row expects one.
    ASSERT_EQ(offered.typed.has_value(), row.typed.has_value());
    if (row.typed) {
        EXPECT_EQ(offered.typed->description, row.pattern) << "named as typed";
        EXPECT_EQ(offered.typed->patterns, *row.typed);
    }
    EXPECT_EQ(offered.pair, row.pair);
    EXPECT_EQ(offered_count(offered), row.count);
    EXPECT_EQ(offered_filter(offered, 0).description, row.first);
    size_t in_force = offered_in_force(offered);
    EXPECT_EQ(in_force, row.typed ? 0 : row.pair);
    // filter_in_force must point at the very entry offered_filter gives for that index.
    EXPECT_EQ(filter_in_force(offered), &offered_filter(offered, in_force));
}

INSTANTIATE_TEST_SUITE_P(offered_filters, TypedPattern, testing::ValuesIn(pattern_rows), row_name<PatternRow>);

// A filter taken from those offered, as the list of types or the desktop's
// dialog hands it back.
struct TakeRow {
    const char *name;
    const char *typed_before; // a pattern typed first; none for nullptr
    size_t choice;
    bool taken; // a pair was put in force
    size_t pair;
    bool typed_stays;
};

// Choice 1 with "*.c" typed puts pair 0 in force and drops the typed filter; choice 0 keeps it and
// leaves pair 1 in force.
const TakeRow take_rows[] = {
    {"a_pair", nullptr, 0, true, 0, false},
    {"the_pair_in_force", nullptr, 1, true, 1, false},
    {"the_typed_pattern_stays", "*.c", 0, false, 1, true},
    {"a_pair_below_the_typed_pattern_ends_it", "*.c", 1, true, 0, false},
    {"the_last_pair_below_the_typed_pattern", "*.c", 2, true, 1, false},
};

class TakeOffered : public testing::TestWithParam<TakeRow> {};

TEST_P(TakeOffered, puts_a_pair_in_force_or_keeps_the_typed_pattern)
{
    const TakeRow &row = GetParam();
    OfferedFilters offered = two_pairs_offered(row.typed_before);
    EXPECT_EQ(take_offered(offered, row.choice), row.taken);
    EXPECT_EQ(offered.pair, row.pair);
    EXPECT_EQ(offered.typed.has_value(), row.typed_stays);
}

INSTANTIATE_TEST_SUITE_P(offered_filters, TakeOffered, testing::ValuesIn(take_rows), row_name<TakeRow>);

TEST(offered_filters, a_pairs_patterns_in_another_case_beyond_ascii_show_the_pair)
{
    Request request;
    request.filters = {{"Text", {"*.txt"}}, {"\xc3\x89t\xc3\xa9", {"*.\xc3\xa9t\xc3\xa9"}}};
    OfferedFilters offered = offered_filters(request);
    // As the test's name says, the typed pattern differs from the second pair's only in the case
    // of letters beyond ASCII; it still matches, so pair 1 is put in force.
    use_typed_pattern(offered, "*.\xc3\x89T\xc3\x89");
    EXPECT_FALSE(offered.typed);
    EXPECT_EQ(offered.pair, 1u);
}

TEST(offered_filters, without_pairs_a_typed_pattern_is_offered_alone)
{
    // No pairs: nothing in force, nothing offered, nothing to take.
    OfferedFilters none = offered_filters(Request{});
    EXPECT_EQ(filter_in_force(none), nullptr);
    EXPECT_EQ(offered_count(none), 0u);
    EXPECT_FALSE(take_offered(none, 0));
    use_typed_pattern(none, "*.c");
    EXPECT_EQ(offered_count(none), 1u);
    ASSERT_NE(filter_in_force(none), nullptr);
    EXPECT_EQ(filter_in_force(none)->description, "*.c");
    // With only the typed filter offered, neither index puts a pair in force.
    EXPECT_FALSE(take_offered(none, 0)) << "the typed pattern stays";
    EXPECT_FALSE(take_offered(none, 1)) << "no pair to put in force";
    EXPECT_TRUE(none.typed);
}

} // namespace
