// The folder shown and the list over it, moved together: what the model's
// actions share to show a folder, mark a row and follow the disk.
#pragma once

#include "terminal/browse/dialog_state.h"
#include "terminal/browse/model.h"
#include "terminal/browse/reads.h"

#include <memory>
#include <string>
#include <vector>

namespace comdlg {

// The rows a page of the list shows, and the rows the list is over.
size_t list_rows(const TerminalDialogState &state);
Rows rows_of(const TerminalDialogState &state);

// Rows put in order before the rest of a listing: a screenful and some pages.
size_t first_screenful(const TerminalDialogState &state);

// Shows a listing, or a folder's entries (the first screenful in order),
// with the mark reset; relist lists the folder read last again, unread, as
// after a change of filter.
void show(TerminalDialogState &state, Listing listing);
void show(TerminalDialogState &state, std::shared_ptr<const Folder> folder);
void relist(TerminalDialogState &state);

void set_name(TerminalDialogState &state, std::string name, bool edited);

// Marks a row; select also puts its name in the box, so the box shows what
// Enter takes.
void mark_row(TerminalDialogState &state, size_t row);
void select(TerminalDialogState &state, size_t row);
void keep_selection_visible(TerminalDialogState &state);

// Ends a completion's list of candidates, showing the whole list again.
void end_completion(TerminalDialogState &state);

// Asks a read of another folder, for a purpose; the folder left is given
// back unread while it did not change.
TerminalStep enter_folder(TerminalDialogState &state, const std::string &path,
                          Reading::For purpose = Reading::For::open, std::string carried = {});

// Asks what Enter does with text: the box's text, or a listed entry's path
// (entry), looked up on the disk; the answer's resolution is what it does.
TerminalStep look_up(TerminalDialogState &state, std::string text, bool entry);

// Shows a folder read; one that cannot be read leaves the dialog where it
// was, with a message.
bool take_folder(TerminalDialogState &state, FolderAnswer &answer);

// Up one folder: asked, and once read, the mark on the folder just left.
TerminalStep go_up(TerminalDialogState &state);
void went_up(TerminalDialogState &state, FolderAnswer &answer, const std::string &left);

// What changed on disk (names, or none: look at the folder's time), and
// the user's F5 (read_again_asked), which reads the folder again whatever
// told it and looks at sizes and dates again; then what the reads found.
TerminalStep folder_changed(TerminalDialogState &state, const std::vector<std::string> &names);
TerminalStep read_again_asked(TerminalDialogState &state);
void read_again(TerminalDialogState &state, FolderAnswer &answer);
void changed_names_found(TerminalDialogState &state, const NamesFound &found);

// The entries on screen whose details are wanted and not known yet.
std::vector<RowLook> rows_to_look_at_on_screen(const TerminalDialogState &state);

} // namespace comdlg
