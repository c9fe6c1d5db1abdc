// A folder of 100,000 empty files, a quarter of each of .txt, .ext, .log and
// .dat, made once per run and removed at exit; and the floor to compare with.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

inline const std::string &big_folder()
{
    static const std::string path = [] {
        std::string dir_template = (std::filesystem::temp_directory_path() / "openprobe_bench.XXXXXX").string();
        std::string dir = mkdtemp(dir_template.data());
        const char *extensions[] = {".txt", ".ext", ".log", ".dat"};
        for (int i = 0; i < 100000; ++i) {
            std::string name = dir + "/File" + std::to_string(i) + extensions[i % 4];
            close(open(name.c_str(), O_CREAT | O_WRONLY, 0644));
        }
        std::atexit([] { std::filesystem::remove_all(big_folder()); });
        return dir;
    }();
    return path;
}

// Reading the names and sorting them, nothing else.
inline std::vector<std::string> read_and_sort(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    while (const dirent *entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}
