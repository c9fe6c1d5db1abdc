// The same-work floor of showing a folder: read it, keep the folders and the
// files the filter takes, order the first ROWS as the list does (the rows a
// screen shows; the rest stays unordered). In a folder of links each link is
// resolved with one fstatat, on as many threads as there are cores.
// Usage: floor_list FOLDER SUFFIX ROWS. Prints the time it took (ms), the
// count kept, the first and the last entry ordered.
#include "floor.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    using namespace floor_work;
    if (argc != 4)
        return 2;
    size_t rows = std::strtoul(argv[3], nullptr, 10);
    auto start = Clock::now();
    int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Names names;
    if (fd < 0 || !read_names(fd, argv[2], names))
        return 1;
    close(fd);
    order_first(names, names.items, rows);
    report(ms_since(start), names, names.items, rows);
    return 0;
}
