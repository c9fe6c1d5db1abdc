/*
 * Answers PathFacts' questions from the filesystem. kind_of asks stat; case_matches reads a
 * folder's names once through CaseMatches, and between batches lets interrupted_ stop the reading.
 */
#include "request/disk_facts.h"

#include "request/letter_case.h"

#include <cerrno>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace comdlg {

PathKind DiskFacts::kind_of(const std::string &path) const
{
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder. Any error other than EACCES,
    // such as ENOENT or ENOTDIR, counts as missing.
    if (stat(path.c_str(), &info) != 0)
        return errno == EACCES ? PathKind::denied : PathKind::missing;
    return S_ISDIR(info.st_mode) ? PathKind::folder : PathKind::file;
}

std::vector<std::vector<std::string>> DiskFacts::case_matches(const std::string &folder,
                                                              const std::vector<std::string_view> &targets) const
{
    constexpr size_t batch = 4096; // names between two questions to interrupted_
    CaseMatches matches(targets);
    // A folder that cannot be opened yields no names, so each target gets an empty list.
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(folder.c_str()), closedir);
    size_t seen = 0;
    while (const dirent *entry = dir ? readdir(dir.get()) : nullptr) {
        matches.look_at(entry->d_name);
        // This asks after 4096, 8192, … names. A stop keeps the matches found so far.
        if (++seen % batch == 0 && interrupted_ && interrupted_(seen))
            break;
    }
    return std::move(matches).found();
}

} // namespace comdlg
