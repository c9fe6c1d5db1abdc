/*
 * UTF-8 is decoded and measured in screen cells. decode_utf8 checks one sequence strictly, and
 * cell_width asks wcwidth under a C.UTF-8 locale. next_character and previous_character step over
 * a base code point together with the combining marks after it. text_cells sums each such
 * character's width, so marks add no cells.
 */
#include "request/text.h"

#include <clocale>
#include <cwchar>

#include <locale.h>

namespace comdlg {

namespace {

struct Range {
    char32_t first, last;
};

// Unicode's general category Cf (format), as of Unicode 15.
const Range format_ranges[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

// The C library's character tables for UTF-8, whatever the process's locale:
// the same widths the screen library measures with in a UTF-8 locale.
locale_t utf8_locale()
{
    // The locale is made once for the process. If it is missing, the result is null, which
    // cell_width handles.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return locale;
}

// A code point that joins the character before it.
bool is_combining(char32_t code)
{
    // Format characters, though zero width, are not joined to the character before them. Nothing
    // below U+0300 joins either.
    return code >= 0x300 && cell_width(code) == 0 && !is_format(code);
}

// The code point at at, or 0xFFFD for a byte that is not UTF-8; at moves past it.
char32_t next_code_point(std::string_view text, size_t &at)
{
    char32_t code = 0;
    size_t length = decode_utf8(text.substr(at), code);
    // An undecodable byte advances by one, so callers' loops always move forward.
    at += length ? length : 1;
    return length ? code : 0xFFFD;
}

size_t character_cells(std::string_view character)
{
    size_t at = 0;
    int cells = cell_width(next_code_point(character, at));
    // Only the first code point's width counts, and a negative width counts as 0.
    return cells > 0 ? static_cast<size_t>(cells) : 0;
}

} // namespace

size_t decode_utf8(std::string_view text, char32_t &code)
{
    if (text.empty())
        return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || length > text.size())
        return 0;
    // The lead byte keeps its low bits. For lead E2, 0x7F >> 3 is 0x0F, which leaves 0x2.
    code = static_cast<char32_t>(length == 1 ? lead : lead & (0x7F >> length));
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Overlong forms, code points beyond U+10FFFF and surrogates are refused. For example, E0 80
    // 80 decodes to 0, below 0x800.
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

int cell_width(char32_t code)
{
    if (code < 0x80)
        return code >= 0x20 && code < 0x7F ? 1 : -1;
    locale_t locale = utf8_locale();
    // Without that locale, U+0080 to U+009F give -1 and the rest one cell.
    if (!locale)
        return code >= 0xA0 ? 1 : -1;
    locale_t previous = uselocale(locale);
    int cells = wcwidth(static_cast<wchar_t>(code));
    uselocale(previous);
    return cells;
}

bool is_format(char32_t code)
{
    for (const Range &range : format_ranges)
        if (code >= range.first && code <= range.last)
            return true;
    return false;
}

size_t previous_character(std::string_view text, size_t at)
{
    while (at > 0) {
        size_t start = at - 1;
        // The scan goes back at most four bytes, the longest UTF-8 sequence.
        while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        char32_t code = 0;
        bool valid = decode_utf8(text.substr(start, at - start), code) == at - start;
        at = valid ? start : at - 1; // a stray byte stands alone
        // A combining mark keeps the loop going toward its base. For "e" followed by U+0301, the
        // result is three bytes back, at the "e".
        if (!valid || !is_combining(code))
            break;
    }
    return at;
}

size_t next_character(std::string_view text, size_t at)
{
    if (at >= text.size())
        return text.size();
    next_code_point(text, at);
    // at follows after only while each code point is combining, so it stops after the last mark.
    for (size_t after = at; after < text.size(); at = after)
        if (!is_combining(next_code_point(text, after)))
            break;
    return at;
}

size_t text_cells(std::string_view text)
{
    size_t cells = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = next_character(text, at);
        cells += character_cells(text.substr(at, end - at));
        at = end;
    }
    return cells;
}

} // namespace comdlg
