// The request's filters as the desktop's dialog takes them.
#pragma once

#include "request/filter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comdlg {

// A filter as the portal names it: a name and its glob patterns.
struct PortalFilter {
    std::string name;
    std::vector<std::string> globs;

    bool operator==(const PortalFilter &other) const { return name == other.name && globs == other.globs; }
};

// One of the platform's patterns as a glob of the desktop's, whose globs
// heed case where the platform's patterns do not: "*.ext" becomes
// "*.[eE][xX][tT]", and "*.*", which the platform takes for every name, "*".
std::string portal_glob(std::string_view pattern);

// A filter as the bus takes it: each pattern its own glob, the name and the
// globs made valid text where they are not.
PortalFilter portal_filter(const Filter &filter);

// The 0-based pair a filter that came back stands for.
std::optional<size_t> pair_of(const std::vector<PortalFilter> &sent, const PortalFilter &back);

} // namespace comdlg
