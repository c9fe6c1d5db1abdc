// The folder shown and the list over it, moved together: what the model's
// actions share to show a folder, mark a row and follow the disk.
#pragma once

#include "dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace comdlg {

// The rows a page of the list shows, and the rows the list is over.
size_t list_rows(const DialogState &state);
Rows rows_of(const DialogState &state);

// Rows drawn before the rest of a listing is put in order.
size_t first_screenful(const DialogState &state);

// Shows a listing, or a folder's entries (the first screenful in order),
// with the mark reset; reload shows the folder read last again, as after a
// change of filter.
void show(DialogState &state, Listing listing);
void show(DialogState &state, std::shared_ptr<const Folder> folder);
void reload(DialogState &state);

void set_name(DialogState &state, std::string name, bool edited);

// Marks a row; select also puts its name in the box, so the box shows what
// Enter takes.
void mark_row(DialogState &state, size_t row);
void select(DialogState &state, size_t row);
void keep_selection_visible(DialogState &state);

// Ends a completion's list of candidates, showing the whole list again.
void end_completion(DialogState &state);

// Shows another folder; one that cannot be read leaves the dialog where it
// was, with a message.
bool enter_folder(DialogState &state, const std::string &path);

// Up one folder, the mark on the folder just left.
void go_up(DialogState &state);

// What changed on disk (names, or none: look at the folder's time), and
// the user's F5, which reads the folder again whatever told it.
void folder_changed(DialogState &state, const std::vector<std::string> &names);
void refresh(DialogState &state);

// Stats the entries on screen that have not been, when details are shown.
void look_at_rows_on_screen(DialogState &state);

} // namespace comdlg
