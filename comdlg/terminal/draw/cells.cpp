/*
 * Fits text to a count of terminal cells by stepping whole characters with next_character or
 * previous_character and summing text_cells; pad_or_cut and elide_middle are built on the two
 * fits.
 */
#include "terminal/draw/cells.h"

#include "request/text.h"

namespace comdlg {

std::string_view fit_start(std::string_view text, size_t cells)
{
    size_t used = 0, at = 0;
    while (at < text.size()) {
        size_t end = next_character(text, at);
        used += text_cells(text.substr(at, end - at));
        // A character that would pass cells ends the fit, so a two-cell character with one cell
        // left is dropped and the result can be a cell short.
        if (used > cells)
            break;
        at = end;
    }
    return text.substr(0, at);
}

std::string_view fit_end(std::string_view text, size_t cells)
{
    size_t used = 0, at = text.size();
    while (at > 0) {
        size_t start = previous_character(text, at);
        used += text_cells(text.substr(start, at - start));
        if (used > cells)
            break;
        at = start;
    }
    return text.substr(at);
}

std::string pad_or_cut(std::string_view text, size_t cells)
{
    std::string fitted(fit_start(text, cells));
    return fitted + std::string(cells - text_cells(fitted), ' ');
}

std::string elide_middle(std::string_view text, size_t cells)
{
    const std::string_view dots = "...";
    if (text_cells(text) <= cells || cells <= dots.size())
        return pad_or_cut(text, cells);
    // The tail gets what the head left: 20 cells keep 17, the head takes 8, the tail 9.
    size_t kept = cells - dots.size();
    std::string_view head = fit_start(text, kept / 2);
    std::string_view tail = fit_end(text, kept - text_cells(head));
    return pad_or_cut(std::string(head).append(dots).append(tail), cells);
}

} // namespace comdlg
