// Shows the file-open dialog pass after pass and prints, for every file
// confirmed, its full path and the two offsets the dialog hands back.
#include <windows.h>
#include <commdlg.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include "request/printable.h"
#include <clocale>
#include <langinfo.h>
#include <string>
#include <unistd.h>
#endif

static_assert(sizeof(void *) != 4 || sizeof(OPENFILENAMEA) == 88,
              "the 32-bit record must be the full 88-byte one");

static const char filter[] = "EXT Files (*.ext)\0*.ext\0Text Files (*.txt)\0*.txt\0";
static_assert(sizeof filter == 50, "two pairs and the list's closing NUL");

static const char *dialog_error_name(DWORD code)
{
    switch (code) {
    case CDERR_DIALOGFAILURE: return "CDERR_DIALOGFAILURE";
    case CDERR_STRUCTSIZE: return "CDERR_STRUCTSIZE";
    case CDERR_INITIALIZATION: return "CDERR_INITIALIZATION";
    case CDERR_NOTEMPLATE: return "CDERR_NOTEMPLATE";
    case CDERR_NOHINSTANCE: return "CDERR_NOHINSTANCE";
    case CDERR_LOADSTRFAILURE: return "CDERR_LOADSTRFAILURE";
    case CDERR_FINDRESFAILURE: return "CDERR_FINDRESFAILURE";
    case CDERR_LOADRESFAILURE: return "CDERR_LOADRESFAILURE";
    case CDERR_LOCKRESFAILURE: return "CDERR_LOCKRESFAILURE";
    case CDERR_MEMALLOCFAILURE: return "CDERR_MEMALLOCFAILURE";
    case CDERR_MEMLOCKFAILURE: return "CDERR_MEMLOCKFAILURE";
    case CDERR_NOHOOK: return "CDERR_NOHOOK";
    case CDERR_REGISTERMSGFAIL: return "CDERR_REGISTERMSGFAIL";
    case FNERR_SUBCLASSFAILURE: return "FNERR_SUBCLASSFAILURE";
    case FNERR_INVALIDFILENAME: return "FNERR_INVALIDFILENAME";
    case FNERR_BUFFERTOOSMALL: return "FNERR_BUFFERTOOSMALL";
    default: return "unknown error";
    }
}

#ifndef _WIN32
// The terminal's character set is the user's locale's, as the dialog takes it.
static bool utf8_terminal()
{
    std::string before = setlocale(LC_CTYPE, nullptr);
    setlocale(LC_CTYPE, "");
    bool utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    setlocale(LC_CTYPE, before.c_str());
    return utf8;
}
#endif

// Flushed at once, so that a report is out before the next wait and is kept
// when a signal ends the run. The stream's error flag is the test: MinGW's
// printf does not return an error when its writes fail. On a terminal,
// control bytes in a name would act on the terminal itself, so the path is
// shown as the dialog shows it (ASCII only outside UTF-8); a file or a pipe
// gets it raw, and the offsets are always those of the raw path. Windows
// names hold no control characters.
static bool write_report(const char *file, const OPENFILENAMEA &ofn)
{
#ifndef _WIN32
    std::string shown;
    if (isatty(STDOUT_FILENO)) {
        shown = comdlg::printable(file);
        if (!utf8_terminal())
            shown = comdlg::ascii_escaped(shown);
        file = shown.c_str();
    }
#endif
    printf("%s, %d, %d\n", file, ofn.nFileOffset, ofn.nFileExtension);
    return fflush(stdout) == 0 && !ferror(stdout);
}

int main()
{
    OPENFILENAMEA ofn;
    char file[MAX_PATH];

    for (;;) {
        memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = filter;
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        ofn.lpstrDefExt = "txt";
        file[0] = '\0';

        if (!GetOpenFileNameA(&ofn))
            break;
        if (!write_report(file, ofn)) {
            fprintf(stderr, "openprobe: cannot write the report: %s\n", strerror(errno));
            return 1;
        }
        getchar();
    }

    // Cancel leaves the error at zero; anything else is the dialog failing.
    DWORD error = CommDlgExtendedError();
    if (error == 0)
        return 0;
    fprintf(stderr, "openprobe: the file-open dialog failed: %s (0x%04lX)\n",
            dialog_error_name(error), (unsigned long)error);
    return 1;
}
