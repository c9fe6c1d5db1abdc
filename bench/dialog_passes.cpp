// Shows the terminal dialog pass after pass, as openprobe does, and writes
// its resident memory in KiB after pass 10 and after the last pass.
// Usage: dialog_passes passes report-file
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>


// From smaps_rollup, which walks the page tables: statm's counters are kept
// per thread in batches and can be off by tens of KiB.
static long resident_kib()
{
    long kib = 0;
    char line[256];
    FILE *rollup = std::fopen("/proc/self/smaps_rollup", "r");
    while (rollup && std::fgets(line, sizeof line, rollup))
        if (std::sscanf(line, "Rss: %ld kB", &kib) == 1)
            break;
    if (rollup)
        std::fclose(rollup);
    return kib;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    int passes = std::atoi(argv[1]);
    resident_kib(); // its own first run pages in libc code: keep that out of the figures
    long after_10 = 0;
    static const char filter[] = "EXT Files (*.ext)\0*.ext\0Text Files (*.txt)\0*.txt\0";
    char file[MAX_PATH];
    for (int pass = 1; pass <= passes; ++pass) {
        OPENFILENAMEA ofn;
        std::memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = filter;
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        ofn.lpstrDefExt = "txt";
        file[0] = '\0';
        GetOpenFileNameA(&ofn);
        if (pass == 10)
            after_10 = resident_kib();
    }
    FILE *report = std::fopen(argv[2], "w");
    if (!report)
        return 1;
    std::fprintf(report, "%ld %ld\n", after_10, resident_kib());
    return std::fclose(report) == 0 ? 0 : 1;
}
