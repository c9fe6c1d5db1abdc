/*
 * The request record is checked in a fixed order: size, file buffer, buffer length, then filters.
 * The first failure returns its extended error with an empty Request; otherwise what the record
 * asks is copied into one.
 */
#include "request/record.h"

#include <optional>

namespace comdlg {

CheckedRecord check_record(const OPENFILENAMEA &ofn)
{
    // Both the full record size and the version-4.00 size are accepted.
    if (ofn.lStructSize != sizeof(OPENFILENAMEA) && ofn.lStructSize != OPENFILENAME_SIZE_VERSION_400A)
        return {CDERR_STRUCTSIZE, {}};
    if (!ofn.lpstrFile)
        return {CDERR_INITIALIZATION, {}};
    if (ofn.nMaxFile == 0)
        return {FNERR_BUFFERTOOSMALL, {}};
    std::optional<std::vector<Filter>> filters = parse_filters(ofn.lpstrFilter);
    if (!filters)
        return {CDERR_INITIALIZATION, {}};

    CheckedRecord checked;
    Request &request = checked.request;
    // initial_filter needs the count, so it runs before the filters are moved out.
    request.filter = initial_filter(ofn.nFilterIndex, filters->size());
    request.filters = std::move(*filters);
    // Null strings leave the Request defaults, such as the title "Open".
    if (ofn.lpstrTitle)
        request.title = ofn.lpstrTitle;
    if (ofn.lpstrInitialDir)
        request.initial_folder = ofn.lpstrInitialDir;
    if (ofn.lpstrDefExt)
        request.default_extension = ofn.lpstrDefExt;
    request.flags = ofn.Flags;
    return checked;
}

} // namespace comdlg
