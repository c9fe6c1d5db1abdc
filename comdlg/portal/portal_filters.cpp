/*
 * Turns the platform's filters into the portal's name-and-globs form, and finds which sent filter
 * a returned one is.
 */
#include "portal/portal_filters.h"

#include "portal/portal_rules.h"

#include <algorithm>
#include <cctype>

namespace comdlg {

std::string portal_glob(std::string_view pattern)
{
    if (pattern == "*.*")
        return "*";
    std::string glob;
    for (char c : pattern) {
        auto byte = static_cast<unsigned char>(c);
        // Only ASCII letters get a bracket pair: "*.txt" becomes "*.[tT][xX][tT]", while a byte of
        // 0x80 or above passes as it is.
        if (std::isalpha(byte) && byte < 0x80) {
            glob += '[';
            glob += static_cast<char>(std::tolower(byte));
            glob += static_cast<char>(std::toupper(byte));
            glob += ']';
        } else if (c == '[' || c == ']' || c == '\\') {
            glob += '[';
            glob += c;
            glob += ']'; // the platform's patterns have no classes or escapes: these are plain characters
        } else {
            glob += c;
        }
    }
    return glob;
}

PortalFilter portal_filter(const Filter &filter)
{
    PortalFilter portal{bus_text(filter.description), {}};
    for (const std::string &pattern : filter.patterns)
        portal.globs.push_back(bus_text(portal_glob(pattern)));
    return portal;
}

// Equality is by name and globs, so the first sent filter equal to the returned one is its pair.
std::optional<size_t> pair_of(const std::vector<PortalFilter> &sent, const PortalFilter &back)
{
    auto found = std::find(sent.begin(), sent.end(), back);
    if (found == sent.end())
        return std::nullopt;
    return static_cast<size_t>(found - sent.begin());
}

} // namespace comdlg
