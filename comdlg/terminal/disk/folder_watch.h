// Tells when the folder shown changes on disk: through inotify on Linux;
// elsewhere the dialog looks again every second.
#pragma once

#include <string>
#include <vector>

namespace comdlg {

struct FolderWatch {
    int fd = -1;    // readable when the folder changed; -1 without inotify
    int watch = -1;
    int above = -1; // the folder above, where the folder itself may go
    std::string path;
    std::vector<std::string> changed; // names that came, went or changed since the last look
    bool unnamed = false; // changes that name no entry: some were lost, the folder itself changed, or no watch tells
};

FolderWatch open_watch();
// Watches path from now on, if it is not watched already; true when it
// starts to, and changes from then on are seen, or when the folder is gone
// already: the change since its read is then to be looked for in the
// folder's time, which tells that.
bool watch_folder(FolderWatch &watch, const std::string &path);
// Reads what is waiting into changed and unnamed; true when anything came.
bool drain(FolderWatch &watch);
void close_watch(FolderWatch &watch);

} // namespace comdlg
