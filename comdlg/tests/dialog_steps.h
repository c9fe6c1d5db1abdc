// What the dialog's tests share: the filters they ask for, a screen of a
// size, and the names the list shows.
#pragma once

#include "terminal/browse/model.h"
#include "terminal/disk/folder_reads.h"
#include "terminal/draw/screen_size.h"

#include <string>
#include <vector>

inline const std::vector<comdlg::Filter> two_pairs = {{"EXT Files (*.ext)", {"*.ext"}},
                                                      {"Text Files (*.txt)", {"*.txt"}}};

// Does the disk work a step asks at once, as the loop does over time, and
// applies what it brings: a test sees the whole of an event.
inline comdlg::TerminalStep performed(comdlg::TerminalDialogState &state, comdlg::TerminalStep step)
{
    while (step.outcome == comdlg::TerminalOutcome::stay) {
        if (step.read)
            step = comdlg::apply(state, comdlg::folder_read(comdlg::perform(*step.read)));
        else if (!step.look_at.empty())
            step = comdlg::apply(state, comdlg::look_at(step.look_at));
        else
            break;
    }
    return step;
}

inline comdlg::TerminalStep applied(comdlg::TerminalDialogState &state, const comdlg::Event &event)
{
    return performed(state, comdlg::apply(state, event));
}

// The dialog once its start folder is read.
inline comdlg::TerminalDialogState started(const comdlg::Request &request, const comdlg::Start &start)
{
    comdlg::TerminalDialogState state;
    performed(state, comdlg::start_terminal_dialog(state, request, start));
    return state;
}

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
