// The POSIX entry points of the file-open dialog. No terminal dialog is
// drawn yet, so every call fails the way a dialog that cannot start does.
#include <windows.h>
#include <commdlg.h>

static DWORD last_error;

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA)
{
    last_error = CDERR_INITIALIZATION;
    return FALSE;
}

DWORD WINAPI CommDlgExtendedError(void)
{
    return last_error;
}
