#include "request/printable.h"

#include "tests/rows.h"

using namespace comdlg;

namespace {

struct PrintableRow {
    const char *name;
    std::string bytes, shown;
};

const PrintableRow printable_rows[] = {
    {"plain", "notes.txt", "notes.txt"},
    {"utf8_kept", "caf\xc3\xa9 \xe6\x97\xa5.txt", "caf\xc3\xa9 \xe6\x97\xa5.txt"},
    {"escape_sequence", "\x1b[2J.txt", "\\x1B[2J.txt"},
    {"clipboard_write", "\x1b]52;c;aGk=\x07", "\\x1B]52;c;aGk=\\x07"},
    {"newline_and_tab", "a\nb\tc", "a\\x0Ab\\x09c"},
    {"delete", "a\x7f", "a\\x7F"},
    {"c1_control", "a\xc2\x9b" "31m", "a\\u009B31m"},
    {"invalid_byte", "caf\xe9\xff.txt", "caf\\xE9\\xFF.txt"},
    {"truncated_sequence", "a\xe6\x97", "a\\xE6\\x97"},
    {"overlong_slash", "\xc0\xaf", "\\xC0\\xAF"},
    {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
    {"right_to_left_override", "evil\xe2\x80\xaetxt.exe", "evil\\u202Etxt.exe"},
    {"isolates", "\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},
    {"backslash", "a\\x1B", "a\\\\x1B"},
    {"zero_width_space", "a\xe2\x80\x8b" "b", "a\\u200Bb"},
    {"zero_width_joiner", "a\xe2\x80\x8d" "b", "a\\u200Db"},
    {"word_joiner", "a\xe2\x81\xa0" "b", "a\\u2060b"},
    {"byte_order_mark", "\xef\xbb\xbf" "a", "\\uFEFFa"},
    {"soft_hyphen", "a\xc2\xad" "b", "a\\u00ADb"},
    {"tag_character", "a\xf3\xa0\x80\x81", "a\\U000E0001"},
    {"unassigned", "a\xcd\xb8", "a\\u0378"},
    {"combining_kept", "e\xcc\x81", "e\xcc\x81"},
};

class Printable : public testing::TestWithParam<PrintableRow> {};

TEST_P(Printable, shows_no_control_raw)
{
    EXPECT_EQ(printable(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(printable, Printable, testing::ValuesIn(printable_rows), row_name<PrintableRow>);

TEST(printable, an_ascii_screen_gets_escapes)
{
    // ascii_escaped escapes every non-ASCII code point and leaves the two backslashes as they are.
    EXPECT_EQ(ascii_escaped("caf\xc3\xa9 \xe6\x97\xa5\\\\"), "caf\\u00E9 \\u65E5\\\\");
    EXPECT_EQ(ascii_escaped("\xf0\x9f\x98\x80" "0"), "\\U0001F6000") << "beyond U+FFFF: eight digits";
}

} // namespace
