// The POSIX entry points of the file-open dialog. The record is checked as
// the platform checks it; no terminal dialog is drawn yet, so a record that
// passes fails the way a dialog that cannot start does.
#include <windows.h>
#include <commdlg.h>

#include "record.h"

static DWORD last_error;

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn)
{
    last_error = ofn ? comdlg::check_record(*ofn) : CDERR_INITIALIZATION;
    if (last_error == 0)
        last_error = CDERR_INITIALIZATION;
    return FALSE;
}

DWORD WINAPI CommDlgExtendedError(void)
{
    return last_error;
}
