#include "portal_filters.h"
#include "uri.h"

#include "rows.h"

using namespace comdlg;

namespace {

struct UriRow {
    const char *name;
    std::string uri;
    std::optional<std::string> path;
};

const UriRow uri_rows[] = {
    {"plain", "file:///tmp/notes.txt", "/tmp/notes.txt"},
    {"space", "file:///tmp/with%20space.ext", "/tmp/with space.ext"},
    {"utf8_bytes", "file:///tmp/%C3%BCn%C3%AFc%C3%B8d%C3%A9.ext", "/tmp/\xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9.ext"},
    {"not_utf8", "file:///tmp/caf%E9.ext", "/tmp/caf\xe9.ext"},
    {"reserved_left_as_they_are", "file:///tmp/odd%20%23%25%3F+&%3B=%5B%5D'~.ext", "/tmp/odd #%?+&;=[]'~.ext"},
    {"lower_case_escape", "file:///tmp/caf%e9", "/tmp/caf\xe9"},
    {"escaped_slash", "file:///tmp/a%2Fb", std::nullopt}, // no name holds one
    {"localhost", "file://localhost/tmp/x", "/tmp/x"},
    {"root", "file:///", "/"},
    {"other_host", "file://elsewhere/tmp/x", std::nullopt},
    {"other_scheme", "sftp://host/tmp/x", std::nullopt},
    {"no_path", "file://", std::nullopt},
    {"relative", "file:tmp/x", std::nullopt},
    {"nul", "file:///tmp/a%00b", std::nullopt},
    {"short_escape", "file:///tmp/a%4", std::nullopt},
    {"bad_escape", "file:///tmp/a%zz", std::nullopt},
    {"query", "file:///tmp/a?b", std::nullopt},
    {"fragment", "file:///tmp/a#b", std::nullopt},
    {"upper_case_scheme_is_not_ours", "FILE:///tmp/x", std::nullopt},
};

class FileUri : public testing::TestWithParam<UriRow> {};

TEST_P(FileUri, decodes_to_the_bytes_of_the_path)
{
    EXPECT_EQ(file_uri_path(GetParam().uri), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(portal, FileUri, testing::ValuesIn(uri_rows), row_name<UriRow>);

struct GlobRow {
    const char *name;
    std::string pattern, glob;
};

const GlobRow glob_rows[] = {
    {"extension", "*.ext", "*.[eE][xX][tT]"},
    {"upper_case_pattern", "*.TXT", "*.[tT][xX][tT]"},
    {"every_name", "*.*", "*"},
    {"star", "*", "*"},
    {"question_mark_and_digits", "file?.1", "[fF][iI][lL][eE]?.1"},
    {"brackets_are_plain", "a[1].c", "[aA][[]1[]].[cC]"},
    {"backslash_is_plain", "a\\b", "[aA][\\][bB]"},
    {"non_ascii_kept", "\xc3\xa9t\xc3\xa9", "\xc3\xa9[tT]\xc3\xa9"},
};

class PortalGlob : public testing::TestWithParam<GlobRow> {};

TEST_P(PortalGlob, matches_both_cases)
{
    EXPECT_EQ(portal_glob(GetParam().pattern), GetParam().glob);
}

INSTANTIATE_TEST_SUITE_P(portal, PortalGlob, testing::ValuesIn(glob_rows), row_name<GlobRow>);

const std::vector<Filter> request_filters = {{"EXT Files (*.ext)", {"*.ext"}},
                                             {"Text Files (*.txt)", {"*.txt", "*.text"}}};

TEST(portal, every_pair_goes_in_order_each_pattern_a_glob)
{
    std::vector<PortalFilter> sent = portal_filters(request_filters);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (PortalFilter{"EXT Files (*.ext)", {"*.[eE][xX][tT]"}}));
    EXPECT_EQ(sent[1], (PortalFilter{"Text Files (*.txt)", {"*.[tT][xX][tT]", "*.[tT][eE][xX][tT]"}}));
    EXPECT_TRUE(portal_filters({}).empty());
}

TEST(portal, the_filter_that_comes_back_names_its_pair)
{
    std::vector<PortalFilter> sent = portal_filters(request_filters);
    EXPECT_EQ(pair_of(sent, sent[1]), 1u);
    EXPECT_EQ(pair_of(sent, sent[0]), 0u);
    EXPECT_EQ(pair_of(sent, {"Text Files (*.txt)", {"*.[tT][xX][tT]"}}), std::nullopt) << "patterns differ";
    EXPECT_EQ(pair_of(sent, {"Other", {"*.[eE][xX][tT]"}}), std::nullopt) << "name differs";
}

} // namespace
