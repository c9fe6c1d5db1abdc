// What the watch of the folder shown tells: the names that change in it,
// and the folder itself going, also while a process works in it.
#include "terminal/disk/folder_watch.h"

#include "tests/rows.h"
#include "tests/tree.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace comdlg;

namespace {

struct WatchRow {
    const char *name;
    std::function<void(const std::string &folder)> change;
    bool worked_in;                 // the test works in the folder meanwhile, as a shell that started the dialog
    std::vector<std::string> named; // the entries told
    bool unnamed;                   // the folder itself changed
};

const WatchRow watch_rows[] = {
    {"a_new_file_is_named", [](const std::string &f) { std::ofstream(f + "/a.txt") << "x\n"; }, false, {"a.txt"},
     false},
    {"the_folder_removed", [](const std::string &f) { fs::remove(f); }, false, {}, true},
    {"the_folder_removed_while_worked_in", [](const std::string &f) { fs::remove(f); }, true, {}, true},
    {"the_folder_moved_away_while_worked_in", [](const std::string &f) { fs::rename(f, f + ".moved"); }, true, {},
     true},
    {"a_folder_beside_it_removed",
     [](const std::string &f) {
         fs::create_directory(f + "-beside");
         fs::remove(f + "-beside");
     },
     false, {}, false},
};

class Watch : public testing::TestWithParam<WatchRow> {};

TEST_P(Watch, tells_what_changed)
{
    FolderWatch watch = open_watch();
    if (watch.fd < 0)
        GTEST_SKIP() << "no inotify here";
    std::string folder = tree::scratch(std::string("watch_") + GetParam().name) + "/shown";
    fs::create_directory(folder);
    ASSERT_TRUE(watch_folder(watch, folder));
    fs::path was = fs::current_path();
    if (GetParam().worked_in)
        fs::current_path(folder);
    GetParam().change(folder);
    bool told = drain(watch);
    fs::current_path(was); // leaving a removed folder lets the kernel tell its watch
    EXPECT_EQ(told, GetParam().unnamed || !GetParam().named.empty());
    EXPECT_EQ(watch.changed, GetParam().named);
    EXPECT_EQ(watch.unnamed, GetParam().unnamed);
    close_watch(watch);
}

INSTANTIATE_TEST_SUITE_P(folder_watch, Watch, testing::ValuesIn(watch_rows), row_name<WatchRow>);

// Gone between its read and the start of its watch: the folder's time is
// looked at once, and tells it.
TEST(folder_watch, a_folder_gone_before_its_watch_is_looked_at)
{
    FolderWatch watch = open_watch();
    if (watch.fd < 0)
        GTEST_SKIP() << "no inotify here";
    std::string gone = tree::scratch("watch_gone") + "/gone";
    EXPECT_TRUE(watch_folder(watch, gone));
    EXPECT_FALSE(watch_folder(watch, gone)) << "once";
    close_watch(watch);
}

} // namespace
