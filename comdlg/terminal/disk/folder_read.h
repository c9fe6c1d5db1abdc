// Reading folders from disk: whole, a few names of one again, or the
// details of a row.
#pragma once

#include "terminal/browse/folder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace comdlg {

// Asked between batches of a long read with the names read so far; true
// when the user asked to stop.
using Interrupt = std::function<bool(size_t names_read)>;

// Reads a folder with the entry types readdir gives; only links and entries
// of unknown type are looked up, several at a time, to tell folders from
// files. "." and ".." are left out; dot-files are kept.
std::shared_ptr<const Folder> read_folder(const std::string &path, const Interrupt &interrupted = {});

// Whether a folder read earlier is still what path holds; never known of a
// folder that is not timed.
bool unchanged(const Folder &folder, const std::string &path);

// Looks the names up again in the folder at path.
NamesFound look_up_names(const std::string &path, const std::vector<std::string> &names);

// The size and time of the entry at path (of a link: of what it leads to,
// else of the link).
Details details_of(const std::string &path);

} // namespace comdlg
