// Handing the chosen file back in the request record.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

namespace comdlg {

// Fills lpstrFile, both offsets, nFilterIndex (1-based, when there are
// filters), lpstrFileTitle when given and OFN_EXTENSIONDIFFERENT, and makes
// the file's folder the current one (PWD its path as browsed) unless
// OFN_NOCHANGEDIR. A path that does not fit (its length not below nMaxFile)
// fills nothing but the size needed, in the buffer's first two bytes, and is
// FNERR_BUFFERTOOSMALL. Returns 0 or that code.
DWORD deliver_choice(OPENFILENAMEA &ofn, const std::string &path, DWORD filter_index);

} // namespace comdlg
