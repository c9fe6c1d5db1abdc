// The same-work floor of showing a folder: read it, keep the folders and the
// files the filter takes, order them as the list does. In a folder of links
// each link is resolved with one fstatat, one at a time.
// Usage: floor_list FOLDER SUFFIX. Prints the time it took (ms), the count
// kept, the first and the last entry.
#include "floor.h"

int main(int argc, char **argv)
{
    using namespace floor_work;
    if (argc != 3)
        return 2;
    auto start = Clock::now();
    int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Names names;
    if (fd < 0 || !read_names(fd, argv[2], names))
        return 1;
    close(fd);
    order(names, names.items);
    report(ms_since(start), names, names.items);
    return 0;
}
