#include "request/resolve.h"

#include "tests/rows.h"
#include "tests/tree.h"

#include <filesystem>
#include <vector>

using namespace comdlg;

namespace {

constexpr DWORD must_exist = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
using Kind = Resolution::Kind;

struct ResolveRow {
    const char *name;
    std::string folder; // shown, below the tree's root
    std::string typed;  // a leading '@' stands for the tree's root
    const char *filter_extension;
    DWORD flags;
    Kind kind;
    std::string path; // below the tree's root
    const char *pattern;
    const char *message;
    std::string home = "sub"; // what "~" names, below the tree's root
};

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
};

std::string in_tree(const std::string &relative)
{
    return relative.empty() ? tree::root() : tree::at(relative);
}

class ResolveTyped : public testing::TestWithParam<ResolveRow> {};

TEST_P(ResolveTyped, does_what_enter_does)
{
    const ResolveRow &row = GetParam();
    TypedContext context{tree::at(row.home), "txt", row.flags};
    Filter filter{"", {std::string("*.") + row.filter_extension}};
    std::string typed = !row.typed.empty() && row.typed[0] == '@' ? tree::root() + row.typed.substr(1) : row.typed;
    Resolution resolution = resolve_typed(typed, in_tree(row.folder), &filter, context);
    ASSERT_EQ(resolution.kind, row.kind);
    if (row.kind == Kind::refuse) {
        EXPECT_STREQ(resolution.message, row.message);
        return;
    }
    if (row.kind != Kind::nothing) {
        EXPECT_EQ(resolution.path, in_tree(row.path));
    }
    EXPECT_EQ(resolution.pattern, row.pattern);
}

INSTANTIATE_TEST_SUITE_P(resolve, ResolveTyped, testing::ValuesIn(resolve_rows), row_name<ResolveRow>);

// The folder shown is looked through in the names the dialog holds, once,
// whatever the typed name is tried as; it is not read again from the disk.
TEST(resolve, the_folder_shown_is_looked_through_once_in_its_names)
{
    struct Row {
        const char *typed;
        std::vector<std::string> names; // of the tree's root, as the dialog read them
        Kind kind;
        std::string path; // below the tree's root
        int looks;        // through those names
    };
    const Row rows[] = {
        {"nothing", {"notes.txt", "README"}, Kind::refuse, "", 1},
        {"NOTES.TXT", {"notes.txt"}, Kind::choose, "notes.txt", 1},
        {"Notes", {"README", "notes.txt"}, Kind::choose, "notes.txt", 1},
        {"NOTES.TXT", {"README"}, Kind::refuse, "", 1}, // on the disk, but not among the names
        {"notes.txt", {}, Kind::choose, "notes.txt", 0},
        {"sub/NOTHING", {"notes.txt"}, Kind::refuse, "", 0},
    };
    TypedContext context{tree::at("sub"), "txt", must_exist};
    Filter filter{"", {"*.ext"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        int looks = 0;
        FolderNames names = [&](const NameVisit &visit) {
            ++looks;
            for (const std::string &name : row.names)
                visit(name);
        };
        Resolution resolution = resolve_typed(row.typed, tree::root(), &filter, context, names);
        EXPECT_EQ(resolution.kind, row.kind);
        if (row.kind != Kind::refuse)
            EXPECT_EQ(resolution.path, in_tree(row.path));
        EXPECT_EQ(looks, row.looks);
    }
}

TEST(resolve, listed_entries_are_taken_as_they_are)
{
    for (const std::string &name : tree::wild_names) {
        Resolution resolution = resolve_entry(tree::at("wild/" + name));
        EXPECT_EQ(resolution.kind, Kind::choose) << name;
        EXPECT_EQ(resolution.path, tree::at("wild/" + name));
    }
    EXPECT_EQ(resolve_entry(tree::at("sub")).kind, Kind::open_folder);
    Resolution gone = resolve_entry(tree::at("vanished.txt"));
    EXPECT_EQ(gone.kind, Kind::refuse);
    EXPECT_STREQ(gone.message, file_does_not_exist);
}

// What another dialog chose and is there is taken as it is, whatever its
// name holds; a name that is not there is read as the same name typed.
struct ChosenRow {
    const char *name;
    std::string chosen; // below the tree's root
    Kind kind;
    std::string path; // below the tree's root
    const char *message;
    const char *pattern = "";
};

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
};

class ResolveChosen : public testing::TestWithParam<ChosenRow> {};

TEST_P(ResolveChosen, takes_what_is_there_then_the_typed_name)
{
    const ChosenRow &row = GetParam();
    TypedContext context{tree::at("sub"), "txt", must_exist};
    Filter filter{"EXT Files (*.ext)", {"*.ext"}};
    Resolution resolution = resolve_chosen(tree::at(row.chosen), &filter, context);
    ASSERT_EQ(resolution.kind, row.kind);
    if (row.kind == Kind::refuse)
        EXPECT_STREQ(resolution.message, row.message);
    else
        EXPECT_EQ(resolution.path, in_tree(row.path));
    EXPECT_EQ(resolution.pattern, row.pattern);
}

INSTANTIATE_TEST_SUITE_P(resolve, ResolveChosen, testing::ValuesIn(chosen_rows), row_name<ChosenRow>);

TEST(resolve, a_chosen_path_that_is_not_absolute_or_holds_a_nul_is_refused)
{
    TypedContext context{"/", "txt", must_exist};
    for (const std::string &path : {std::string("notes.txt"), std::string(), tree::at("notes.txt") + '\0'})
        EXPECT_EQ(resolve_chosen(path, nullptr, context).kind, Kind::refuse) << path;
}

// Only the typed text is read as a pattern: a '*' in the name of the folder
// shown, or of home, is part of that name.
TEST(resolve, a_pattern_is_in_the_typed_text_alone)
{
    std::string starred = tree::scratch("st*r"), below = starred + "/sub";
    std::string around = std::filesystem::path(starred).parent_path().string();
    std::filesystem::create_directories(below);
    TypedContext context{starred, "txt", must_exist};
    struct Row {
        std::string folder;
        const char *typed;
        Kind kind;
        std::string path;
        const char *pattern;
    };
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
        Resolution resolution = resolve_typed(row.typed, row.folder, nullptr, context);
        EXPECT_EQ(resolution.kind, row.kind);
        EXPECT_EQ(resolution.path, row.path);
        EXPECT_EQ(resolution.pattern, row.pattern);
    }
}

// A folder whose names can be read but whose files cannot be reached, and
// a path below another user's process: neither is said not to exist.
TEST(resolve, permission_denied_is_access_denied)
{
    EXPECT_TRUE(tree::as_nobody([] {
        TypedContext context{"/", "txt", must_exist};
        const std::string typed[] = {"unsearchable/inside.txt", "unsearchable/inside", "/proc/1/root/",
                                     "/proc/1/root/etc"};
        bool all = true;
        for (const std::string &text : typed) {
            Resolution r = resolve_typed(text, tree::at("wild"), nullptr, context);
            all = all && r.kind == Kind::refuse && r.message == std::string(access_denied);
        }
        Resolution listed = resolve_entry(tree::at("wild/unsearchable/inside.txt"));
        return all && listed.kind == Kind::refuse && listed.message == std::string(access_denied);
    }));
}

} // namespace
