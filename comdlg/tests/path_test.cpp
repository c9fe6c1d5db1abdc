/*
 * Tests the path helpers and the start of a dialog. file_offsets() gives byte offsets of a path's
 * file name and extension; absolute_path() and split_typed() resolve typed text against the folder
 * shown and a home passed in; parent_of(), last_name() and join_path() take a path apart and back;
 * start_of() picks the home and start folder from HOME, PWD and the current folder. The start
 * tests change the environment and current folder and set them back at their end.
 */
#include "request/path.h"
#include "request/start.h"

#include "tests/rows.h"
#include "tests/tree.h"

#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <unistd.h>

using namespace comdlg;

namespace {

struct OffsetRow {
    const char *name;
    std::string path;
    size_t file, extension;
    bool default_extension = true;
};

// For "/data/notes.txt" the name starts after "/data/" at 6 and the extension after the dot at 12.
// With no extension, or one with a space in it, the offset is 0 by default and the path's length
// when default_extension is false; a final dot gives the length either way. Backslashes are not
// separators, so the documentation's example starts its name at 0.
const OffsetRow offset_rows[] = {
    {"notes_txt", "/data/notes.txt", 6, 12},
    {"no_extension", "/data/README", 6, 0},
    {"several_dots", "/tmp/cases/a.b.c", 11, 15},
    {"leading_dot", "/home/u/.profile", 8, 9},
    // A final dot: the NUL's offset, as the platform's documentation gives it.
    {"trailing_dot_is_the_nul", "/data/trailing.", 6, 15},
    {"trailing_dot_without_default_extension", "/data/trailing.", 6, 15, false},
    {"the_documentations_example", "c:\\dir1\\dir2\\readme.txt.html.", 0, 29},
    {"none_without_default_extension_is_the_nul", "/data/README", 6, 12, false},
    {"space_after_the_dot_without_default_extension", "/data/my.file name", 6, 18, false},
    {"extension_without_default_extension", "/data/notes.txt", 6, 12, false},
    {"space_after_the_dot", "/data/my.file name", 6, 0},
    {"space_before_the_dot", "/data/my file.txt", 6, 14},
    {"dot_in_a_folder_only", "/a.d/README", 5, 0},
    {"root_file", "/x.y", 1, 3},
    {"upper_case", "/d/UPPER.TXT", 3, 9},
    {"non_utf8_bytes", "/d/caf\xe9\xff.txt", 3, 9},
};

class FileOffsets : public testing::TestWithParam<OffsetRow> {};

TEST_P(FileOffsets, are_byte_offsets_of_name_and_extension)
{
    Offsets offsets = file_offsets(GetParam().path, GetParam().default_extension);
    EXPECT_EQ(offsets.file, GetParam().file);
    EXPECT_EQ(offsets.extension, GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(path, FileOffsets, testing::ValuesIn(offset_rows), row_name<OffsetRow>);

struct AbsoluteRow {
    const char *name;
    const char *typed, *folder, *absolute;
};

// Repeated slashes, "." and ".." fold away, ".." stops at "/", a trailing slash goes, and "~"
// alone or before a slash is the home given; "~notes" is just a name.
const AbsoluteRow absolute_rows[] = {
    {"relative", "notes.txt", "/data", "/data/notes.txt"},
    {"dot", ".", "/data", "/data"},
    {"dot_dot", "..", "/data/sub", "/data"},
    {"dot_dot_above_root", "../../..", "/data", "/"},
    {"repeated_slashes", "sub//deeper///x", "/data", "/data/sub/deeper/x"},
    {"trailing_slash", "sub/", "/data", "/data/sub"},
    {"dots_inside", "./sub/./../sub/x", "/data", "/data/sub/x"},
    {"absolute", "/etc//passwd", "/data", "/etc/passwd"},
    {"home", "~", "/data", "/home/u"},
    {"below_home", "~/notes.txt", "/data", "/home/u/notes.txt"},
    {"tilde_in_a_name", "~notes", "/data", "/data/~notes"},
    {"root_folder", "x", "/", "/x"},
};

class AbsolutePath : public testing::TestWithParam<AbsoluteRow> {};

TEST_P(AbsolutePath, resolves_against_the_folder_shown)
{
    // Home is passed in, so these rows do not depend on HOME.
    EXPECT_EQ(absolute_path(GetParam().typed, GetParam().folder, "/home/u"), GetParam().absolute);
}

INSTANTIATE_TEST_SUITE_P(path, AbsolutePath, testing::ValuesIn(absolute_rows), row_name<AbsoluteRow>);

// Typed text as completion and Enter take it apart: the folder it names and
// its last part, as typed.
struct SplitRow {
    const char *name;
    const char *typed, *folder_part, *folder, *last;
};

// folder_part is kept as typed and folder is resolved; unlike absolute_path, a bare "~" here is a
// name in the folder shown, and a star in the folder part stays as it is.
const SplitRow split_rows[] = {
    {"a_bare_name", "no", "", "/data", "no"},
    {"in_a_subfolder", "sub/no", "sub/", "/data/sub", "no"},
    {"a_folder_with_its_slash", "sub/", "sub/", "/data/sub", ""},
    {"absolute", "/etc/pa", "/etc/", "/etc", "pa"},
    {"in_the_root", "/x", "/", "/", "x"},
    {"below_home", "~/no", "~/", "/home/u", "no"},
    {"a_bare_tilde_is_a_name", "~", "", "/data", "~"},
    {"tilde_in_a_name", "~no", "", "/data", "~no"},
    {"dot_dot_as_the_last_part", "sub/..", "sub/", "/data/sub", ".."},
    {"dots_in_the_folder_part", "sub/../x", "sub/../", "/data", "x"},
    {"repeated_slashes", "sub//x", "sub//", "/data/sub", "x"},
    {"a_pattern", "sub/*.t?t", "sub/", "/data/sub", "*.t?t"},
    {"a_star_in_the_folder_part", "s*/x", "s*/", "/data/s*", "x"},
};

class SplitTyped : public testing::TestWithParam<SplitRow> {};

TEST_P(SplitTyped, gives_the_folder_named_and_the_last_part)
{
    const SplitRow &row = GetParam();
    TypedParts parts = split_typed(row.typed, "/data", "/home/u");
    EXPECT_EQ(parts.folder_part, row.folder_part);
    EXPECT_EQ(parts.folder, row.folder);
    EXPECT_EQ(parts.name, row.last);
}

INSTANTIATE_TEST_SUITE_P(path, SplitTyped, testing::ValuesIn(split_rows), row_name<SplitRow>);

// A normalized path taken apart, and joined again from its parts.
struct PartsRow {
    const char *name;
    const char *path, *parent, *last;
};

const PartsRow parts_rows[] = {
    {"in_a_folder", "/data/notes.txt", "/data", "notes.txt"},
    {"in_the_root", "/notes.txt", "/", "notes.txt"},
    {"the_root", "/", "/", ""},
    {"deep", "/a/b/c/d", "/a/b/c", "d"},
    {"dots_in_folders", "/a.d/b.e/README", "/a.d/b.e", "README"},
    {"a_space_and_a_star", "/my data/*.txt", "/my data", "*.txt"},
    {"non_utf8_bytes", "/caf\xe9/\xff.txt", "/caf\xe9", "\xff.txt"},
};

class PathParts : public testing::TestWithParam<PartsRow> {};

TEST_P(PathParts, are_its_parent_and_last_name)
{
    const PartsRow &row = GetParam();
    EXPECT_EQ(parent_of(row.path), row.parent);
    EXPECT_EQ(last_name(row.path), row.last);
    // Joining gives back the path without a doubled slash, and the root joined with an empty name
    // gives the root.
    EXPECT_EQ(join_path(row.parent, row.last), row.path) << "joined again";
}

INSTANTIATE_TEST_SUITE_P(path, PathParts, testing::ValuesIn(parts_rows), row_name<PartsRow>);

TEST(path, a_name_without_a_slash_is_its_own_last_name)
{
    EXPECT_EQ(last_name("notes.txt"), "notes.txt");
    EXPECT_EQ(last_name(""), "");
    EXPECT_EQ(last_name("sub/"), "") << "a folder named with its slash";
}

// HOME unset or empty: the account's home, as the password database has it.
TEST(start, without_home_the_accounts_home_folder)
{
    const char *home = std::getenv("HOME");
    std::string saved = home ? home : "";
    // The expected home comes from the password database for the running user.
    const passwd *account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    std::string expected = account->pw_dir;
    // Empty and unset HOME must both fall back to that home; a set HOME is taken as it is.
    setenv("HOME", "", 1);
    EXPECT_EQ(start_of(Request{}).home, expected);
    unsetenv("HOME");
    EXPECT_EQ(start_of(Request{}).home, expected);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(start_of(Request{}).home, "/home/u");
    setenv("HOME", saved.c_str(), 1);
}

// Started in a folder deleted since (a later pass, once the folder of the
// last choice went): the nearest folder above it that is still there, and
// a note that names the one gone. PWD tells it; without PWD, the kernel.
TEST(start, a_deleted_current_folder_is_said)
{
    // The scratch folder base with a/b below it; the test enters a/b, then removes a, so the
    // nearest folder still there is base.
    std::string base = tree::scratch("gone_here"), gone = base + "/a/b";
    std::filesystem::create_directories(gone);
    // The note names the folder gone and ends with the folder shown.
    const std::string said = "Cannot open the current folder " + gone + ": No such file or directory; showing ";
    struct Row {
        const char *pwd; // nullptr: unset
        const char *initial;
        std::string folder, note;
    };
    // A relative initial folder resolves against base, the nearest folder left, and gets the note;
    // an absolute one or "~" is taken as given with no note. Unset PWD, or one naming another
    // folder, still leads to base.
    const Row rows[] = {
        {gone.c_str(), "", base, said + base},
        {gone.c_str(), "sub", base + "/sub", said + base + "/sub"},
        {gone.c_str(), "/tmp", "/tmp", ""},
        {gone.c_str(), "~", "/home/u", ""},
        {nullptr, "", base, said + base},
        {"/", "", base, said + base}, // a PWD that names another folder
    };
    std::string was = std::filesystem::current_path().string();
    const char *pwd = std::getenv("PWD"), *home = std::getenv("HOME");
    std::string saved_pwd = pwd ? pwd : "", saved_home = home ? home : "";
    ASSERT_EQ(chdir(gone.c_str()), 0);
    std::filesystem::remove_all(base + "/a");
    // A fixed HOME, so the "~" row expects /home/u.
    setenv("HOME", "/home/u", 1);
    for (const Row &row : rows) {
        if (row.pwd)
            setenv("PWD", row.pwd, 1);
        else
            unsetenv("PWD");
        Request request;
        request.initial_folder = row.initial;
        Start start = start_of(request);
        EXPECT_EQ(start.folder, row.folder) << row.initial << ", PWD " << (row.pwd ? row.pwd : "unset");
        EXPECT_EQ(start.note, row.note) << row.initial << ", PWD " << (row.pwd ? row.pwd : "unset");
    }
    // Back in a folder that exists, with PWD naming it, start_of must give no note.
    ASSERT_EQ(chdir(was.c_str()), 0);
    setenv("PWD", was.c_str(), 1);
    EXPECT_EQ(start_of(Request{}).note, "") << "a folder that is there is not said";
    setenv("PWD", saved_pwd.c_str(), 1);
    setenv("HOME", saved_home.c_str(), 1);
}

} // namespace
