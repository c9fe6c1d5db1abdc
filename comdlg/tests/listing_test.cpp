/*
 * Tests reading a folder into a shared Folder and listing it. read_folder gathers entries once,
 * optionally asking a callback whether to stop. list_folder or take_in_order filters and orders
 * them into a Listing whose first rows can be ordered at once and the rest through order_more,
 * order_at_least or order_rest. update_folder with look_up_names brings a Folder in step with
 * named disk changes, and update_listing applies them. Trees are built on disk through the tree
 * helpers or filled in memory with add_entry, and each partial or updated listing is compared with
 * a whole fresh one.
 */
#include "terminal/browse/listing.h"
#include "terminal/disk/folder_read.h"

#include "tests/rows.h"
#include "tests/tree.h"
#include "terminal/tunables.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


using namespace comdlg;

namespace {

// Reads and shows a folder at once, every entry in order.
Listing list_folder(const std::string &path, const ListOptions &options)
{
    return list_folder(read_folder(path), options);
}

TEST(listing, natural_order_ignores_case_and_reads_numbers)
{
    // The expected order shows the rules. Case is ignored (a before B), and digits are read as
    // numbers (file2 before file10, x9y before x10y). A shorter name that is a prefix comes first
    // (file1 before File1.txt), and at an equal value the zero-padded spelling comes first (file02
    // before file2).
    std::vector<std::string> sorted = {"a", "B", "file1", "File1.txt", "file02.txt", "file2.txt", "file10.txt",
                                       "file10a", "x9y", "x10y", "\xe9"};
    std::vector<std::string> shuffled = sorted;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 4, shuffled.end());
    // The shuffle is fixed, so a failure repeats the same way; the sort must give back the written
    // order.
    std::sort(shuffled.begin(), shuffled.end(), natural_less);
    EXPECT_EQ(shuffled, sorted);
}

// Names whose common bytes end inside a number: the number is read whole.
TEST(listing, natural_order_reads_a_number_that_starts_alike_whole)
{
    // Each pair splits inside a number: a1009 and a10010 share a100, yet 1009 is less than 10010.
    // When the numbers are equal, what follows decides before padding or case does: x1y before
    // x01z, File7a before file7b, and report-12 before report-12b.
    const std::pair<const char *, const char *> before[] = {
        {"a19", "a100"},         {"photo_99.txt", "photo_100.txt"}, {"a1009", "a10010"},
        {"a002", "a0019"},       {"x1y", "x01z"},                   {"File7a", "file7b"},
        {"report-12", "report-12b"},
    };
    for (const auto &[first, second] : before) {
        EXPECT_TRUE(natural_less(first, second)) << first << " before " << second;
        EXPECT_FALSE(natural_less(second, first)) << second << " after " << first;
    }
}

TEST(listing, natural_order_is_strict)
{
    EXPECT_FALSE(natural_less("file2", "file2"));
    // file02 and file2 are equal by value, and ABC and abc are equal ignoring case, yet exactly
    // one of each pair must be less, so a sort never depends on the input's order.
    EXPECT_NE(natural_less("file02", "file2"), natural_less("file2", "file02"));
    EXPECT_NE(natural_less("ABC", "abc"), natural_less("abc", "ABC"));
}

// Names as the list shows them, folders marked with a trailing '/'.
std::vector<std::string> shown(const Listing &listing)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < listing.size(); ++i)
        names.push_back(std::string(listing[i].name) + (listing[i].folder ? "/" : ""));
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

// Folders lead each list whether or not they match a pattern, a link to a folder among them, and
// files follow in natural order. Names starting with a dot appear only when show_hidden is set,
// and such a file then still needs a pattern to match it, as .profile does.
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
    // The third option, a name prefix, is left empty; a null filter takes every file.
    Listing listing = list_folder(tree::at(row.folder), {row.all_files ? nullptr : &filter, row.show_hidden, {}});
    EXPECT_EQ(listing.folder->error, 0);
    EXPECT_EQ(shown(listing), row.shown);
}

INSTANTIATE_TEST_SUITE_P(listing, ListFolder, testing::ValuesIn(list_rows), row_name<ListRow>);

TEST(listing, files_of_links_that_lead_nowhere_are_listed_as_files)
{
    // dangling, loop_a and loop_b lead to nothing that can be listed, yet they appear under their
    // own names without the folder mark rather than being dropped.
    Listing listing = list_folder(tree::root(), {nullptr, false, {}});
    std::vector<std::string> names = shown(listing);
    for (const char *name : {"dangling", "loop_a", "loop_b"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

struct ErrorRow {
    const char *name;
    std::string folder;
    int error;
};

// A failed read sets the folder's error to the errno value: a path that is a file gives ENOTDIR, a
// link that loops ELOOP, and a link to nothing ENOENT.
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
    EXPECT_EQ(listing.folder->error, GetParam().error);
    // The error comes back inside the Listing, which is then empty, rather than stopping the
    // program.
    EXPECT_TRUE(listing.empty());
}

INSTANTIATE_TEST_SUITE_P(listing, ListError, testing::ValuesIn(error_rows), row_name<ErrorRow>);

TEST(listing, unreadable_folder_is_a_result)
{
    // The lambda's answer is what is checked: EACCES and no rows.
    EXPECT_TRUE(tree::as_nobody([] {
        Listing listing = list_folder(tree::at("locked"), {});
        return listing.folder->error == EACCES && listing.empty();
    }));
}

} // namespace

namespace {

// A folder of many files, links to files and links to folders: enough for
// the look-ups to run on several threads.
std::string many_links()
{
    // Built once per run as a static: file.txt, the folder target and 3000 links, 3002 entries in
    // all. The even links are named linkN.txt and lead to file.txt; the odd ones are named linkN
    // and lead to target.
    static const std::string folder = [] {
        std::string path = tree::scratch("many_links");
        std::filesystem::create_directories(path + "/target");
        std::ofstream(path + "/file.txt") << "x\n";
        for (int i = 0; i < 3000; ++i) {
            std::string n = std::to_string(i);
            std::string link = path + "/link";
            link += n + (i % 2 ? "" : ".txt");
            std::filesystem::create_symlink(i % 2 ? "target" : "file.txt", link);
        }
        return path;
    }();
    return folder;
}

TEST(listing, links_are_looked_up_in_batches)
{
    Listing listing = list_folder(many_links(), {});
    ASSERT_EQ(listing.size(), 3002u);
    size_t folders = 0;
    for (size_t i = 0; i < listing.size(); ++i) {
        Entry entry = listing[i];
        // Only target and the odd links, whose names have no dot, lead to a folder: 1 + 1500 =
        // 1501.
        bool leads_to_folder = entry.name == "target" || (entry.name.rfind("link", 0) == 0 && entry.name.find('.') == std::string_view::npos);
        EXPECT_EQ(entry.folder, leads_to_folder) << entry.name;
        // A link keeps the type link, while its folder flag says where it leads.
        EXPECT_EQ(entry.type, entry.name.rfind("link", 0) == 0 ? EntryType::link : entry.folder ? EntryType::folder : EntryType::file) << entry.name;
        folders += entry.folder;
    }
    EXPECT_EQ(folders, 1501u);
}

TEST(listing, the_first_screen_is_in_order_and_the_rest_follows)
{
    Filter text{"", {"*.txt"}};
    Listing whole = list_folder(many_links(), {&text, false, {}});
    // The 1501 folders come first, so a first screen of 1500, 1501 or 1600 rows ends just before,
    // at or after the switch to the 1501 .txt files.
    for (size_t first : {size_t{0}, size_t{1}, size_t{10}, size_t{1500}, size_t{1501}, size_t{1600}}) {
        Listing partial = list_folder(whole.folder, {&text, false, {}}, first);
        EXPECT_EQ(partial.ordered, first);
        EXPECT_TRUE(std::equal(partial.listed.begin(), partial.listed.begin() + static_cast<long>(first),
                               whole.listed.begin()))
            << first;
        // order_rest must finish the listing in the very order a whole list_folder gives.
        order_rest(partial);
        EXPECT_EQ(partial.listed, whole.listed) << first;
    }
}

// Sizes around the step's slices: one slice, a slice and one entry,
// slices and a short one.
TEST(listing, the_rest_is_ordered_a_step_at_a_time)
{
    for (size_t count : {size_t{100}, 24 + order_step, 24 + order_step + 1, 24 + 3 * order_step + 7, size_t{70000}}) {
        auto folder = std::make_shared<Folder>();
        for (size_t i = 0; i < count; ++i) { // scattered, numbers and cases mixed, one in 50 a folder
            size_t n = (i * 7919) % count;
            add_entry(*folder, (n % 3 ? "File" : "file") + std::to_string(n) + ".txt", EntryType::file, n % 50 == 0);
        }
        Listing whole = list_folder(folder, {});
        // 24 rows are ordered at once; the rest are left to order_more, one step per call.
        Listing stepped = list_folder(folder, {}, 24);
        size_t steps = 0;
        // order_more returns true while it did a step. ordered is taken again after each pass so
        // the next one can check it never fell.
        for (size_t ordered = stepped.ordered; order_more(stepped); ordered = stepped.ordered) {
            ++steps;
            // A bound of count steps catches an order_more that never says it is done.
            ASSERT_LT(steps, count) << "it ends";
            ASSERT_GE(stepped.ordered, ordered) << "rows in order stay in order";
            ASSERT_TRUE(std::equal(stepped.listed.begin(), stepped.listed.begin() + static_cast<long>(stepped.ordered),
                                   whole.listed.begin()))
                << "the rows drawn stay as drawn, and those in order are the list's";
        }
        EXPECT_EQ(stepped.ordered, count);
        EXPECT_EQ(stepped.listed, whole.listed) << count;
        EXPECT_FALSE(order_more(stepped));

        // Two pages past the rows in order, or every row (End), asked for
        // (a key) before the steps, after the first, while slices are sorted,
        // copied or merged: they come in order, and the steps go on after them.
        for (size_t before : {size_t{0}, size_t{1}, steps / 3, steps / 2, steps - 1, steps})
            for (bool every_row : {false, true}) {
                Listing paged = list_folder(folder, {}, 24);
                for (size_t step = 0; step < before; ++step)
                    order_more(paged);
                // A page is 22 rows here, so two pages ask for 44 rows past those in order.
                // SIZE_MAX stands for End and asks for every row.
                size_t pages = every_row ? SIZE_MAX : paged.ordered + 2 * size_t{22};
                order_at_least(paged, pages);
                // The request is met at least up to the rows there are, count when count is the
                // smaller.
                ASSERT_GE(paged.ordered, std::min(count, pages)) << count << ", after " << before;
                EXPECT_TRUE(std::equal(paged.listed.begin(), paged.listed.begin() + static_cast<long>(paged.ordered),
                                       whole.listed.begin()))
                    << count << ", after " << before;
                // The steps already begun must still finish, ending on the whole order.
                order_rest(paged);
                EXPECT_EQ(paged.listed, whole.listed) << count << ", after " << before;
                EXPECT_FALSE(order_more(paged)) << count << ", after " << before;
            }
    }
}

TEST(listing, a_folder_read_once_serves_every_filter)
{
    std::string path = tree::scratch("refiltered");
    std::filesystem::create_directories(path);
    for (const char *name : {"a.txt", "b.ext", ".c.txt"})
        std::ofstream(path + "/" + name) << "x\n";
    std::shared_ptr<const Folder> folder = read_folder(path);
    std::filesystem::remove_all(path); // what is shown next comes from memory
    Filter text{"", {"*.txt"}}, ext{"", {"*.ext"}};
    EXPECT_EQ(shown(list_folder(folder, {&text, false, {}})), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(shown(list_folder(folder, {&ext, false, {}})), std::vector<std::string>{"b.ext"});
    // With hidden names shown .c.txt joins, and it sorts before a.txt.
    EXPECT_EQ(shown(list_folder(folder, {&text, true, {}})), (std::vector<std::string>{".c.txt", "a.txt"}));
}

// From the folder's whole order a listing takes its first rows at once and
// the others in steps, or as a key needs them: the listing list_folder gives.
TEST(listing, a_listing_taken_from_the_whole_order_is_the_one_shown)
{
    auto folder = std::make_shared<Folder>();
    size_t count = take_step + 1000; // two steps
    for (size_t i = 0; i < count; ++i) { // scattered, cases mixed; one in 7 hidden, one in 50 a folder
        size_t n = (i * 7919) % count;
        std::string name = (n % 7 == 0 ? "." : "") + std::string(n % 3 ? "File" : "file") + std::to_string(n) +
                           (n % 2 ? ".txt" : ".ext");
        add_entry(*folder, name, EntryType::file, n % 50 == 0);
    }
    // The whole order is built once with no filter and hidden names shown, so it holds every entry
    // any case below may take.
    auto order = std::make_shared<const std::vector<uint32_t>>(list_folder(folder, {nullptr, true, {}}).listed);
    Filter text{"", {"*.txt"}};
    const struct {
        const char *name;
        ListOptions options;
    } cases[] = {
        {"a filter", {&text, false, {}}},
        {"hidden names too", {&text, true, {}}},
        {"every file", {nullptr, false, {}}},
        {"a prefix", {nullptr, false, "FILE1"}},
        {"nothing taken", {nullptr, false, "none"}},
    };
    for (const auto &c : cases) {
        Listing expected = list_folder(folder, c.options);
        // 0 and 15 take part of the list at once. count, the number of entries, is at least what
        // any case lists, so there min(first, expected.size()) is the whole expected size.
        for (size_t first : {size_t{0}, size_t{15}, count}) {
            SCOPED_TRACE(std::string(c.name) + ", first " + std::to_string(first));
            Listing taken = take_in_order(folder, order, c.options, first);
            // Every row taken so far is in order and matches the start of the fresh list_folder
            // result, with nothing taken beyond it.
            auto taken_so_far_are_the_first = [&] {
                return taken.ordered == taken.size() && taken.size() <= expected.size() &&
                       std::equal(taken.listed.begin(), taken.listed.end(), expected.listed.begin());
            };
            EXPECT_EQ(taken.size(), std::min(first, expected.size()));
            EXPECT_TRUE(taken_so_far_are_the_first());
            // Asking for 40 rows must take at least 40, or all of them when fewer match, without
            // breaking that prefix.
            order_at_least(taken, 40);
            EXPECT_GE(taken.size(), std::min<size_t>(40, expected.size()));
            EXPECT_TRUE(taken_so_far_are_the_first());
            while (order_more(taken))
                ASSERT_TRUE(taken_so_far_are_the_first());
            EXPECT_EQ(taken.listed, expected.listed);
            // Once order_more reports nothing more, left_to_order must agree.
            EXPECT_FALSE(left_to_order(taken));
        }
    }
}

TEST(listing, a_folder_is_unchanged_until_its_entries_change)
{
    std::string path = tree::scratch("changing");
    std::filesystem::create_directories(path);
    std::shared_ptr<const Folder> folder = read_folder(path);
    EXPECT_TRUE(unchanged(*folder, path));
    // later is the recorded modification time plus 2 seconds. utimensat sets both the folder's
    // access and modification times to it.
    timespec later{folder->modified.tv_sec + 2, 0};
    std::ofstream(path + "/new.txt") << "x\n";
    timespec times[2] = {later, later}; // a change within the clock's tick shows too
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_FALSE(unchanged(*folder, path));
    // A folder that cannot be found never counts as unchanged.
    EXPECT_FALSE(unchanged(*folder, tree::at("no_such_folder")));
}

// The read of 3,002 entries is too short to ask; looking up its links is not.
TEST(listing, looking_up_many_links_asks_whether_to_stop)
{
    int asked = 0;
    // The callback gets the count of names read so far and returns true to stop the read. Here it
    // always returns false, so every entry is kept.
    std::shared_ptr<const Folder> kept = read_folder(many_links(), [&](size_t) {
        ++asked;
        return false;
    });
    EXPECT_EQ(kept->items.size(), 3002u);
    EXPECT_GT(asked, 0);
    // Stopping at the first question leaves the Folder marked interrupted.
    std::shared_ptr<const Folder> stopped = read_folder(many_links(), [](size_t) { return true; });
    EXPECT_TRUE(stopped->interrupted);
    EXPECT_TRUE(stopped->items.empty()) << "nothing of a broken read is shown";
}

// Big enough to be read a piece ahead on a second thread.
TEST(listing, a_long_read_asks_between_batches_whether_to_stop)
{
    std::string path = tree::scratch("forty_thousand");
    // close(open(..., O_CREAT)) makes each empty file without writing through a stream.
    for (int i = 0; i < 40000; ++i)
        close(open((path + "/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
    std::vector<size_t> asked;
    std::shared_ptr<const Folder> kept = read_folder(path, [&](size_t names_read) {
        asked.push_back(names_read);
        return false;
    });
    EXPECT_FALSE(kept->interrupted);
    // The callback comes after each full batch of 16,384 names, at 16,384 and 32,768, and not
    // after the last 7,232.
    EXPECT_EQ(asked, (std::vector<size_t>{16384, 32768})) << "asked with the names read so far";
    std::vector<std::string> names;
    for (size_t item = 0; item < kept->items.size(); ++item)
        names.emplace_back(entry_of(*kept, item).name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names.size(), 40000u);
    // Even when read ahead on a second thread, no name may be lost or read twice: sorted, the
    // 40,000 names hold no repeat.
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "each entry once";
    std::shared_ptr<const Folder> stopped = read_folder(path, [](size_t) { return true; });
    EXPECT_TRUE(stopped->interrupted);
    EXPECT_TRUE(stopped->items.empty()) << "nothing of a broken read is shown";
    EXPECT_FALSE(unchanged(*stopped, path)) << "a broken read is never reused";
}

// A change made on disk, then told by the names it touched: the listing
// kept in step must equal the folder read afresh.
struct ChangeRow {
    const char *name;
    std::function<void(const std::string &folder)> change;
    // The names passed to look_up_names. They may repeat, miss nothing changed, or name nothing on
    // disk.
    std::vector<std::string> told;
    std::vector<std::string> shown; // after the change, ".txt" files and folders
};

void make(const std::string &path)
{
    std::ofstream(path) << "x\n";
}

// Every case starts from a1.txt, c3.txt, d10.txt, e.log and the folder sub, listed through *.txt.
// A rename tells both names, and a file replaced by a folder tells its name twice. A name that
// matches no pattern or starts with a dot changes nothing shown, and a name told for nothing on
// disk is ignored.
const ChangeRow change_rows[] = {
    {"a_file_comes_in_its_place", [](const std::string &f) { make(f + "/b2.txt"); }, {"b2.txt"},
     {"sub/", "a1.txt", "b2.txt", "c3.txt", "d10.txt"}},
    {"a_file_that_sorts_first", [](const std::string &f) { make(f + "/0.txt"); }, {"0.txt"},
     {"sub/", "0.txt", "a1.txt", "c3.txt", "d10.txt"}},
    {"a_file_goes", [](const std::string &f) { std::remove((f + "/c3.txt").c_str()); }, {"c3.txt"},
     {"sub/", "a1.txt", "d10.txt"}},
    {"a_rename_tells_both_names",
     [](const std::string &f) { std::rename((f + "/a1.txt").c_str(), (f + "/z1.txt").c_str()); },
     {"a1.txt", "z1.txt"},
     {"sub/", "c3.txt", "d10.txt", "z1.txt"}},
    {"a_folder_goes_among_folders", [](const std::string &f) { mkdir((f + "/new").c_str(), 0755); }, {"new"},
     {"new/", "sub/", "a1.txt", "c3.txt", "d10.txt"}},
    {"a_link_to_a_folder_is_a_folder",
     [](const std::string &f) { ASSERT_EQ(symlink("sub", (f + "/alink").c_str()), 0); }, {"alink"},
     {"alink/", "sub/", "a1.txt", "c3.txt", "d10.txt"}},
    {"a_file_turned_folder",
     [](const std::string &f) {
         std::remove((f + "/c3.txt").c_str());
         mkdir((f + "/c3.txt").c_str(), 0755);
     },
     {"c3.txt", "c3.txt"},
     {"c3.txt/", "sub/", "a1.txt", "d10.txt"}},
    {"the_filter_and_dot_files_still_rule",
     [](const std::string &f) {
         make(f + "/other.log");
         make(f + "/.hidden.txt");
     },
     {"other.log", ".hidden.txt"},
     {"sub/", "a1.txt", "c3.txt", "d10.txt"}},
    {"a_name_told_that_never_was", [](const std::string &) {}, {"ghost.txt", "a1.txt"},
     {"sub/", "a1.txt", "c3.txt", "d10.txt"}},
};

class ListingUpdateCase : public testing::TestWithParam<ChangeRow> {};

// Run on a folder that another holder shares (it is copied) and on one
// that only the listing holds (it is changed in place).
TEST_P(ListingUpdateCase, equals_a_fresh_read)
{
    const ChangeRow &row = GetParam();
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "in place");
        // Each case and mode gets its own scratch folder, so runs do not see each other's files.
        std::string path = tree::scratch(std::string("change_") + row.name + (shared ? "_shared" : "_alone"));
        for (const char *name : {"a1.txt", "c3.txt", "d10.txt", "e.log"})
            make(path + "/" + name);
        mkdir((path + "/sub").c_str(), 0755);
        Filter text{"", {"*.txt"}};
        ListOptions options{&text, false, {}};
        std::shared_ptr<const Folder> before = read_folder(path);
        Listing listing = list_folder(before, options);
        std::vector<std::string> names_before;
        for (uint32_t item = 0; item < before->items.size(); ++item)
            names_before.emplace_back(entry_of(*before, item).name);
        // Dropping before leaves listing.folder as the Folder's only holder, the case where it may
        // be changed in place.
        if (!shared)
            before.reset();
        row.change(path);
        // The listing's Folder is moved into update_folder; look_up_names reads the current state
        // of just the told names.
        FolderUpdate update = update_folder(std::move(listing.folder), look_up_names(path, row.told));
        ASSERT_EQ(update.error, 0);
        if (shared) {
            ASSERT_EQ(before->items.size(), names_before.size()) << "a shared folder is not changed";
        }
        // update_listing applies the update to the rows already shown, with the same options,
        // instead of listing afresh.
        update_listing(listing, update, options);
        EXPECT_EQ(shown(listing), row.shown);
        EXPECT_EQ(shown(listing), shown(list_folder(path, options)));
        // After the update every row is in order, with none left for later steps.
        EXPECT_EQ(listing.ordered, listing.size());
        for (uint32_t item = 0; item < names_before.size(); ++item) { // what stays keeps its name
            // update.item maps an item's old index to its new one, or to FolderUpdate::gone when
            // it left.
            if (update.item(item) != FolderUpdate::gone) {
                EXPECT_EQ(entry_of(*update.folder, update.item(item)).name, names_before[item]);
            }
        }
        EXPECT_TRUE(unchanged(*update.folder, path)) << "the update carries the folder's time";
    }
}

TEST(listing, names_dropped_over_many_updates_do_not_pile_up)
{
    std::string path = tree::scratch("churn");
    make(path + "/kept.txt");
    std::shared_ptr<const Folder> folder = read_folder(path);
    for (int i = 0; i < 2000; ++i) {
        std::string name = "passing_file_" + std::to_string(i) + ".txt", file = path + "/";
        file += name;
        make(file);
        // Each round adds one name and removes it, telling update_folder each time.
        folder = update_folder(std::move(folder), look_up_names(path, {name})).folder;
        std::remove(file.c_str());
        folder = update_folder(std::move(folder), look_up_names(path, {name})).folder;
    }
    ASSERT_EQ(folder->items.size(), 1u);
    EXPECT_EQ(entry_of(*folder, 0).name, "kept.txt");
    // The names pool must not keep what 2,000 dropped names held; it stays below this bound
    // instead of growing with them.
    EXPECT_LT(folder->names.size(), 4096u + 3 * 8);
}

INSTANTIATE_TEST_SUITE_P(listing, ListingUpdateCase, testing::ValuesIn(change_rows), row_name<ChangeRow>);

TEST(listing, an_update_of_a_folder_gone_is_an_error)
{
    std::string path = tree::scratch("update_gone");
    std::shared_ptr<const Folder> before = read_folder(path);
    std::filesystem::remove_all(path);
    // The folder is gone from disk, so the update fails with ENOENT.
    FolderUpdate update = update_folder(before, look_up_names(path, {"a.txt"}));
    EXPECT_EQ(update.error, ENOENT);
    EXPECT_EQ(update.folder, before) << "the folder as it was read stays";
}

} // namespace
