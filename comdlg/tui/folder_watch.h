// Tells when the folder shown changes on disk: through inotify on Linux;
// elsewhere the dialog looks again every second.
#pragma once

#include <string>

namespace comdlg {

struct FolderWatch {
    int fd = -1;    // readable when the folder changed; -1 without inotify
    int watch = -1;
    std::string path;
};

FolderWatch open_watch();
// Watches path from now on, if it is not watched already.
void follow(FolderWatch &watch, const std::string &path);
// Reads what is waiting; true when the folder changed.
bool drain(FolderWatch &watch);
void close_watch(FolderWatch &watch);

} // namespace comdlg
