// File names as the screen may show them.
#pragma once

#include <string>
#include <string_view>

namespace comdlg {

// The name as valid UTF-8 that holds no control: C0 and C1 controls, DEL,
// bytes that are not UTF-8 and bidirectional controls become \xHH or \uHHHH,
// and a backslash becomes "\\", so that what is shown stays unambiguous.
std::string printable(std::string_view name);

} // namespace comdlg
