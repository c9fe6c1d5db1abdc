/*
 * Writes a chosen path back into an OPENFILENAMEA record: the path, its name and extension
 * offsets, the filter index, the name alone, the extension-differs flag and the current folder.
 * deliver_choice first checks that the path fits; when it does not, only the needed size is
 * written, through write_size_needed.
 */
#include "request/answer.h"

#include "request/letter_case.h"
#include "request/path.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace comdlg {

namespace {

void write_size_needed(OPENFILENAMEA &ofn, size_t size)
{
    // The WORD takes two bytes, so a smaller buffer gets nothing. A size above 0xFFFF is capped:
    // 70000 writes 0xFFFF.
    if (ofn.nMaxFile < 2)
        return;
    WORD needed = size > 0xFFFF ? 0xFFFF : static_cast<WORD>(size);
    std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
}

bool extension_differs(const OPENFILENAMEA &ofn, const std::string &path, size_t extension)
{
    if (!ofn.lpstrDefExt || !*ofn.lpstrDefExt)
        return false;
    // With a default extension set, an extension offset of 0 counts as differing. Otherwise the
    // path's tail is compared with lpstrDefExt, case ignored.
    return extension == 0 || !same_ignoring_case(path.c_str() + extension, ofn.lpstrDefExt);
}

} // namespace

DWORD deliver_choice(OPENFILENAMEA &ofn, const std::string &path, DWORD filter_index)
{
    // The terminating NUL needs room too. With nMaxFile 10, a 10-character path fails and writes
    // 11.
    if (path.size() >= ofn.nMaxFile) {
        write_size_needed(ofn, path.size() + 1);
        return FNERR_BUFFERTOOSMALL;
    }
    Offsets offsets = file_offsets(path, ofn.lpstrDefExt != nullptr);
    std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
    ofn.nFileOffset = static_cast<WORD>(offsets.file);
    ofn.nFileExtension = static_cast<WORD>(offsets.extension);
    // A filter_index of 0 leaves the caller's nFilterIndex as it was.
    if (filter_index)
        ofn.nFilterIndex = filter_index;
    if (extension_differs(ofn, path, offsets.extension))
        ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    const char *name = path.c_str() + offsets.file;
    // A name too long for the title buffer, with its NUL, leaves lpstrFileTitle unwritten.
    if (ofn.lpstrFileTitle && std::strlen(name) < ofn.nMaxFileTitle)
        std::strcpy(ofn.lpstrFileTitle, name);
    if (!(ofn.Flags & OFN_NOCHANGEDIR)) {
        std::string folder = parent_of(path);
        // PWD keeps the folder as browsed, through links, as shells keep it.
        if (chdir(folder.c_str()) == 0)
            setenv("PWD", folder.c_str(), 1);
    }
    return 0;
}

} // namespace comdlg
