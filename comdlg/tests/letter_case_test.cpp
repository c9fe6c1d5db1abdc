#include "request/letter_case.h"

#include "tests/rows.h"

#include <clocale>
#include <string>
#include <string_view>
#include <vector>

using namespace comdlg;

namespace {

struct CaseRow {
    const char *name;
    std::string a, b;
    bool same;   // a and b are one name, case ignored
    bool starts; // a starts with b, case ignored
};

const CaseRow case_rows[] = {
    {"ascii", "NOTES.TXT", "notes.txt", true, true},
    {"latin", "CAF\xc3\x89.TXT", "caf\xc3\xa9.txt", true, true},
    {"greek", "\xce\xa3\xce\x9f\xce\xa6\xce\x8a\xce\x91", "\xcf\x83\xce\xbf\xcf\x86\xce\xaf\xce\xb1", true, true},
    {"cyrillic", "\xd0\x9f\xd0\xa0\xd0\x98", "\xd0\xbf\xd1\x80\xd0\xb8", true, true},
    // The C library's mapping: KELVIN SIGN is "k", capital sharp s is "ß".
    {"kelvin_sign", "\xe2\x84\xaa.txt", "k.txt", true, true},
    {"capital_sharp_s", "STRA\xe1\xba\x9e" "E", "stra\xc3\x9f" "e", true, true},
    {"sharp_s_is_not_ss", "STRASSE", "stra\xc3\x9f" "e", false, false},
    {"nfd_is_not_nfc", "cafe\xcc\x81", "caf\xc3\xa9", false, false},
    {"prefix", "CAF\xc3\x89.TXT", "caf\xc3\xa9", false, true},
    {"prefix_ends_inside_a_character", "caf\xc3\xa9", "caf\xc3", false, false},
    {"longer_is_no_prefix", "caf", "CAFE", false, false},
    // Bytes that are not UTF-8 are themselves, never letters.
    {"stray_bytes_beside_ascii", "CAF\xe9\xff", "caf\xe9\xff", true, true},
    {"a_latin1_byte_has_no_case", "caf\xc9", "caf\xe9", false, false},
    {"a_stray_byte_is_not_its_character", "caf\xc3", "caf\xc3\xa9", false, false},
    {"overlong_a_is_not_a", "\xc1\x81", "a", false, false},
    {"surrogate_is_bytes", "\xed\xa0\x80", "\xed\xa0\x80", true, true},
    {"empty", "", "", true, true},
};

class IgnoringCase : public testing::TestWithParam<CaseRow> {};

// Whatever locale the program runs in, the C one included.
TEST_P(IgnoringCase, folds_utf8_in_every_locale)
{
    const CaseRow &row = GetParam();
    for (const char *locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        EXPECT_EQ(same_ignoring_case(row.a, row.b), row.same);
        EXPECT_EQ(same_ignoring_case(row.b, row.a), row.same);
        EXPECT_EQ(starts_with_ignoring_case(row.a, row.b), row.starts);
    }
    std::setlocale(LC_ALL, "C");
}

INSTANTIATE_TEST_SUITE_P(letter_case, IgnoringCase, testing::ValuesIn(case_rows), row_name<CaseRow>);

// Looking names through for several targets at once finds what comparing
// each name with each target finds, however the first bytes differ.
TEST(letter_case, names_looked_through_match_as_each_comparison_does)
{
    std::vector<std::string_view> targets;
    for (const CaseRow &row : case_rows)
        targets.push_back(row.b);
    CaseMatches matches(targets);
    for (const CaseRow &row : case_rows)
        matches.look_at(row.a);
    std::vector<std::vector<std::string>> found = std::move(matches).found();
    ASSERT_EQ(found.size(), targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
        std::vector<std::string> expected;
        for (const CaseRow &row : case_rows)
            if (!row.a.empty() && same_ignoring_case(row.a, targets[i]))
                expected.push_back(row.a);
        EXPECT_EQ(found[i], expected) << case_rows[i].name;
    }
}

} // namespace
