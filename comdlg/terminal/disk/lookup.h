// Enter's lookup, done on the worker: the typed text or a listed entry,
// resolved against facts of the disk, where the case match in the folder
// shown looks through the names read of it and reads no disk.
#pragma once

#include "request/resolve.h"
#include "terminal/browse/reads.h"

namespace comdlg {

// What Enter does with lookup in the folder shown at shown_path, every
// fact but the folder shown's names asked of disk.
Resolution look_up(const std::string &shown_path, const Lookup &lookup, const PathFacts &disk);

} // namespace comdlg
