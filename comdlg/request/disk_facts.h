// What resolving a name asks of the disk, answered from the disk: the one
// part of request/ that reads it, called where a dialog may wait on the
// disk (the desktop's dialog's own thread, the terminal dialog's worker).
#pragma once

#include "request/resolve.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace comdlg {

class DiskFacts : public PathFacts {
public:
    // Asked between batches of a folder's names with how many were looked
    // at; true gives the look up, and it finds no more.
    using Interrupt = std::function<bool(size_t names_seen)>;

    DiskFacts() = default;
    explicit DiskFacts(Interrupt interrupted) : interrupted_(std::move(interrupted)) {}

    PathKind kind_of(const std::string &path) const override;
    std::vector<std::vector<std::string>> case_matches(const std::string &folder,
                                                       const std::vector<std::string_view> &targets) const override;

private:
    Interrupt interrupted_;
};

} // namespace comdlg
