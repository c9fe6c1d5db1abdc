/*
 * Makes fresh temporary folders and reads whole files for the test helpers; mkdtemp fills in the
 * XXXXXX suffix in place.
 */
#include "files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

fs::path make_temp_folder(const std::string &prefix)
{
    std::string name = (fs::temp_directory_path() / (prefix + ".XXXXXX")).string();
    // This writes through name.data(), which is writable since C++17.
    if (!mkdtemp(name.data()))
        throw std::runtime_error("cannot make a folder below " + fs::temp_directory_path().string());
    return name;
}

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
