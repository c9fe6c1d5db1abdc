#include "terminal/browse/shown_folder.h"

#include "tests/rows.h"
#include "tests/tree.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

using namespace comdlg;

namespace {

ShownFolder shown_at(const std::string &path)
{
    ShownFolder folder;
    folder.path = path;
    folder.listing = show_folder(read_folder(path), list_options(folder, nullptr));
    return folder;
}

struct PathRow {
    const char *name;
    std::string path;
    bool parent_row;
    std::string entry_path; // of "x"
};

const PathRow path_rows[] = {
    {"the_root_has_no_parent_row", "/", false, "/x"},
    {"a_folder_below_has_one", "/tmp", true, "/tmp/x"},
};

class ShownPaths : public testing::TestWithParam<PathRow> {};

TEST_P(ShownPaths, have_a_parent_row_and_join_names)
{
    ShownFolder folder;
    folder.path = GetParam().path;
    EXPECT_EQ(has_parent_row(folder), GetParam().parent_row);
    EXPECT_EQ(row_count(folder), GetParam().parent_row ? 1u : 0u) << "an empty listing";
    EXPECT_EQ(path_in(folder, "x"), GetParam().entry_path);
}

INSTANTIATE_TEST_SUITE_P(shown_folder, ShownPaths, testing::ValuesIn(path_rows), row_name<PathRow>);

TEST(shown_folder, rows_count_the_parent_row_first)
{
    ShownFolder folder = shown_at(tree::at("sub"));
    std::optional<size_t> row = row_named(folder, "inner.txt");
    ASSERT_TRUE(row);
    EXPECT_GE(*row, 1u) << "below \"..\"";
    EXPECT_EQ(row_entry(folder, *row).name, "inner.txt");
    EXPECT_EQ(row_named(folder, "missing"), std::nullopt);
}

TEST(shown_folder, only_gone_folders_are_gone)
{
    EXPECT_TRUE(is_gone(ENOENT));
    EXPECT_TRUE(is_gone(ENOTDIR));
    EXPECT_FALSE(is_gone(EACCES)) << "the list as read stays";
}

TEST(shown_folder, the_folder_left_is_taken_again_while_it_did_not_change)
{
    std::string path = tree::scratch("left_again");
    std::ofstream(path + "/a.txt") << "x\n";
    ShownFolder folder;
    folder.left = {path, read_folder(path)};
    EXPECT_EQ(read_or_left(folder, path), folder.left.folder);
    EXPECT_NE(read_or_left(folder, tree::root()), folder.left.folder);
}

TEST(shown_folder, details_follow_their_items_through_an_update)
{
    std::string path = tree::scratch("details_follow");
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        std::ofstream(path + "/" + name) << "x\n";
    ShownFolder folder = shown_at(path);
    look_at_rows(folder, 0, 10);
    ASSERT_EQ(folder.details.size(), 3u) << "rows on screen, \"..\" left out";
    uint32_t c = folder.listing.shown[2];
    folder.details[c].size = 777;
    std::remove((path + "/a.txt").c_str());
    FolderUpdate update = update_folder(folder.listing.folder, path, {"a.txt"});
    keep_details(folder, update);
    EXPECT_EQ(folder.details.size(), 2u) << "a.txt's went with it";
    EXPECT_EQ(folder.details[update.item(c)].size, 777);
}

} // namespace
