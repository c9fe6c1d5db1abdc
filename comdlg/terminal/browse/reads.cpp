/*
 * Builds a bare folder read and its answer from a path and an optional folder; names, order,
 * listing, lookup and resolution stay empty.
 */
#include "terminal/browse/reads.h"

#include <utility>

namespace comdlg {

FolderRead read_of(std::string path, std::shared_ptr<const Folder> unless_unchanged)
{
    FolderRead read;
    read.path = std::move(path);
    read.unless_unchanged = std::move(unless_unchanged);
    return read;
}

FolderAnswer answer_of(std::string path, std::shared_ptr<const Folder> folder)
{
    FolderAnswer answer;
    answer.path = std::move(path);
    answer.folder = std::move(folder);
    return answer;
}

} // namespace comdlg
