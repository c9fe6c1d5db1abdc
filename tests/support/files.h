// Folders and files the tests make and read.
#pragma once

#include <filesystem>
#include <string>

// A new, empty folder below the temporary folder, its name starting with prefix.
std::filesystem::path make_temp_folder(const std::string &prefix);

// The whole file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path &path);
