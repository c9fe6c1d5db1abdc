/*
 * Checks an open-file record before any dialog is shown. It returns the first error found, in this
 * order: struct size, no file buffer, zero buffer length, filter list that does not parse.
 */
#include "record.h"

#include "filter.h"

namespace comdlg {

DWORD check_record(const OPENFILENAMEA &ofn)
{
    if (ofn.lStructSize != sizeof(OPENFILENAMEA) && ofn.lStructSize != OPENFILENAME_SIZE_VERSION_400A)
        return CDERR_STRUCTSIZE;
    if (!ofn.lpstrFile)
        return CDERR_INITIALIZATION;
    if (ofn.nMaxFile == 0)
        return FNERR_BUFFERTOOSMALL;
    if (!parse_filters(ofn.lpstrFilter))
        return CDERR_INITIALIZATION;
    return 0;
}

} // namespace comdlg
