// Whether the dialog can honour a request record at all.
#pragma once

#include <windows.h>
#include <commdlg.h>

namespace comdlg {

// 0 when the record can be shown, else the extended error to report.
DWORD check_record(const OPENFILENAMEA &ofn);

} // namespace comdlg
