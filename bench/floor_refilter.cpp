// The same-work floor of switching the filter: every name of the folder and
// its kind are in memory already, kept and ordered for the first filter, as
// the dialog starts; only keeping and ordering for the second is timed.
// Usage: floor_refilter FOLDER FIRST_SUFFIX SECOND_SUFFIX. Prints the
// switch's time (ms), the count kept, the first and the last entry.
#include "floor.h"

int main(int argc, char **argv)
{
    using namespace floor_work;
    if (argc != 4)
        return 2;
    int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Names names;
    if (fd < 0 || !read_names(fd, "", names))
        return 1;
    close(fd);
    std::vector<Names::Item> shown = kept(names, argv[2]);
    order(names, shown);
    auto start = Clock::now();
    shown = kept(names, argv[3]);
    order(names, shown);
    report(ms_since(start), names, shown, shown.size());
    return 0;
}
