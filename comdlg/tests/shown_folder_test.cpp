/*
 * Tests how a ShownFolder turns a read Folder into rows: a ".." parent row comes first except at
 * "/", then the listed entries, and names are mapped back to rows. A folder is either read from
 * disk with read_folder or built in memory by read_as, then listed through list_folder with the
 * folder's list_options. Further tests cover ordering in steps, reusing the folder last left while
 * it is unchanged, keeping details through an update, and a filter switch that takes its rows from
 * the whole folder's order.
 */
#include "terminal/browse/shown_folder.h"
#include "terminal/disk/folder_reads.h"

#include "tests/rows.h"
#include "tests/tree.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace comdlg;

namespace {

// Lists a real folder on disk with no filter, through the same list_folder path as shown_as.
ShownFolder shown_at(const std::string &path)
{
    ShownFolder folder;
    folder.path = path;
    folder.listing = list_folder(read_folder(path), list_options(folder, nullptr));
    return folder;
}

// A folder as read: its entries, a folder's name ending in "/"; one gone
// has none and its error.
std::shared_ptr<const Folder> read_as(const std::vector<std::string> &names, int error = 0)
{
    auto folder = std::make_shared<Folder>();
    for (const std::string &name : names) {
        // A name ending in '/' is added without it, as a folder entry; any other is added as a
        // file.
        bool is_folder = name.back() == '/';
        add_entry(*folder, is_folder ? name.substr(0, name.size() - 1) : name,
                  is_folder ? EntryType::folder : EntryType::file, is_folder);
    }
    // A nonzero error such as ENOENT marks the folder gone; the rows tests give such a folder no
    // entries.
    folder->error = error;
    return folder;
}

// first is how many rows list_folder puts in order at once; SIZE_MAX orders them all.
ShownFolder shown_as(const std::string &path, std::shared_ptr<const Folder> read, size_t first = SIZE_MAX)
{
    ShownFolder folder;
    folder.path = path;
    folder.listing = list_folder(std::move(read), list_options(folder, nullptr), first);
    return folder;
}

struct RowsRow {
    const char *name;
    std::string path;
    std::vector<std::string> entries; // as read
    // Nonzero for a folder that is gone; it still shows its ".." row.
    int error;                        // the folder is gone
    std::vector<std::string> rows;    // from row 0, a folder's name ending in "/"
    // Names asked of row_named with the row expected, or nullopt where none is.
    std::vector<std::pair<std::string, std::optional<size_t>>> named; // names and their rows
};

// Below "/data", ".." takes row 0 even in an empty or gone folder, so "a" moves to row 1; at "/"
// there is no ".." row, and an empty root has no rows at all.
const RowsRow rows_rows[] = {
    {"the_root_has_no_parent_row", "/", {"b.txt", "a/"}, 0, {"a/", "b.txt"},
     {{"a", 0}, {"b.txt", 1}, {"..", std::nullopt}}},
    {"a_folder_below_has_it_first", "/data", {"b.txt", "a/"}, 0, {"../", "a/", "b.txt"},
     {{"..", 0}, {"a", 1}, {"b.txt", 2}, {"c.txt", std::nullopt}}},
    {"an_empty_folder_has_it_alone", "/data", {}, 0, {"../"}, {{"..", 0}, {"a", std::nullopt}}},
    {"a_gone_folder_has_it_alone", "/data", {}, ENOENT, {"../"}, {{"..", 0}}},
    {"the_empty_root_has_no_rows", "/", {}, 0, {}, {{"..", std::nullopt}}},
};

class ShownRows : public testing::TestWithParam<RowsRow> {};

TEST_P(ShownRows, are_the_parent_row_then_the_entries)
{
    const RowsRow &expected = GetParam();
    ShownFolder folder = shown_as(expected.path, read_as(expected.entries, expected.error));
    std::vector<std::string> rows;
    for (size_t row = 0; row < row_count(folder); ++row) {
        FolderRow at = row_at(folder, row);
        rows.push_back(std::string(at.entry.name) + (at.entry.folder ? "/" : ""));
        // Only the parent row may be row 0 without an item; every other row's item must name the
        // same entry in the folder, which is how its details are found.
        if (at.parent) {
            EXPECT_EQ(row, 0u) << "\"..\" comes first";
        } else {
            EXPECT_EQ(entry_of(*folder.listing.folder, at.item).name, at.entry.name) << "its item, for its details";
        }
    }
    EXPECT_EQ(rows, expected.rows);
    for (const auto &[name, row] : expected.named)
        EXPECT_EQ(row_named(folder, name), row) << name;
}

INSTANTIATE_TEST_SUITE_P(shown_folder, ShownRows, testing::ValuesIn(rows_rows), row_name<RowsRow>);

// Drawn as soon as the first screenful is in order: ".." counts as one of it.
TEST(shown_folder, the_rows_in_order_count_the_parent_row)
{
    std::vector<std::string> three = {"c.txt", "a.txt", "b.txt"};
    // first=1 below /data gives ".." and one entry, 2. At "/" it is the one entry, 1. All ordered,
    // it is three entries plus "..", 4.
    EXPECT_EQ(rows_in_order(shown_as("/data", read_as(three), 1)), 2u);
    EXPECT_EQ(rows_in_order(shown_as("/", read_as(three), 1)), 1u);
    EXPECT_EQ(rows_in_order(shown_as("/data", read_as(three))), 4u);
}

TEST(shown_folder, names_join_its_path)
{
    ShownFolder folder;
    folder.path = "/";
    // The root's '/' is not doubled: "/" joins to "/x", "/tmp" to "/tmp/x".
    EXPECT_EQ(path_in(folder, "x"), "/x");
    folder.path = "/tmp";
    EXPECT_EQ(path_in(folder, "x"), "/tmp/x");
}

TEST(shown_folder, rows_count_the_parent_row_first)
{
    ShownFolder folder = shown_at(tree::at("sub"));
    std::optional<size_t> row = row_named(folder, "inner.txt");
    ASSERT_TRUE(row);
    // Below "..", so at least row 1.
    EXPECT_GE(*row, 1u) << "below \"..\"";
    EXPECT_EQ(row_at(folder, *row).entry.name, "inner.txt");
    EXPECT_EQ(row_named(folder, "missing"), std::nullopt);
}

TEST(shown_folder, only_gone_folders_are_gone)
{
    // ENOENT and ENOTDIR count as gone; EACCES does not, so a folder that cannot be read keeps the
    // list it had.
    EXPECT_TRUE(is_gone(ENOENT));
    EXPECT_TRUE(is_gone(ENOTDIR));
    EXPECT_FALSE(is_gone(EACCES)) << "the list as read stays";
}

TEST(shown_folder, the_folder_left_is_taken_again_while_it_did_not_change)
{
    std::string path = tree::scratch("left_again");
    std::ofstream(path + "/a.txt") << "x\n";
    ShownFolder folder;
    // The folder left holds its path and the Folder read from it.
    folder.left = {path, read_folder(path)};
    // While unchanged, reading through what was left gives back the same Folder pointer; left_at
    // gives nullptr for any other path.
    EXPECT_EQ(perform(read_of(path, left_at(folder, path))).folder, folder.left.folder);
    EXPECT_EQ(left_at(folder, tree::root()), nullptr);
    // A new file changes the folder, so the read makes a new Folder.
    std::ofstream(path + "/b.txt") << "x\n";
    EXPECT_NE(perform(read_of(path, left_at(folder, path))).folder, folder.left.folder) << "changed: read again";
}

TEST(shown_folder, details_follow_their_items_through_an_update)
{
    std::string path = tree::scratch("details_follow");
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        std::ofstream(path + "/" + name) << "x\n";
    ShownFolder folder = shown_at(path);
    // Items of the rows from 0 to 10, leaving out "..": the three files.
    std::vector<uint32_t> wanted = rows_to_look_at(folder, 0, 10);
    ASSERT_EQ(wanted.size(), 3u) << "rows on screen, \"..\" left out";
    std::vector<std::pair<uint32_t, Details>> seen;
    seen.reserve(wanted.size());
    for (uint32_t item : wanted)
        seen.push_back({item, {true, 1, 0}});
    // Once kept, those items are not asked for again.
    keep_details_seen(folder, seen);
    EXPECT_TRUE(rows_to_look_at(folder, 0, 10).empty()) << "each looked at once";
    // The item in listed position 2 gets a size of its own, to follow it through the update.
    uint32_t c = folder.listing.listed[2];
    folder.details[c].size = 777;
    NamesFound a_gone;
    a_gone.names = {"a.txt"};
    FolderUpdate update = update_folder(folder.listing.folder, a_gone);
    keep_details(folder, update);
    // The update built from these names keeps two of the three details, and update.item maps the
    // marked old item to its new one.
    EXPECT_EQ(folder.details.size(), 2u) << "a.txt's went with it";
    EXPECT_EQ(folder.details[update.item(c)].size, 777);
}

// Once the listing is in order, the steps put every entry of the folder in
// order; a filter switch then takes its rows from that order, the list it
// would have shown, and a name is found in it as it is taken. A folder read
// anew starts the whole order again.
TEST(shown_folder, a_filter_switch_takes_its_rows_from_the_whole_order)
{
    // Hidden, folder, mixed-case and numbered names, so every ordering rule has something to sort.
    std::vector<std::string> names = {".hidden.txt", "b.ext", "sub/", "a10.txt", "A9.ext", "c.txt", "a2.ext", "z/"};
    ShownFolder folder;
    folder.path = "/somewhere";
    Filter ext{"", {"*.ext"}}, text{"", {"*.txt"}};
    folder.listing = list_folder(read_as(names), list_options(folder, &ext), 1);
    size_t steps = 0;
    for (; rows_left_to_order(folder); ++steps)
        order_a_step(folder);
    // The listing's own step, then at least one more for the whole folder.
    ASSERT_GE(steps, 2u) << "the listing's step, then the whole folder's";
    ASSERT_TRUE(folder.whole.in_order);
    // The whole order holds every entry read, including ones the filter or options leave out, 8
    // here.
    EXPECT_EQ(folder.whole.in_order->size(), names.size());

    for (const Filter *filter : std::vector<const Filter *>{&text, &ext, nullptr}) {
        // For each filter, one row at once from the whole order, then order_rest, must equal a
        // full list_folder with that filter.
        Listing taken = list_shown(folder, folder.listing.folder, list_options(folder, filter), 1);
        Listing expected = list_folder(folder.listing.folder, list_options(folder, filter));
        EXPECT_EQ(taken.size(), 1u) << "the first rows at once, the others in steps";
        order_rest(taken);
        EXPECT_EQ(taken.listed, expected.listed);
    }
    folder.listing = list_shown(folder, folder.listing.folder, list_options(folder, &text), 1);
    // With *.txt, the rows are "..", sub/, z/, a10.txt and c.txt, so c.txt is row 4; b.ext does
    // not match the filter.
    EXPECT_EQ(row_named(folder, "c.txt"), std::optional<size_t>(4)) << "\"..\", sub/, z/, a10.txt, c.txt";
    EXPECT_EQ(row_named(folder, "b.ext"), std::nullopt);

    // A new read starts the order again: list_shown cannot use the old order, so only one row is
    // in order until the steps finish and whole.of is the new folder.
    folder.listing = list_folder(read_as(names), list_options(folder, &text), 1);
    EXPECT_TRUE(rows_left_to_order(folder));
    EXPECT_EQ(list_shown(folder, folder.listing.folder, list_options(folder, &ext), 1).ordered, 1u)
        << "the order of the folder read before is not this one's";
    while (rows_left_to_order(folder))
        order_a_step(folder);
    EXPECT_EQ(folder.whole.of, folder.listing.folder);
}

} // namespace
