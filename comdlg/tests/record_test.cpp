/*
 * Checks check_record, which refuses an OPENFILENAMEA the dialog cannot honour and otherwise
 * copies its fields into a Request. It also checks deliver_choice, which writes a chosen path back
 * into the record, or writes the size it needs when the buffer is too small. deliver_choice moves
 * the current folder unless OFN_NOCHANGEDIR is set. Every test sets that flag except the one that
 * checks the move, and that test restores the folder. Files come from the tree helpers, with long
 * paths kept in a scratch folder of their own.
 */
#include "request/answer.h"
#include "request/record.h"

#include "tests/rows.h"
#include "tests/tree.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace comdlg;

namespace {

using namespace std::string_literals;

struct RecordRow {
    const char *name;
    // Copied to lStructSize; buffer says whether lpstrFile points at a real buffer.
    DWORD size;
    bool buffer;
    DWORD max_file;
    std::string filter; // "-" for none
    DWORD error;
};

// The s literal keeps the embedded NULs inside the std::string; the list ends with a double NUL.
const std::string two_pairs = "EXT Files (*.ext)\0*.ext\0Text Files (*.txt)\0*.txt\0\0"s;

// Only the full size and OPENFILENAME_SIZE_VERSION_400A are taken; any other size, 88 included, is
// CDERR_STRUCTSIZE. A null lpstrFile or a description without its pattern is CDERR_INITIALIZATION,
// and nMaxFile 0 is FNERR_BUFFERTOOSMALL. No filter at all is accepted.
const RecordRow record_rows[] = {
    {"full_record", sizeof(OPENFILENAMEA), true, 260, two_pairs, 0},
    {"older_record", OPENFILENAME_SIZE_VERSION_400A, true, 260, two_pairs, 0},
    {"no_filter", sizeof(OPENFILENAMEA), true, 260, "-", 0},
    {"size_zero", 0, true, 260, two_pairs, CDERR_STRUCTSIZE},
    {"size_of_the_32_bit_record", 88, true, 260, two_pairs, CDERR_STRUCTSIZE},
    {"size_one_too_many", sizeof(OPENFILENAMEA) + 1, true, 260, two_pairs, CDERR_STRUCTSIZE},
    {"no_buffer", sizeof(OPENFILENAMEA), false, 260, two_pairs, CDERR_INITIALIZATION},
    {"buffer_of_nothing", sizeof(OPENFILENAMEA), true, 0, two_pairs, FNERR_BUFFERTOOSMALL},
    {"description_without_pattern", sizeof(OPENFILENAMEA), true, 260, "Text\0\0"s, CDERR_INITIALIZATION},
};

class CheckRecord : public testing::TestWithParam<RecordRow> {};

TEST_P(CheckRecord, refuses_what_the_dialog_cannot_honour)
{
    const RecordRow &row = GetParam();
    char buffer[260] = "";
    OPENFILENAMEA ofn;
    // Zeroing leaves every field the row does not set null or zero.
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = row.size;
    ofn.lpstrFile = row.buffer ? buffer : nullptr;
    ofn.nMaxFile = row.max_file;
    ofn.lpstrFilter = row.filter == "-" ? nullptr : row.filter.c_str();
    EXPECT_EQ(check_record(ofn).error, row.error);
}

INSTANTIATE_TEST_SUITE_P(record, CheckRecord, testing::ValuesIn(record_rows), row_name<RecordRow>);

TEST(record, the_request_is_read_once)
{
    char buffer[260] = "";
    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = sizeof buffer;
    ofn.lpstrFilter = two_pairs.c_str();
    // nFilterIndex counts from one, so 2 means the second pair; the Request holds it from zero as
    // 1.
    ofn.nFilterIndex = 2;
    ofn.lpstrTitle = "Pick";
    ofn.lpstrInitialDir = "/tmp";
    ofn.lpstrDefExt = "txt";
    ofn.Flags = OFN_FILEMUSTEXIST;
    CheckedRecord checked = check_record(ofn);
    ASSERT_EQ(checked.error, 0u);
    const Request &request = checked.request;
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[1].description, "Text Files (*.txt)");
    EXPECT_EQ(request.filters[1].patterns, std::vector<std::string>{"*.txt"});
    EXPECT_EQ(request.filter, 1u);
    EXPECT_EQ(request.title, "Pick");
    EXPECT_EQ(request.initial_folder, "/tmp");
    EXPECT_EQ(request.default_extension, "txt");
    EXPECT_EQ(request.flags, DWORD{OFN_FILEMUSTEXIST});
    // The same record is checked again with a null title; the Request then gets Open.
    ofn.lpstrTitle = nullptr;
    EXPECT_EQ(check_record(ofn).request.title, "Open");
}

// A file below the tree whose full path is exactly length bytes long.
// Outside the shared tree, whose listings other tests compare whole.
std::string file_of_length(size_t length)
{
    std::string folder = tree::scratch("long");
    // Five bytes go to the slash and .txt, so with a 40-byte folder and length 120 the name has 75
    // p's. length must exceed the folder's size plus 5.
    std::string path = folder + "/" + std::string(length - folder.size() - 5, 'p') + ".txt";
    std::ofstream(path) << "x\n";
    return path;
}

struct DeliverRow {
    const char *name;
    size_t length; // of the chosen file's path
    DWORD max_file;
    DWORD error;
};

// The path and its NUL must fit in nMaxFile, so 259 bytes fit in 260 and 260 do not.
const DeliverRow deliver_rows[] = {
    {"fits_with_room", 120, 260, 0},
    {"259_bytes_fit_in_260", 259, 260, 0},
    {"260_bytes_do_not_fit_in_260", 260, 260, FNERR_BUFFERTOOSMALL},
    {"one_byte_buffer", 120, 1, FNERR_BUFFERTOOSMALL},
};

class DeliverChoice : public testing::TestWithParam<DeliverRow> {};

TEST_P(DeliverChoice, fills_the_record_or_says_what_it_needs)
{
    const DeliverRow &row = GetParam();
    std::string path = file_of_length(row.length);
    // 300 bytes of 0x7f, more than any nMaxFile here, so bytes left unwritten can be seen.
    std::string buffer(300, '\x7f');
    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = row.max_file;
    ofn.lpstrDefExt = "txt";
    ofn.Flags = OFN_NOCHANGEDIR;

    ASSERT_EQ(deliver_choice(ofn, path, 2), row.error);
    if (row.error == 0) {
        EXPECT_EQ(buffer.substr(0, buffer.find('\0')), path); // the path up to its NUL
        // nFileOffset is where the file name starts, just after the folder's slash.
        EXPECT_EQ(ofn.nFileOffset, (tree::scratch("long") + "/").size());
        // The path ends in txt, so the extension starts 3 bytes before its end: 117 for a 120-byte
        // path.
        EXPECT_EQ(ofn.nFileExtension, row.length - 3);
        EXPECT_EQ(ofn.nFilterIndex, 2u);
        EXPECT_FALSE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
    } else if (row.max_file >= 2) {
        WORD needed;
        std::memcpy(&needed, buffer.data(), sizeof needed);
        EXPECT_EQ(needed, row.length + 1);
        EXPECT_EQ(buffer[2], '\x7f') << "nothing else is written";
    } else {
        EXPECT_EQ(buffer[0], '\x7f') << "a one-byte buffer cannot hold the size";
    }
}

INSTANTIATE_TEST_SUITE_P(answer, DeliverChoice, testing::ValuesIn(deliver_rows), row_name<DeliverRow>);

// OFN_EXTENSIONDIFFERENT: the extension handed back against lpstrDefExt,
// case ignored; and nFileExtension, the NUL's offset after a final dot.
TEST(answer, the_extension_is_compared_with_the_default_one)
{
    struct Row {
        const char *path, *default_extension;
        bool differs;
        WORD extension;
    };
    // README has no dot, so nFileExtension is 0. A final dot leaves an empty extension, which
    // differs from the default. The second row expects no difference though its bytes and
    // lpstrDefExt's differ, so case folding goes past ASCII there.
    const Row rows[] = {
        {"/d/notes.txt", "TXT", false, 9},
        {"/d/caf.\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9", false, 7},
        {"/d/notes.ext", "txt", true, 9},
        {"/d/README", "txt", true, 0},
        {"/d/notes.", "txt", true, 9},
        {"/d/readme.txt.html.", "html", true, 19},
    };
    for (const Row &row : rows) {
        // Puts the row's path in every failure message from this pass of the loop.
        SCOPED_TRACE(row.path);
        char buffer[260];
        OPENFILENAMEA ofn;
        std::memset(&ofn, 0, sizeof ofn);
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = sizeof buffer;
        ofn.lpstrDefExt = row.default_extension;
        ofn.Flags = OFN_NOCHANGEDIR;
        ASSERT_EQ(deliver_choice(ofn, row.path, 1), 0u);
        EXPECT_EQ(static_cast<bool>(ofn.Flags & OFN_EXTENSIONDIFFERENT), row.differs);
        EXPECT_EQ(ofn.nFileExtension, row.extension);
    }
}

TEST(answer, choice_moves_the_current_folder_and_fills_the_title)
{
    std::string before = std::filesystem::current_path();
    // Without OFN_NOCHANGEDIR, each delivery moves the current folder to the chosen file's folder,
    // and lpstrFileTitle gets the bare name.
    char buffer[260], title[32];
    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = sizeof buffer;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrDefExt = "txt";

    ASSERT_EQ(deliver_choice(ofn, tree::at("sub/deeper/deep.txt"), 1), 0u);
    EXPECT_EQ(std::filesystem::current_path(), tree::at("sub/deeper"));
    EXPECT_STREQ(title, "deep.txt");
    ASSERT_EQ(deliver_choice(ofn, tree::at("a.b.c"), 1), 0u);
    EXPECT_EQ(std::filesystem::current_path(), tree::root());
    // Flags is not reset between calls; extension c against the default txt sets
    // OFN_EXTENSIONDIFFERENT.
    EXPECT_TRUE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
    // Through a link, PWD keeps the folder as browsed.
    ASSERT_EQ(deliver_choice(ofn, tree::at("link_to_sub/inner.txt"), 1), 0u);
    // current_path resolves the link to sub, while PWD keeps the link's own path.
    EXPECT_EQ(std::filesystem::current_path(), tree::at("sub"));
    EXPECT_STREQ(std::getenv("PWD"), tree::at("link_to_sub").c_str());
    // Puts back the folder the test started in, so later tests see the same current folder.
    std::filesystem::current_path(before);
}

} // namespace
