// What the dialog's tests share: the filters they ask for, a screen of a
// size, and the names the list shows.
#pragma once

#include "terminal/browse/model.h"
#include "terminal/draw/screen_size.h"

#include <string>
#include <vector>

inline const std::vector<comdlg::Filter> two_pairs = {{"EXT Files (*.ext)", {"*.ext"}},
                                                      {"Text Files (*.txt)", {"*.txt"}}};

inline comdlg::Event sized(int width, int height)
{
    return comdlg::resized(comdlg::screen_of(width, height));
}

// The list's names in its order, ".." left out.
inline std::vector<std::string> names(const comdlg::TerminalDialogState &state)
{
    std::vector<std::string> shown;
    for (size_t i = 0; i < state.folder.listing.size(); ++i)
        shown.emplace_back(state.folder.listing[i].name);
    return shown;
}
