/*
 * Checks how text typed in a file dialog, an entry picked from a listing, and a path chosen by
 * another dialog each become a Resolution of kind choose, open_folder, set_filter, refuse or
 * nothing, against a test tree reached through tree::at and tree::root. Most cases are rows of
 * ResolveRow or ChosenRow, each run through one parameterized body that builds the context, filter
 * and shown folder from the row and then compares kind, path, pattern and message. Other tests
 * count the case-insensitive lookups through a wrapped DiskFacts, and check a missing home, a '*'
 * inside folder names, and permission errors.
 */
#include "request/resolve.h"

#include "request/disk_facts.h"

#include "tests/rows.h"
#include "tests/tree.h"

#include <filesystem>
#include <map>
#include <vector>

using namespace comdlg;

namespace {

// Both the file and its folder must exist. Rows with 0 let a new file be chosen, and one row
// passes OFN_PATHMUSTEXIST alone, so only a missing folder is refused.
constexpr DWORD must_exist = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
using Kind = Resolution::Kind;

// One case of resolve_typed: the folder shown and the text typed, the filter's one extension and
// the flags, then the expected kind, path, pattern and refusal message.
struct ResolveRow {
    // Becomes the instance's test name through row_name, so each row's name differs from the
    // others.
    const char *name;
    std::string folder; // shown, below the tree's root
    std::string typed;  // an '@' stands for the tree's root
    // Put after "*." to form the filter's only pattern, e.g. "ext" gives "*.ext"; the default
    // extension is "txt" in every row.
    const char *filter_extension;
    DWORD flags;
    // Checked first: path is compared only when this is neither refuse nor nothing, and message
    // only when it is refuse.
    Kind kind;
    std::string path; // below the tree's root
    const char *pattern;
    // A refusal text such as file_does_not_exist; nullptr in every row that is not refused.
    const char *message;
    // Rows that end with "gone" or "notes.txt" give a home that is missing or a file, and "~" is
    // then refused as a missing path.
    std::string home = "sub"; // what "~" names, below the tree's root
};

// The order of tries shows in the rows: "both" with filter "ext" gives both.ext, so the filter's
// extension comes first; "notes" finds no notes.ext and takes the default, notes.txt; "README" is
// taken as typed last. A name that already has an extension, such as "a.b", is not extended.
const ResolveRow resolve_rows[] = {
    {"existing_file", "", "notes.txt", "ext", must_exist, Kind::choose, "notes.txt", "", nullptr},
    {"filter_extension_first", "", "both", "ext", must_exist, Kind::choose, "both.ext", "", nullptr},
    {"filter_extension_of_the_other_pair", "", "both", "txt", must_exist, Kind::choose, "both.txt", "", nullptr},
    {"default_extension_next", "", "notes", "ext", must_exist, Kind::choose, "notes.txt", "", nullptr},
    {"as_typed_last", "", "README", "ext", must_exist, Kind::choose, "README", "", nullptr},
    {"an_extension_is_not_extended", "", "a.b", "ext", must_exist, Kind::refuse, "", "", file_does_not_exist},
    {"missing_file", "", "nothing.txt", "ext", must_exist, Kind::refuse, "", "", file_does_not_exist},
    {"missing_folder_part", "", "nowhere/notes.txt", "ext", must_exist, Kind::refuse, "", "",
     path_does_not_exist},
    {"folder_opens", "", "sub", "ext", must_exist, Kind::open_folder, "sub", "", nullptr},
    {"folder_with_trailing_slash", "", "sub//", "ext", must_exist, Kind::open_folder, "sub", "", nullptr},
    {"file_with_trailing_slash", "", "notes.txt/", "ext", must_exist, Kind::refuse, "", "", path_does_not_exist},
    {"dot_is_the_folder_shown", "sub", ".", "ext", must_exist, Kind::open_folder, "sub", "", nullptr},
    {"dot_dot_is_the_parent", "sub/deeper", "..", "ext", must_exist, Kind::open_folder, "sub", "", nullptr},
    {"links_stay_as_browsed", "", "link_to_sub/inner.txt", "ext", must_exist, Kind::choose,
     "link_to_sub/inner.txt", "", nullptr},
    {"dot_dot_after_a_link", "link_to_sub", "../notes.txt", "ext", must_exist, Kind::choose, "notes.txt", "",
     nullptr},
    {"absolute", "sub", "@/notes.txt", "ext", must_exist, Kind::choose, "notes.txt", "", nullptr},
    {"home", "", "~", "ext", must_exist, Kind::open_folder, "sub", "", nullptr},
    {"below_home", "", "~/inner", "ext", must_exist, Kind::choose, "sub/inner.txt", "", nullptr},
    // HOME naming no folder: "~" is a path that does not exist, never a file.
    {"home_that_is_missing", "", "~", "ext", must_exist, Kind::refuse, "", "", path_does_not_exist, "gone"},
    {"home_that_is_a_file", "", "~", "ext", must_exist, Kind::refuse, "", "", path_does_not_exist, "notes.txt"},
    {"below_a_missing_home", "", "~/notes.txt", "ext", must_exist, Kind::refuse, "", "", path_does_not_exist,
     "gone"},
    {"pattern", "", "*.c", "ext", must_exist, Kind::set_filter, "", "*.c", nullptr},
    {"pattern_in_a_subfolder", "", "sub/*.t?t", "ext", must_exist, Kind::set_filter, "sub", "*.t?t", nullptr},
    {"pattern_in_a_missing_folder", "", "nowhere/*.c", "ext", must_exist, Kind::refuse, "", "",
     path_does_not_exist},
    {"upper_case_name", "", "UPPER.TXT", "ext", must_exist, Kind::choose, "UPPER.TXT", "", nullptr},
    {"non_utf8_name", "", tree::non_utf8_name, "ext", must_exist, Kind::choose, tree::non_utf8_name, "", nullptr},
    {"escape_name", "", tree::escape_name, "ext", must_exist, Kind::choose, tree::escape_name, "", nullptr},
    {"name_of_255_bytes", "", tree::long_name, "ext", must_exist, Kind::choose, tree::long_name, "", nullptr},
    {"space_after_the_dot", "", "my.file name", "ext", must_exist, Kind::choose, "my.file name", "", nullptr},
    {"trailing_dot", "", "trailing.", "ext", must_exist, Kind::choose, "trailing.", "", nullptr},
    {"final_dot_dropped_when_no_name_has_it", "", "README.", "ext", must_exist, Kind::choose, "README", "",
     nullptr},
    {"final_dots_and_spaces_dropped", "", "plain. .", "ext", must_exist, Kind::choose, "plain", "", nullptr},
    {"final_dot_takes_no_extension", "", "notes.", "ext", must_exist, Kind::refuse, "", "",
     file_does_not_exist},
    {"final_dot_dropped_then_case_ignored", "", "readme.", "ext", must_exist, Kind::choose, "README", "",
     nullptr},
    {"only_dots", "", "...", "ext", must_exist, Kind::refuse, "", "", file_does_not_exist},
    {"new_file_loses_its_final_dot", "", "new.", "ext", 0, Kind::choose, "new", "", nullptr},
    {"link_loop", "", "loop_a", "ext", must_exist, Kind::refuse, "", "", file_does_not_exist},
    {"new_file_allowed", "", "new", "ext", 0, Kind::choose, "new.txt", "", nullptr},
    {"new_file_in_a_missing_folder", "", "nowhere/new.txt", "ext", 0, Kind::choose, "nowhere/new.txt", "",
     nullptr},
    {"only_the_path_must_exist", "", "nowhere/new.txt", "ext", OFN_PATHMUSTEXIST, Kind::refuse, "", "",
     path_does_not_exist},
    {"empty", "", "", "ext", must_exist, Kind::nothing, "", "", nullptr},
    {"spaces_only", "", "   ", "ext", must_exist, Kind::nothing, "", "", nullptr},
    {"nul_inside", "", std::string("notes.txt\0.exe", 14), "ext", must_exist, Kind::refuse, "", "",
     file_does_not_exist},
    {"pattern_list", "", "*.txt;*.ext", "ext", must_exist, Kind::set_filter, "", "*.txt;*.ext", nullptr},
    {"quotes_are_dropped", "", "\"notes.txt\"", "ext", must_exist, Kind::choose, "notes.txt", "", nullptr},
    {"trailing_spaces_are_dropped", "", "notes.txt  ", "ext", must_exist, Kind::choose, "notes.txt", "", nullptr},
    {"case_ignored_when_one_file_matches", "", "NOTES.TXT", "ext", must_exist, Kind::choose, "notes.txt", "",
     nullptr},
    {"case_ignored_after_the_extensions", "", "Notes", "ext", must_exist, Kind::choose, "notes.txt", "", nullptr},
    {"case_ignored_but_two_files_match", "wild", "TWIN.TXT", "ext", must_exist, Kind::refuse, "", "",
     file_does_not_exist},
    {"exact_case_wins", "wild", "Twin.txt", "ext", must_exist, Kind::choose, "wild/Twin.txt", "", nullptr},
    {"name_ending_in_a_dot", "wild", "dot.", "ext", must_exist, Kind::choose, "wild/dot.", "", nullptr},
    // Case beyond ASCII, as the C library folds it; bytes that are not
    // UTF-8 as they are; NFC and NFD spellings are two names.
    {"case_ignored_beyond_ascii", "wild", "CAF\xc3\x89.TXT", "ext", must_exist, Kind::choose, "wild/caf\xc3\xa9.txt",
     "", nullptr},
    {"case_ignored_beyond_ascii_after_the_extensions", "wild", "Caf\xc3\x89", "ext", must_exist, Kind::choose,
     "wild/caf\xc3\xa9.txt", "", nullptr},
    {"nfd_is_another_name", "wild", "cafe\xcc\x81.txt", "ext", must_exist, Kind::refuse, "", "",
     file_does_not_exist},
    {"bytes_not_utf8_beside_ascii_in_another_case", "", "CAF\xe9\xff.TXT", "ext", must_exist, Kind::choose,
     tree::non_utf8_name, "", nullptr},
    {"a_byte_not_utf8_is_no_letter", "", "caf\xc9\xff.txt", "ext", must_exist, Kind::refuse, "", "",
     file_does_not_exist},
    // Case ignored in folder parts: one folder that matches is taken, two are none.
    {"case_ignored_in_a_folder_part", "", "SUB/inner.txt", "ext", must_exist, Kind::choose, "sub/inner.txt", "",
     nullptr},
    {"case_ignored_in_every_folder_part", "", "Sub/DEEPER/DEEP", "ext", must_exist, Kind::choose,
     "sub/deeper/deep.txt", "", nullptr},
    {"case_ignored_in_a_folder_part_beyond_ascii", "wild", "\xc3\xa9T\xc3\x89/INNER.TXT", "ext", must_exist,
     Kind::choose, "wild/\xc3\x89t\xc3\xa9/inner.txt", "", nullptr},
    {"two_folders_match_a_folder_part", "wild", "pair/inner.txt", "ext", must_exist, Kind::refuse, "", "",
     path_does_not_exist},
    {"pattern_in_a_folder_part_in_another_case", "", "SUB/*.t?t", "ext", must_exist, Kind::set_filter, "sub",
     "*.t?t", nullptr},
    {"new_file_in_a_folder_part_in_another_case", "", "SUB/new.txt", "ext", 0, Kind::choose, "sub/new.txt", "",
     nullptr},
    {"folder_in_another_case_opens", "", "SUB", "ext", must_exist, Kind::open_folder, "sub", "", nullptr},
    {"folder_in_another_case_with_its_slash_opens", "", "Sub/", "ext", must_exist, Kind::open_folder, "sub", "",
     nullptr},
    {"two_folders_in_another_case_with_a_slash", "wild", "pair/", "ext", must_exist, Kind::refuse, "", "",
     path_does_not_exist},
    // What a file manager drops, or a shell user pastes, where it names nothing as typed.
    {"dropped_path_in_single_quotes", "", "'@/wild/my file.ext' ", "ext", must_exist, Kind::choose,
     "wild/my file.ext", "", nullptr},
    {"name_in_single_quotes", "wild", "'my file.ext'", "ext", must_exist, Kind::choose, "wild/my file.ext", "",
     nullptr},
    {"escaped_space", "wild", "my\\ file.ext", "ext", must_exist, Kind::choose, "wild/my file.ext", "", nullptr},
    {"file_uri", "sub", "file://@/wild/my%20file.ext", "ext", must_exist, Kind::choose, "wild/my file.ext", "",
     nullptr},
    {"escaped_quotes", "wild", "\\'single\\'.ext", "ext", must_exist, Kind::choose, "wild/'single'.ext", "",
     nullptr},
    {"quoted_then_the_typed_rules", "wild", "'My File'", "ext", must_exist, Kind::choose, "wild/my file.ext", "",
     nullptr},
    {"quoted_pattern", "", "'*.c'", "ext", must_exist, Kind::set_filter, "", "*.c", nullptr},
    {"quoted_folder", "", "'sub'", "ext", must_exist, Kind::open_folder, "sub", "", nullptr},
    {"quoted_and_missing", "wild", "'nothing.ext'", "ext", must_exist, Kind::refuse, "", "", file_does_not_exist},
    {"quoted_and_missing_may_be_new", "wild", "'new.ext'", "ext", 0, Kind::choose, "wild/'new.ext'", "", nullptr},
    {"two_words_are_no_path", "wild", "'my file.ext' 'single.ext'", "ext", must_exist, Kind::refuse, "", "",
     file_does_not_exist},
    {"uri_of_another_host", "wild", "file://elsewhere/single.ext", "ext", must_exist, Kind::refuse, "", "",
     path_does_not_exist},
    // A name that is there as typed is taken as typed.
    {"name_holding_quotes", "wild", "'single'.ext", "ext", must_exist, Kind::choose, "wild/'single'.ext", "",
     nullptr},
    {"name_holding_a_backslash", "wild", "back\\ slash.ext", "ext", must_exist, Kind::choose,
     "wild/back\\ slash.ext", "", nullptr},
};

// An empty relative path stands for the root itself, so rows that expect the root give "" rather
// than calling tree::at with it.
std::string in_tree(const std::string &relative)
{
    return relative.empty() ? tree::root() : tree::at(relative);
}

class ResolveTyped : public testing::TestWithParam<ResolveRow> {};

// Rebuilds the whole request from the row, so no state is shared between rows.
TEST_P(ResolveTyped, does_what_enter_does)
{
    const ResolveRow &row = GetParam();
    // Home is the row's folder below the root, so "~" and "~/inner" resolve inside the tree.
    TypedContext context{tree::at(row.home), "txt", row.flags};
    Filter filter{"", {std::string("*.") + row.filter_extension}};
    std::string typed = row.typed;
    if (size_t at = typed.find('@'); at != std::string::npos)
        typed.replace(at, 1, tree::root());
    // DiskFacts reads the real file system, so every row depends on the tree's contents.
    Resolution resolution = resolve_typed(typed, in_tree(row.folder), &filter, context, DiskFacts());
    // An assertion, so a wrong kind ends the row before the fields that depend on the kind are
    // compared.
    ASSERT_EQ(resolution.kind, row.kind);
    // A refusal is judged by its message alone; its path and pattern are not compared.
    if (row.kind == Kind::refuse) {
        EXPECT_STREQ(resolution.message, row.message);
        return;
    }
    // Nothing carries no path, but its pattern is still compared below, as "".
    if (row.kind != Kind::nothing) {
        EXPECT_EQ(resolution.path, in_tree(row.path));
    }
    EXPECT_EQ(resolution.pattern, row.pattern);
}

// One test per row, named by row_name from the row's name field.
INSTANTIATE_TEST_SUITE_P(resolve, ResolveTyped, testing::ValuesIn(resolve_rows), row_name<ResolveRow>);

// A folder's names are asked once, whatever the typed name is tried as,
// and only where the name is not there as typed.
TEST(resolve, a_folder_is_looked_through_once)
{
    // Passes each question on to the real disk, and counts case_matches calls per folder, the
    // calls that read a folder's names.
    class Counted : public PathFacts {
    public:
        PathKind kind_of(const std::string &path) const override { return disk_.kind_of(path); }
        std::vector<std::vector<std::string>> case_matches(const std::string &folder,
                                                           const std::vector<std::string_view> &targets) const override
        {
            // Keyed by the absolute folder asked; the map is mutable because the overrides are
            // const.
            ++looks[folder];
            return disk_.case_matches(folder, targets);
        }
        mutable std::map<std::string, int> looks;

    private:
        DiskFacts disk_;
    };
    struct Row {
        const char *typed;
        Kind kind;
        std::string path;                  // below the tree's root
        // Expected lookups keyed by folder relative to the root; an empty map means the name was
        // there as typed and no folder was read.
        std::map<std::string, int> looks;  // by folder below the tree's root
    };
    // "SUB/Inner" reads the root once to find sub, then sub once for inner with its extensions,
    // though several spellings are tried there; "Notes" reads the root once for both the filter
    // and the default extension.
    const Row rows[] = {
        {"nothing", Kind::refuse, "", {{"", 1}}},
        {"NOTES.TXT", Kind::choose, "notes.txt", {{"", 1}}},
        {"Notes", Kind::choose, "notes.txt", {{"", 1}}},
        {"notes.txt", Kind::choose, "notes.txt", {}},
        {"SUB/inner.txt", Kind::choose, "sub/inner.txt", {{"", 1}}},
        {"SUB/Inner", Kind::choose, "sub/inner.txt", {{"", 1}, {"sub", 1}}},
    };
    TypedContext context{tree::at("sub"), "txt", must_exist};
    Filter filter{"", {"*.ext"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        // A fresh counter for each row, so every row's counts start empty.
        Counted facts;
        Resolution resolution = resolve_typed(row.typed, tree::root(), &filter, context, facts);
        EXPECT_EQ(resolution.kind, row.kind);
        if (row.kind != Kind::refuse) {
            EXPECT_EQ(resolution.path, in_tree(row.path));
        }
        std::map<std::string, int> looks;
        // Rebuilds the expected keys as absolute paths, matching what Counted records.
        for (const auto &[folder, count] : row.looks)
            looks[in_tree(folder)] = count;
        // Comparing whole maps also fails on any folder read that the row does not list, or on a
        // second read of one.
        EXPECT_EQ(facts.looks, looks);
    }
}

TEST(resolve, listed_entries_are_taken_as_they_are)
{
    // An entry from a listing is not reread as typed text: each name in tree::wild_names, whatever
    // quotes, spaces or pattern characters it holds, is chosen at its own path.
    for (const std::string &name : tree::wild_names) {
        Resolution resolution = resolve_entry(tree::at("wild/" + name), DiskFacts());
        EXPECT_EQ(resolution.kind, Kind::choose) << name;
        EXPECT_EQ(resolution.path, tree::at("wild/" + name));
    }
    EXPECT_EQ(resolve_entry(tree::at("sub"), DiskFacts()).kind, Kind::open_folder);
    // An entry no longer on disk is refused as a missing file.
    Resolution gone = resolve_entry(tree::at("vanished.txt"), DiskFacts());
    EXPECT_EQ(gone.kind, Kind::refuse);
    EXPECT_STREQ(gone.message, file_does_not_exist);
}

// What another dialog chose and is there is taken as it is, whatever its
// name holds; a name that is not there is read as the same name typed.
struct ChosenRow {
    const char *name;
    std::string chosen; // below the tree's root
    // Checked first; path is compared only when this is not refuse.
    Kind kind;
    std::string path; // below the tree's root
    const char *message;
    // Defaults to "", so only the set_filter rows give one.
    const char *pattern = "";
};

// Each chosen path is made absolute with tree::at. "wild/star*.ext" is there, so it is chosen as a
// name, while "*.txt" names nothing and sets the filter; "\"both\"" loses its quotes and then
// takes the filter's extension, giving both.ext.
const ChosenRow chosen_rows[] = {
    {"existing_file", "notes.txt", Kind::choose, "notes.txt", nullptr},
    {"default_extension", "notes", Kind::choose, "notes.txt", nullptr},
    {"filter_extension_first", "both", Kind::choose, "both.ext", nullptr},
    {"other_case", "upper.txt", Kind::choose, "UPPER.TXT", nullptr},
    {"pattern_characters_are_a_name", "wild/star*.ext", Kind::choose, "wild/star*.ext", nullptr},
    {"question_mark_is_a_name", "wild/what?.ext", Kind::choose, "wild/what?.ext", nullptr},
    {"quotes_are_a_name", "wild/\"quoted\".ext", Kind::choose, "wild/\"quoted\".ext", nullptr},
    {"trailing_space_is_a_name", "wild/trail.ext ", Kind::choose, "wild/trail.ext ", nullptr},
    {"tilde_is_a_name", "wild/~", Kind::choose, "wild/~", nullptr},
    {"folder_opens", "sub", Kind::open_folder, "sub", nullptr},
    {"dot_dot_is_the_parent", "sub/../notes.txt", Kind::choose, "notes.txt", nullptr},
    {"missing_file", "nothing.txt", Kind::refuse, "", file_does_not_exist},
    {"missing_folder_part", "nowhere/notes.txt", Kind::refuse, "", path_does_not_exist},
    {"quotes_around_a_missing_name_dropped", "\"notes.txt\"", Kind::choose, "notes.txt", nullptr},
    {"quotes_dropped_then_filter_extension", "\"both\"", Kind::choose, "both.ext", nullptr},
    {"spaces_after_a_missing_name_dropped", "notes.txt  ", Kind::choose, "notes.txt", nullptr},
    {"pattern_sets_the_filter", "*.txt", Kind::set_filter, "", nullptr, "*.txt"},
    {"pattern_list_sets_the_filter", "*.txt;*.ext", Kind::set_filter, "", nullptr, "*.txt;*.ext"},
    {"pattern_in_a_subfolder", "sub/*.t?t", Kind::set_filter, "sub", nullptr, "*.t?t"},
    {"pattern_in_a_missing_folder", "nowhere/*.c", Kind::refuse, "", path_does_not_exist},
    {"quoted_name_in_a_missing_folder", "nowhere/\"notes.txt\"", Kind::refuse, "", path_does_not_exist},
    {"other_case_beyond_ascii", "wild/CAF\xc3\x89.TXT", Kind::choose, "wild/caf\xc3\xa9.txt", nullptr},
    {"folder_part_in_another_case", "SUB/inner.txt", Kind::choose, "sub/inner.txt", nullptr},
    // A final '/' names a folder, as it does typed.
    {"file_with_a_final_slash", "notes.txt/", Kind::refuse, "", path_does_not_exist},
    {"folder_with_a_final_slash", "sub/", Kind::open_folder, "sub", nullptr},
    {"missing_name_with_a_final_slash", "nothing/", Kind::refuse, "", path_does_not_exist},
};

class ResolveChosen : public testing::TestWithParam<ChosenRow> {};

TEST_P(ResolveChosen, takes_what_is_there_then_the_typed_name)
{
    const ChosenRow &row = GetParam();
    // Home is sub, "txt" the default extension, and both file and folder must exist.
    TypedContext context{tree::at("sub"), "txt", must_exist};
    Filter filter{"EXT Files (*.ext)", {"*.ext"}};
    // Takes an absolute path and no shown folder, unlike resolve_typed.
    Resolution resolution = resolve_chosen(tree::at(row.chosen), &filter, context, DiskFacts());
    ASSERT_EQ(resolution.kind, row.kind);
    if (row.kind == Kind::refuse)
        EXPECT_STREQ(resolution.message, row.message);
    else
        EXPECT_EQ(resolution.path, in_tree(row.path));
    // Compared for every kind, so rows that are not set_filter expect "".
    EXPECT_EQ(resolution.pattern, row.pattern);
}

INSTANTIATE_TEST_SUITE_P(resolve, ResolveChosen, testing::ValuesIn(chosen_rows), row_name<ChosenRow>);

// A relative path, an empty one, and one ending in a NUL byte are each refused, whatever they
// would otherwise name.
TEST(resolve, a_chosen_path_that_is_not_absolute_or_holds_a_nul_is_refused)
{
    TypedContext context{"/", "txt", must_exist};
    // Appending '\0' to a std::string keeps the NUL byte inside the string's length.
    for (const std::string &path : {std::string("notes.txt"), std::string(), tree::at("notes.txt") + '\0'})
        EXPECT_EQ(resolve_chosen(path, nullptr, context, DiskFacts()).kind, Kind::refuse) << path;
}

// No home folder (HOME unset or empty, and none in the password database):
// "~" names no path.
TEST(resolve, without_a_home_tilde_is_no_path)
{
    // An empty home stands for none; flags are 0, so a missing file alone would not be refused.
    TypedContext context{"", "txt", 0};
    // Every form that starts "~" or "~/", including a pattern below it, is refused as a missing
    // path.
    for (const char *typed : {"~", "~/", "~/notes.txt", "~/*.c"}) {
        Resolution resolution = resolve_typed(typed, tree::root(), nullptr, context, DiskFacts());
        EXPECT_EQ(resolution.kind, Kind::refuse) << typed;
        EXPECT_STREQ(resolution.message, path_does_not_exist) << typed;
    }
    // A '~' followed by more of a name is part of that name: "~notes" takes the default extension
    // and gives ~notes.txt in the root, which need not exist with flags 0.
    EXPECT_EQ(resolve_typed("~notes", tree::root(), nullptr, context, DiskFacts()).path, tree::at("~notes.txt")) << "a name";
}

// Only the typed text is read as a pattern: a '*' in the name of the folder
// shown, or of home, is part of that name.
TEST(resolve, a_pattern_is_in_the_typed_text_alone)
{
    // A scratch folder whose name holds a '*', a folder below it, and the folder that holds it.
    std::string starred = tree::scratch("st*r"), below = starred + "/sub";
    std::string around = std::filesystem::path(starred).parent_path().string();
    std::filesystem::create_directories(below);
    // Home is the starred folder, so "~" leads there.
    TypedContext context{starred, "txt", must_exist};
    struct Row {
        std::string folder;
        const char *typed;
        Kind kind;
        std::string path;
        const char *pattern;
    };
    // ".", "..", "~" and "st*r/" all open the starred folder, so a '*' in a path that the dialog
    // supplies, or in a typed part that ends in '/', is a name. Typed as "st*r" with no slash, it
    // is a pattern in around, with path around.
    const Row rows[] = {
        {starred, ".", Kind::open_folder, starred, ""},
        {below, "..", Kind::open_folder, starred, ""},
        {below, "./..", Kind::open_folder, starred, ""},
        {tree::root(), "~", Kind::open_folder, starred, ""},
        {around, "st*r/", Kind::open_folder, starred, ""},
        {around, "st*r", Kind::set_filter, around, "st*r"},
        {starred, "*.c", Kind::set_filter, starred, "*.c"},
        {below, "../*.c", Kind::set_filter, starred, "*.c"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.typed) + " in " + row.folder);
        Resolution resolution = resolve_typed(row.typed, row.folder, nullptr, context, DiskFacts());
        EXPECT_EQ(resolution.kind, row.kind);
        // Compared for every kind here, including set_filter, where path is the folder the pattern
        // applies in.
        EXPECT_EQ(resolution.path, row.path);
        EXPECT_EQ(resolution.pattern, row.pattern);
    }
}

// A folder whose names can be read but whose files cannot be reached, and
// a path below another user's process: neither is said not to exist.
TEST(resolve, permission_denied_is_access_denied)
{
    // Gathers every check into one bool that the lambda returns, and expects tree::as_nobody to
    // give back true.
    EXPECT_TRUE(tree::as_nobody([] {
        TypedContext context{"/", "txt", must_exist};
        // A folder below wild and a path under /proc/1/root, each expected to be refused with
        // access_denied rather than as missing.
        const std::string typed[] = {"unsearchable/inside.txt", "unsearchable/inside", "/proc/1/root/",
                                     "/proc/1/root/etc"};
        bool all = true;
        for (const std::string &text : typed) {
            Resolution r = resolve_typed(text, tree::at("wild"), nullptr, context, DiskFacts());
            // Compared as std::string, so the text is compared rather than the pointer.
            all = all && r.kind == Kind::refuse && r.message == std::string(access_denied);
        }
        // An entry from a listing is refused the same way.
        Resolution listed = resolve_entry(tree::at("wild/unsearchable/inside.txt"), DiskFacts());
        return all && listed.kind == Kind::refuse && listed.message == std::string(access_denied);
    }));
}

} // namespace
