// A small real folder tree for the dialog's tests, made once per test program.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tree {

// The tree's root, absolute and normalized; made on first use.
const std::string &root();

// root() + "/" + relative.
std::string at(const std::string &relative);

// Names in the tree that tests refer to.
inline const std::string long_name = std::string(251, 'l') + ".ext"; // 255 bytes
inline const std::string non_utf8_name = "caf\xe9\xff.txt";
inline const std::string escape_name = "\x1b]52;c;aGk=\x07\x1b[2J.txt"; // clipboard write, clear screen

// Names in "wild" that a parser of typed text would take for something else.
inline const std::vector<std::string> wild_names = {
    "what?.ext", "star*.ext", "~", "semi;colon.ext", "\"quoted\".ext", " lead.ext", "trail.ext ", "-dash.ext",
    "Twin.txt", "twin.txt", "dot.", "caf\xc3\xa9.txt", "my file.ext", "'single'.ext", "single.ext",
    "back\\ slash.ext", "back slash.ext",
};
// Folders in "wild": two whose names differ in case alone, and one whose
// name has a letter beyond ASCII, holding "inner.txt".
inline const std::vector<std::string> wild_folders = {"Pair", "PAIR", "\xc3\x89t\xc3\xa9"};

// A new empty folder of the given name, outside the shared tree, for tests
// that add to it or change it.
std::string scratch(const std::string &name);

// Runs check as an unprivileged user (in a child, when this is root, who
// may read everything) and says whether it held.
bool as_nobody(const std::function<bool()> &check);

} // namespace tree
