// A stand-in for the platform's file-open dialog, for the loop tests.
//
// OPENPROBE_SCRIPT names a file of steps, one a line, played one per call:
//   confirm <nFileOffset> <nFileExtension> <path>
//   cancel
//   fail <code>            (code in C notation: 12291 or 0x3003)
//   raise <signal>         (the signal by its number, raised in the call)
// A call past the end of the script cancels.
//
// OPENPROBE_LOG names a file that gets one line per call, written before the
// call touches the record:
//   record <hex> filter <hex> defext <hex> file0 <hex> next <int> out <int>
// record is the record's bytes with lpstrFilter, lpstrFile and lpstrDefExt
// zeroed, filter and defext the bytes those two point to (the filter up to
// and with its closing empty string), file0 the buffer's first byte, and
// next the character standard input would give next (-1 at its end), and
// out the size of the file standard output goes to, as it stands on disk.
//
// After logging, every call dirties the record and the buffer as a real
// dialog may, so that a program which does not rebuild them is caught.
#define WINCOMMDLGAPI
#include <windows.h>
#include <commdlg.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

static unsigned call_count;
static DWORD last_error;

static void put_hex(FILE *log, const void *data, size_t size)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; ++i)
        fprintf(log, "%02x", bytes[i]);
}

static size_t filter_size(const char *filter)
{
    if (!filter)
        return 0;
    size_t size = 0;
    while (filter[size] != '\0')
        size += strlen(filter + size) + 1;
    return size + 1;
}

static int peek_input()
{
    int c = getchar();
    if (c != EOF)
        ungetc(c, stdin);
    return c;
}

static long long output_size()
{
    struct stat st;
    return fstat(fileno(stdout), &st) == 0 ? st.st_size : -1;
}

static void log_call(const OPENFILENAMEA *ofn)
{
    const char *name = getenv("OPENPROBE_LOG");
    FILE *log = name ? fopen(name, "ab") : nullptr;
    if (!log)
        return;
    OPENFILENAMEA record = *ofn;
    record.lpstrFilter = nullptr;
    record.lpstrFile = nullptr;
    record.lpstrDefExt = nullptr;
    fputs("record ", log);
    put_hex(log, &record, sizeof record);
    fputs(" filter ", log);
    put_hex(log, ofn->lpstrFilter, filter_size(ofn->lpstrFilter));
    fputs(" defext ", log);
    put_hex(log, ofn->lpstrDefExt, ofn->lpstrDefExt ? strlen(ofn->lpstrDefExt) : 0);
    fputs(" file0 ", log);
    put_hex(log, ofn->lpstrFile, ofn->lpstrFile ? 1 : 0);
    fprintf(log, " next %d out %lld\n", peek_input(), output_size());
    fclose(log);
}

// The step for this call, read into step; empty past the script's end.
static void current_step(char *step, int size)
{
    step[0] = '\0';
    const char *name = getenv("OPENPROBE_SCRIPT");
    FILE *script = name ? fopen(name, "r") : nullptr;
    if (!script)
        return;
    for (unsigned line = 0; line <= call_count; ++line) {
        if (!fgets(step, size, script)) {
            step[0] = '\0';
            break;
        }
    }
    step[strcspn(step, "\r\n")] = '\0';
    fclose(script);
}

static void dirty(OPENFILENAMEA *ofn)
{
    static char stale[] = "stale\0*.*\0";
    ofn->lStructSize = 0xDEADBEEF;
    ofn->hwndOwner = reinterpret_cast<HWND>(stale);
    ofn->hInstance = reinterpret_cast<HINSTANCE>(stale);
    ofn->lpstrFilter = stale;
    ofn->lpstrCustomFilter = stale;
    ofn->nMaxCustFilter = 7;
    ofn->nFilterIndex = 2;
    ofn->nMaxFile = 1;
    ofn->lpstrFileTitle = stale;
    ofn->nMaxFileTitle = 7;
    ofn->lpstrInitialDir = stale;
    ofn->lpstrTitle = stale;
    ofn->Flags |= OFN_READONLY | OFN_EXTENSIONDIFFERENT | OFN_NOCHANGEDIR;
    ofn->nFileOffset = 0xBEEF;
    ofn->nFileExtension = 0xBEEF;
    ofn->lpstrDefExt = stale;
    ofn->lCustData = 7;
    ofn->lpTemplateName = stale;
    ofn->pvReserved = stale;
    ofn->dwReserved = 7;
    ofn->FlagsEx = 7;
}

static BOOL play(OPENFILENAMEA *ofn, const char *step)
{
    char *buffer = ofn->lpstrFile;
    DWORD size = ofn->nMaxFile;
    unsigned offset = 0, extension = 0;
    int path_start = 0;
    long code = 0;
    int signal = 0;

    dirty(ofn);
    memset(buffer, 'x', size);
    if (sscanf(step, "confirm %u %u %n", &offset, &extension, &path_start) == 2 && path_start) {
        snprintf(buffer, size, "%s", step + path_start);
        ofn->nFileOffset = static_cast<WORD>(offset);
        ofn->nFileExtension = static_cast<WORD>(extension);
        last_error = 0;
        return TRUE;
    }
    if (sscanf(step, "fail %li", &code) == 1) {
        last_error = static_cast<DWORD>(code);
        return FALSE;
    }
    if (sscanf(step, "raise %d", &signal) == 1)
        raise(signal);
    last_error = 0;
    return FALSE;
}

extern "C" BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn)
{
    char step[1024];
    log_call(ofn);
    current_step(step, sizeof step);
    ++call_count;
    return play(ofn, step);
}

extern "C" DWORD WINAPI CommDlgExtendedError(void)
{
    return last_error;
}

#ifdef _WIN32
// The program calls these through its import table: fill the slots here, in
// place of the platform's library. On i386 the slots' names carry the
// leading underscore and the stdcall size of the arguments.
#ifdef _WIN64
#define IMPORT_SLOT(name, argument_bytes) "__imp_" #name
#else
#define IMPORT_SLOT(name, argument_bytes) "__imp__" #name "@" #argument_bytes
#endif
extern "C" {
void *get_open_file_name_slot asm(IMPORT_SLOT(GetOpenFileNameA, 4)) =
    reinterpret_cast<void *>(&GetOpenFileNameA);
void *comm_dlg_extended_error_slot asm(IMPORT_SLOT(CommDlgExtendedError, 0)) =
    reinterpret_cast<void *>(&CommDlgExtendedError);
}
#endif
