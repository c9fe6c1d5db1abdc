#include "listing.h"

#include "rows.h"
#include "tree.h"

#include <algorithm>
#include <cerrno>


using namespace comdlg;

namespace {

TEST(listing, natural_order_ignores_case_and_reads_numbers)
{
    std::vector<std::string> sorted = {"a", "B", "file1", "File1.txt", "file02.txt", "file2.txt", "file10.txt",
                                       "file10a", "x9y", "x10y", "\xe9"};
    std::vector<std::string> shuffled = sorted;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 4, shuffled.end());
    std::sort(shuffled.begin(), shuffled.end(), natural_less);
    EXPECT_EQ(shuffled, sorted);
}

TEST(listing, natural_order_is_strict)
{
    EXPECT_FALSE(natural_less("file2", "file2"));
    EXPECT_NE(natural_less("file02", "file2"), natural_less("file2", "file02"));
    EXPECT_NE(natural_less("ABC", "abc"), natural_less("abc", "ABC"));
}

// Names as the list shows them, folders marked with a trailing '/'.
std::vector<std::string> shown(const Listing &listing)
{
    std::vector<std::string> names;
    for (const Entry &entry : listing.entries)
        names.push_back(entry.name + (entry.folder ? "/" : ""));
    return names;
}

struct ListRow {
    const char *name;
    std::string folder; // below the tree's root
    std::vector<std::string> patterns;
    bool all_files;
    bool show_hidden;
    std::vector<std::string> shown;
};

const ListRow list_rows[] = {
    {"text_files", "", {"*.txt"}, false, false,
     {"link_to_sub/", "locked/", "sub/", "wild/", tree::escape_name, "both.txt", tree::non_utf8_name, "File1.txt",
      "file2.txt", "file10.txt", "notes.txt", "UPPER.TXT"}},
    {"ext_files", "", {"*.ext"}, false, false, {"link_to_sub/", "locked/", "sub/", "wild/", "both.ext", tree::long_name}},
    {"several_patterns", "", {"*.c", "README", "*.ext"}, false, false,
     {"link_to_sub/", "locked/", "sub/", "wild/", "a.b.c", "both.ext", tree::long_name, "README"}},
    {"hidden_shown", "", {"*.none"}, false, true, {".hidden_dir/", "link_to_sub/", "locked/", "sub/", "wild/"}},
    {"hidden_files_match", "", {"*file"}, false, true,
     {".hidden_dir/", "link_to_sub/", "locked/", "sub/", "wild/", ".profile"}},
    {"subfolder", "sub", {"*.txt"}, false, false, {"deeper/", "inner.txt"}},
    {"through_a_link", "link_to_sub", {"*.txt"}, false, false, {"deeper/", "inner.txt"}},
    {"no_filter_takes_all", "sub", {}, true, false, {"deeper/", "inner.txt"}},
};

class ListFolder : public testing::TestWithParam<ListRow> {};

TEST_P(ListFolder, lists_folders_then_matching_files)
{
    const ListRow &row = GetParam();
    Filter filter{"", row.patterns};
    Listing listing = list_folder(tree::at(row.folder), {row.all_files ? nullptr : &filter, row.show_hidden});
    EXPECT_EQ(listing.error, 0);
    EXPECT_EQ(shown(listing), row.shown);
}

INSTANTIATE_TEST_SUITE_P(listing, ListFolder, testing::ValuesIn(list_rows), row_name<ListRow>);

TEST(listing, files_of_links_that_lead_nowhere_are_listed_as_files)
{
    Listing listing = list_folder(tree::root(), {nullptr, false});
    std::vector<std::string> names = shown(listing);
    for (const char *name : {"dangling", "loop_a", "loop_b"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

struct ErrorRow {
    const char *name;
    std::string folder;
    int error;
};

const ErrorRow error_rows[] = {
    {"missing", "no_such_folder", ENOENT},
    {"a_file", "notes.txt", ENOTDIR},
    {"link_loop", "loop_a", ELOOP},
    {"dangling_link", "dangling", ENOENT},
};

class ListError : public testing::TestWithParam<ErrorRow> {};

TEST_P(ListError, is_a_result_not_an_exit)
{
    Listing listing = list_folder(tree::at(GetParam().folder), {});
    EXPECT_EQ(listing.error, GetParam().error);
    EXPECT_TRUE(listing.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(listing, ListError, testing::ValuesIn(error_rows), row_name<ErrorRow>);

TEST(listing, unreadable_folder_is_a_result)
{
    EXPECT_TRUE(tree::as_nobody([] {
        Listing listing = list_folder(tree::at("locked"), {});
        return listing.error == EACCES && listing.entries.empty();
    }));
}

} // namespace
