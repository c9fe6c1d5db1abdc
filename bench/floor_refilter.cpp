// The same-work floor of switching the filter: every name of the folder and
// its kind are in memory already, kept and ordered for the first filter, as
// the dialog starts; only keeping for the second and ordering its first
// ROWS (the rows a screen shows, as the dialog orders them) is timed.
// Usage: floor_refilter FOLDER FIRST_SUFFIX SECOND_SUFFIX ROWS. Prints the
// switch's time (ms), the count kept, the first and the last entry ordered.
#include "floor.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    using namespace floor_work;
    if (argc != 5)
        return 2;
    size_t rows = std::strtoul(argv[4], nullptr, 10);
    int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Names names;
    if (fd < 0 || !read_names(fd, "", names))
        return 1;
    close(fd);
    std::vector<Names::Item> shown = kept(names, argv[2]);
    order_first(names, shown, rows);
    auto start = Clock::now();
    shown = kept(names, argv[3]);
    order_first(names, shown, rows);
    report(ms_since(start), names, shown, rows);
    return 0;
}
