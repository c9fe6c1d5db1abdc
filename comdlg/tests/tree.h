// A small real folder tree for the core's tests, made once per test program.
#pragma once

#include <string>

namespace tree {

// The tree's root, absolute and normalized; made on first use.
const std::string &root();

// root() + "/" + relative.
std::string at(const std::string &relative);

// Names in the tree that tests refer to.
inline const std::string long_name = std::string(251, 'l') + ".ext"; // 255 bytes
inline const std::string non_utf8_name = "caf\xe9\xff.txt";
inline const std::string escape_name = "\x1b]52;c;aGk=\x07\x1b[2J.txt"; // clipboard write, clear screen

} // namespace tree
