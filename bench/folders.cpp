/*
 * Builds the measured folders under one temporary root that is made on first use. `is_folder`
 * picks which indices are folders and `entry_name` names each index, the same way for any count.
 * `plain_folder` creates those entries, and `link_folder` mirrors a plain folder with relative
 * symbolic links of the same names. Both add up name_bytes.
 */
#include "folders.h"

#include "floor.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A plain array, not a string: it must outlive the static objects, which
// are destroyed before the handler that removes the folder runs.
const char *root()
{
    // Empty until the first call. mkdtemp replaces the XXXXXX in place, and the program aborts if
    // that fails.
    static char path[4096] = "";
    if (!path[0]) {
        std::string pattern = (std::filesystem::temp_directory_path() / "openprobe_bench.XXXXXX").string();
        std::snprintf(path, sizeof path, "%s", pattern.c_str());
        if (!mkdtemp(path))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(path); });
    }
    return path;
}

bool is_folder(size_t i, size_t count)
{
    // Only indices with i % 4 == 3, which are always .dat names, and with i / 4 a multiple of
    // count / 32. For count 1000: 1000 / 32 = 31, and i / 4 runs 0..249, so the multiples 0, 31,
    // …, 248 give nine folders.
    return i % 4 == 3 && (i / 4) % (count / 32) == 0;
}

// Mixed case, numbers unpadded: natural order and case folding both matter.
std::string entry_name(size_t i, size_t count)
{
    static const char *prefixes[] = {"File", "photo_", "Report-", "IMG", "data"};
    static const char *extensions[] = {".ext", ".txt", ".log", ".dat", ".EXT", ".txt", ".log", ".dat"};
    // The prefix changes every eight indices and cycles through five; the extension cycles every
    // eight. For example, i = 13 gives prefixes[1] and extensions[5], so "photo_13.txt".
    std::string name = prefixes[(i / 8) % 5] + std::to_string(i);
    return is_folder(i, count) ? name : name + extensions[i % 8];
}

TestFolder small_parent(const std::string &label, const std::string &name, size_t count)
{
    std::string parent = std::string(root()) + "/" + name;
    TestFolder folder{label, parent, parent + "/entries", count, 0};
    std::filesystem::create_directories(folder.entries);
    for (const char *file : {"notes.txt", "a.ext", "b.ext"})
        std::ofstream(folder.parent + "/" + file) << "x\n";
    return folder;
}

} // namespace

TestFolder plain_folder(size_t count)
{
    // The label is the count with commas, for example "1,000", and the parent is named "n1000".
    TestFolder folder = small_parent(floor_work::with_commas(count), "n" + std::to_string(count), count);
    for (size_t i = 0; i < count; ++i) {
        std::string name = entry_name(i, count);
        std::string path = folder.entries + "/" + name;
        if (is_folder(i, count))
            mkdir(path.c_str(), 0755);
        else
            close(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        folder.name_bytes += name.size();
    }
    return folder;
}

TestFolder link_folder(const TestFolder &target)
{
    TestFolder folder = small_parent(target.label + " links", "links" + std::to_string(target.count), target.count);
    // From links1000/entries/NAME, up two levels reaches the root, so NAME points to
    // n1000/entries/NAME. A link to a folder therefore resolves to a folder.
    std::string relative = "../../" + std::filesystem::path(target.parent).filename().string() + "/entries/";
    for (size_t i = 0; i < target.count; ++i) {
        std::string name = entry_name(i, target.count);
        symlink((relative + name).c_str(), (folder.entries + "/" + name).c_str());
        folder.name_bytes += name.size();
    }
    return folder;
}
