/*
 * File names are turned into text for the screen. printable walks the name one UTF-8 sequence at a
 * time: ordinary characters are copied, while bad bytes, controls, format and widthless code
 * points, and backslashes are escaped. ascii_escaped escapes every multibyte sequence, so only
 * ASCII remains.
 */
#include "request/printable.h"

#include "request/text.h"

#include <cstdio>

namespace comdlg {

namespace {

bool is_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// \uHHHH, or \UHHHHHHHH beyond U+FFFF, so that no digit after it reads as its own.
void append_escaped(std::string &shown, char32_t code)
{
    char escape[16];
    // For example, U+1F600 becomes \U0001F600.
    std::snprintf(escape, sizeof escape, code > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(code));
    shown += escape;
}

} // namespace

std::string printable(std::string_view name)
{
    std::string shown;
    char escape[16];
    while (!name.empty()) {
        char32_t code = 0;
        size_t length = decode_utf8(name, code);
        // A zero length marks a byte that is not UTF-8. That byte, like a one-byte control such as
        // tab (\x09), is shown as its raw byte, and length is forced to 1 so the loop moves on one
        // byte.
        if (length == 0 || (length == 1 && is_control(code))) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(name[0]));
            shown += escape;
            length = 1;
        } else if (is_control(code) || is_format(code) || cell_width(code) < 0) {
            append_escaped(shown, code);
        } else if (code == '\\') {
            // Doubling keeps a literal backslash apart from the escapes above.
            shown += "\\\\";
        } else {
            shown.append(name.substr(0, length));
        }
        name.remove_prefix(length);
    }
    return shown;
}

std::string ascii_escaped(std::string_view text)
{
    std::string shown;
    while (!text.empty()) {
        char32_t code = 0;
        size_t length = decode_utf8(text, code);
        if (length > 1) {
            append_escaped(shown, code);
        } else {
            shown += text[0];
            // Setting length to 1 makes an undecodable byte still advance.
            length = 1;
        }
        text.remove_prefix(length);
    }
    return shown;
}

} // namespace comdlg
