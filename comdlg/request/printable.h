// File names as the screen may show them.
#pragma once

#include <string>
#include <string_view>

namespace comdlg {

// The name as valid UTF-8 that holds no control: C0 and C1 controls, DEL,
// bytes that are not UTF-8, format characters (bidirectional controls,
// zero-width ones) and code points without a width become \xHH or \uHHHH,
// and a backslash becomes "\\", so that what is shown stays unambiguous.
std::string printable(std::string_view name);

// Printable text for a screen that draws ASCII only: every other code point
// becomes \uHHHH.
std::string ascii_escaped(std::string_view text);

} // namespace comdlg
