#include "printable.h"

#include <cstdio>

namespace comdlg {

namespace {

// The length of the UTF-8 sequence at text[0] and its code point, or 0 when
// the bytes there are not valid UTF-8 (overlong forms and surrogates included).
size_t decode(std::string_view text, char32_t &code)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    // The lead-byte ranges leave out C0, C1 and F5 to FF, which can only start overlong or
    // out-of-range sequences.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || length > text.size())
        return 0;
    // The mask keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4.
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // smallest rejects overlong forms. For example, E0 80 80 decodes to 0, which is below 0x800.
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool is_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool is_bidi_control(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string printable(std::string_view name)
{
    std::string shown;
    char escape[16];
    while (!name.empty()) {
        char32_t code = 0;
        size_t length = decode(name, code);
        // On failure only one byte is consumed, so decoding starts again at the next byte.
        if (length == 0 || (length == 1 && is_control(code))) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(name[0]));
            shown += escape;
            length = 1;
        } else if (is_control(code) || is_bidi_control(code)) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code));
            shown += escape;
        } else if (code == '\\') {
            shown += "\\\\";
        } else {
            shown.append(name.substr(0, length));
        }
        name.remove_prefix(length);
    }
    return shown;
}

} // namespace comdlg
