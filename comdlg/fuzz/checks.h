// What both fuzz targets check, and how they stop when a check fails.
#pragma once

#include "request/answer.h"
#include "request/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace fuzz {

inline void check(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// Text meant for the screen: UTF-8 with no control and no invisible format character.
inline void check_screen_text(std::string_view text, bool ascii = false)
{
    for (size_t at = 0; at < text.size();) {
        char32_t code = 0;
        size_t length = comdlg::decode_utf8(text.substr(at), code);
        check(length > 0, "screen text is UTF-8");
        check(code >= 0x20 && !(code >= 0x7F && code <= 0x9F) && !comdlg::is_format(code), "no control on screen");
        check(!ascii || code < 0x80, "ASCII on an ASCII screen");
        at += length;
    }
}

// The answer for path in a buffer of size bytes: the whole path and offsets
// within it when it fits, the size error when it does not.
template <size_t size> void check_answer(const std::string &path)
{
    char buffer[size];
    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = size;
    ofn.lpstrDefExt = "txt";
    ofn.Flags = OFN_NOCHANGEDIR;
    DWORD error = comdlg::deliver_choice(ofn, path, 1);
    if (path.size() < size)
        check(error == 0 && path == buffer && ofn.nFileOffset <= path.size() && ofn.nFileExtension <= path.size(),
              "a path that fits is handed back whole, its offsets within it");
    else
        check(error == FNERR_BUFFERTOOSMALL, "a path that does not fit is the size error");
}

} // namespace fuzz
