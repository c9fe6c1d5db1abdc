// The pure read floor: the getdents64 loop alone, in large buffers.
// Usage: floor_read FOLDER. Prints the time it took (ms) and the entry count.
#include "floor.h"

int main(int argc, char **argv)
{
    using namespace floor_work;
    if (argc != 2)
        return 2;
    auto start = Clock::now();
    int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t count = 0;
    if (fd < 0 || !read_folder(fd, [&](const linux_dirent64 &) { ++count; }))
        return 1;
    close(fd);
    std::printf("%f %zu\n", ms_since(start), count);
    return 0;
}
