#include "portal/bus_owners.h"

#include <cstdlib>

namespace comdlg {

namespace {

// The array sd-bus hands out: each string and the array itself are the
// reader's to free.
struct StringsFree {
    void operator()(char **strings) const
    {
        for (char **each = strings; *each; ++each)
            std::free(*each);
        std::free(strings);
    }
};

} // namespace

int read_strings(sd_bus_message *m, std::vector<std::string> &strings)
{
    char **read = nullptr;
    int r = sd_bus_message_read_strv(m, &read);
    std::unique_ptr<char *, StringsFree> owned(read);
    for (char **each = read; r >= 0 && each && *each; ++each)
        strings.emplace_back(*each);
    return r;
}

} // namespace comdlg
