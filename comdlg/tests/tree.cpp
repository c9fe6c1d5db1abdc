/*
 * Builds a real folder tree under the temporary directory on the first call to root() and removes
 * it when the program ends. at() and scratch() build paths from that root. scratch() keeps a
 * sibling folder, the root's path plus ".scratch", for tests that change files, so the shared tree
 * stays as made. as_nobody runs a check without root's rights, forking when the process is root,
 * so "locked" and "wild/unsearchable" are still refused to it.
 */
#include "tests/tree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tree {

namespace {

void touch(const fs::path &path)
{
    std::ofstream(path) << "x\n";
}

std::string make()
{
    std::string dir_template = (fs::temp_directory_path() / "comdlg_tree.XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the buffer itself, hence data() on a non-const string.
    // canonical then resolves links in the temporary path, so root() is absolute and normalized.
    fs::path root = fs::canonical(mkdtemp(dir_template.data()));
    // Open to all, so that only "locked" keeps an unprivileged reader out.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    for (const std::string &name : std::initializer_list<std::string>
         {"notes.txt", "README", "a.b.c", ".profile", "my.file name", "UPPER.TXT", "file2.txt", "file10.txt",
          "File1.txt", "both.ext", "both.txt", "plain", "trailing.", long_name, non_utf8_name, escape_name})
        touch(root / name);
    fs::create_directories(root / "sub" / "deeper");
    fs::create_directories(root / ".hidden_dir");
    touch(root / "sub" / "inner.txt");
    touch(root / "sub" / "deeper" / "deep.txt");
    fs::create_directory_symlink("sub", root / "link_to_sub");
    // loop_a and loop_b point at each other, so following either never reaches a file.
    fs::create_symlink("loop_b", root / "loop_a");
    fs::create_symlink("loop_a", root / "loop_b");
    fs::create_symlink("missing", root / "dangling");
    fs::create_directories(root / "locked");
    fs::permissions(root / "locked", fs::perms::none);
    fs::create_directories(root / "wild" / "unsearchable");
    for (const std::string &name : wild_names)
        touch(root / "wild" / name);
    for (const std::string &name : wild_folders)
        fs::create_directories(root / "wild" / name);
    touch(root / "wild" / wild_folders.back() / "inner.txt");
    touch(root / "wild" / "unsearchable" / "inside.txt");
    // Others may read its names but not reach its files.
    fs::permissions(root / "wild" / "unsearchable", fs::perms::owner_all | fs::perms::group_read |
                                                        fs::perms::others_read);
    return root.string();
}

} // namespace

const std::string &root()
{
    static const std::string path = make();
    // Static locals are destroyed in reverse order of construction, so cleanup runs while path
    // still exists. Owner rights go back on "locked" and "wild/unsearchable" first, because
    // remove_all cannot reach into folders the owner may not enter.
    static const struct Cleanup {
        ~Cleanup()
        {
            std::error_code ignored;
            fs::permissions(path + "/locked", fs::perms::owner_all, ignored);
            fs::permissions(path + "/wild/unsearchable", fs::perms::owner_all, ignored);
            fs::remove_all(path, ignored);
        }
    } cleanup;
    return path;
}

std::string at(const std::string &relative)
{
    return root() + "/" + relative;
}

std::string scratch(const std::string &name)
{
    static const std::string base = [] {
        std::string path = root() + ".scratch";
        fs::create_directories(path);
        // Made inside the lambda, after root(), so this is destroyed before root()'s own cleanup.
        static const struct Cleanup {
            std::string path;
            ~Cleanup()
            {
                std::error_code ignored;
                fs::remove_all(path, ignored);
            }
        } cleanup{path};
        return path;
    }();
    fs::create_directories(base + "/" + name);
    return base + "/" + name;
}

bool as_nobody(const std::function<bool()> &check)
{
    if (geteuid() != 0)
        return check();
    root(); // made and owned by us, not by the user the check runs as
    pid_t child = fork();
    if (child == 0)
        _exit(setgid(65534) == 0 && setuid(65534) == 0 && check() ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace tree
