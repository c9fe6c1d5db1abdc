/*
 * Checks the filter helpers with table-driven gtest suites. parse_filters turns a NUL-separated
 * list of description and pattern pairs into filters, initial_filter picks the pair shown from an
 * index and a count, and match_pattern and FilterMatcher decide whether a file name fits a
 * pattern. filter_extension picks a default extension from a filter's patterns. Each table row
 * carries a name that row_name turns into the case's name, and each TEST_P body only compares one
 * call's result with its row. The match table runs twice, once through match_pattern and once
 * through a FilterMatcher over a one-pattern filter, so the two must agree on every row.
 */
#include "request/filter.h"

#include "tests/rows.h"

using namespace comdlg;

namespace {

// A row of the parse table. The list is built with the s suffix so that its embedded NULs and its
// closing double NUL stay in the std::string; a plain literal would stop at the first NUL.
struct ParseRow {
    const char *name;
    std::string list; // with its NULs; nullptr when "none"
    // When set, parse_filters is handed a null pointer instead of the list, so no_list tests an
    // absent list apart from empty_list, which is a list of one NUL.
    bool none;
    // Whether parse_filters should return a value at all; when it is false the filters column is
    // never looked at.
    bool valid;
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;
};

using namespace std::string_literals;

// A list ends in two NULs, one after the last pattern and one ending the list. A description with
// no pattern after it makes the whole list invalid, even after a good pair. several_patterns shows
// patterns split at ';', with blanks trimmed and the empty piece between ";;" dropped.
const ParseRow parse_rows[] = {
    {"two_pairs", "EXT Files (*.ext)\0*.ext\0Text Files (*.txt)\0*.txt\0\0"s, false, true,
     {{"EXT Files (*.ext)", {"*.ext"}}, {"Text Files (*.txt)", {"*.txt"}}}},
    {"no_list", "", true, true, {}},
    {"empty_list", "\0"s, false, true, {}},
    {"several_patterns", "Code\0*.c; *.h;;*.cpp \0\0"s, false, true, {{"Code", {"*.c", "*.h", "*.cpp"}}}},
    {"description_without_pattern", "Text\0\0"s, false, false, {}},
    {"second_pair_without_pattern", "A\0*.a\0B\0\0"s, false, false, {}},
};

class ParseFilters : public testing::TestWithParam<ParseRow> {};

TEST_P(ParseFilters, reads_the_pairs)
{
    const ParseRow &row = GetParam();
    // For empty_list the pointer reaches the row's one NUL and then the terminator that c_str
    // adds, so the list ends at once and gives no filters.
    auto filters = parse_filters(row.none ? nullptr : row.list.c_str());
    // ASSERT ends the case on a mismatch, so the dereferences below never run on an empty
    // optional.
    ASSERT_EQ(filters.has_value(), row.valid);
    if (!row.valid)
        return;
    // The sizes are asserted first so that the indexed loop cannot read past either vector.
    ASSERT_EQ(filters->size(), row.filters.size());
    for (size_t i = 0; i < row.filters.size(); ++i) {
        EXPECT_EQ((*filters)[i].description, row.filters[i].first);
        EXPECT_EQ((*filters)[i].patterns, row.filters[i].second);
    }
}

// row_name gives each instantiated case the name of its row.
INSTANTIATE_TEST_SUITE_P(filter, ParseFilters, testing::ValuesIn(parse_rows), row_name<ParseRow>);

struct IndexRow {
    const char *name;
    DWORD index;
    size_t count, shown;
};

// The index counts from 1, so 1 and 2 pick the first and second of two pairs (results 0 and 1). An
// index of 0, an index past the count such as 3 or 0xFFFFFFFF, and a count of 0 all give 0.
const IndexRow index_rows[] = {
    {"zero_is_the_first", 0, 2, 0}, {"one_is_the_first", 1, 2, 0}, {"two_is_the_second", 2, 2, 1},
    {"past_the_end_is_the_first", 3, 2, 0}, {"huge_is_the_first", 0xFFFFFFFF, 2, 0},
    {"no_filters", 1, 0, 0},
};

class InitialFilter : public testing::TestWithParam<IndexRow> {};

TEST_P(InitialFilter, picks_the_pair_shown)
{
    EXPECT_EQ(initial_filter(GetParam().index, GetParam().count), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(filter, InitialFilter, testing::ValuesIn(index_rows), row_name<IndexRow>);

struct MatchRow {
    const char *name;
    const char *pattern, *file;
    bool matches;
};

// Matching ignores case, also beyond ASCII, and takes '*' and '?' as wildcards only in the
// pattern. A '?' takes one whole character, or one byte that is not UTF-8, and the name is
// compared whole rather than as a suffix. "*.*" also takes a name without a dot, and a name in
// another normal form is not folded to the pattern's.
const MatchRow match_rows[] = {
    {"extension", "*.txt", "notes.txt", true},
    {"other_extension", "*.txt", "notes.ext", false},
    {"case_insensitive", "*.txt", "UPPER.TXT", true},
    {"pattern_upper_case", "*.TXT", "notes.txt", true},
    {"star_dot_star_takes_no_dot", "*.*", "README", true},
    {"star_takes_all", "*", ".profile", true},
    {"star_in_the_name_is_no_wildcard", "star*", "star*.ext", true},
    {"pattern_star_over_a_named_star", "*.Ah .B*", "sp.Ah .B*;;t", true},
    {"question_mark_one_character", "file?.txt", "file2.txt", true},
    {"question_mark_one_character_beyond_ascii", "caf?.txt", "caf\xc3\xa9.txt", true},
    {"question_mark_one_byte_not_utf8", "caf?.txt", "caf\xe9.txt", true},
    {"question_mark_not_two", "file?.txt", "file10.txt", false},
    {"question_mark_not_none", "file?.txt", "file.txt", false},
    {"star_in_the_middle", "a*c", "a.b.c", true},
    {"star_backtracks", "*.b*", "a.b.c", true},
    {"several_stars", "*a*b*", "xxaxxbxx", true},
    {"literal", "README", "readme", true},
    {"literal_longer_name", "READ", "README", false},
    {"extension_not_a_suffix_of_longer", "*.tx", "notes.txt", false},
    {"non_ascii_bytes", "caf\xe9*", "caf\xe9\xff.txt", true},
    {"empty_name", "*.txt", "", false},
    {"star_may_take_nothing", "*.txt", ".txt", true},
    {"name_shorter_than_the_end", "*.txt", "txt", false},
    {"end_with_a_star_in_the_name", "*.b*", "x.B*", true},
    {"case_ignored_beyond_ascii", "*.\xc3\x89T\xc3\x89", "x.\xc3\xa9t\xc3\xa9", true},
    {"an_ascii_end_over_a_letter_that_folds_to_it", "*.k", "x.\xe2\x84\xaa", true},
    {"an_ascii_end_over_other_letters", "*.k", "x.\xc3\xa9", false},
    {"star_backtracks_over_characters_beyond_ascii", "*\xc3\xa9*t", "\xc3\xa9\xc3\xa9x\xc3\x89t", true},
    {"nfd_is_not_nfc", "*\xc3\xa9.txt", "e\xcc\x81.txt", false},
};

class MatchPattern : public testing::TestWithParam<MatchRow> {};

TEST_P(MatchPattern, matches_like_the_platform)
{
    EXPECT_EQ(match_pattern(GetParam().pattern, GetParam().file), GetParam().matches);
}

// A filter of that one pattern, sorted out once for many names, agrees.
TEST_P(MatchPattern, a_matcher_agrees)
{
    // The filter is a local that lives through the next line, so the matcher built from its
    // address never outlives it.
    Filter filter{"", {GetParam().pattern}};
    EXPECT_EQ(FilterMatcher(&filter)(GetParam().file), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(filter, MatchPattern, testing::ValuesIn(match_rows), row_name<MatchRow>);

TEST(filter, any_pattern_of_a_filter_matches)
{
    // The matcher is built from the filter's address for each call; a temporary Filter passed in
    // lives until the end of the full expression, so that address stays good while it is used.
    auto matches = [](const Filter &filter, std::string_view name) { return FilterMatcher(&filter)(name); };
    Filter code{"Code", {"*.c", "*.h"}};
    EXPECT_TRUE(matches(code, "x.h"));
    EXPECT_TRUE(matches(code, "X.C"));
    EXPECT_FALSE(matches(code, "x.cpp"));
    // A filter with no patterns matches no name.
    EXPECT_FALSE(matches(Filter{"None", {}}, "x.c"));
}

struct ExtensionRow {
    const char *name;
    std::vector<std::string> patterns;
    const char *extension;
};

// The extension comes from a plain "*.name" pattern, the first of several giving "c". A wildcard
// or a second dot in the extension, a literal name, "*.*" or no patterns at all give an empty
// extension.
const ExtensionRow extension_rows[] = {
    {"simple", {"*.ext"}, "ext"},
    {"first_of_several", {"*.c", "*.h"}, "c"},
    {"all_files", {"*.*"}, ""},
    {"wildcard_in_extension", {"*.t?t"}, ""},
    {"two_dots", {"*.tar.gz"}, ""},
    {"not_star_dot", {"notes.txt"}, ""},
    {"none", {}, ""},
};

class FilterExtension : public testing::TestWithParam<ExtensionRow> {};

TEST_P(FilterExtension, is_the_first_plain_star_dot_pattern)
{
    EXPECT_EQ(filter_extension(Filter{"", GetParam().patterns}), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(filter, FilterExtension, testing::ValuesIn(extension_rows), row_name<ExtensionRow>);

} // namespace
