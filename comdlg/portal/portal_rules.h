// What the portal is sent and what its answers mean, decided without a bus.
#pragma once

#include "portal/chooser_rule.h"
#include "portal/response.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comdlg {

// The call returns as soon as the portal has taken it, the dialog still to
// come, so that even a portal started cold answers well within this limit.
// A portal that takes this long is hung, and the next dialog is tried.
constexpr unsigned call_seconds = 10;

// The parent_window handle: "x11:" and the window's id in hex when WINDOWID
// holds a decimal id and the dialog shows on X11; "" otherwise, as on
// Wayland, where no handle can be made for another program's window.
std::string parent_window(const char *windowid, bool on_x11);

// Whether the desktop's dialog shows on X11: a display, and no Wayland one.
bool shows_on_x11(const char *wayland_display, const char *display);

// Text as the bus takes it: valid UTF-8 without the noncharacters sd-bus
// refuses goes as it is; any other text as the terminal dialog shows it.
std::string bus_text(std::string_view text);

// What a failed call to the portal says of the desktop.
enum class CallFault {
    no_portal,    // nothing on the bus answers for the portal
    cannot_start, // the bus could not start the portal
    no_chooser,   // the portal is there without a file chooser: its backend did not start
    timed_out,    // the portal took the call and never answered it
    refused,      // anything else: the portal said no
};

CallFault call_fault(std::string_view error_name);

// One sentence for standard error; message is the bus's own words.
std::string fault_reason(CallFault fault, std::string_view message);

// Whether a fault means that this desktop has no dialog to show.
bool means_unavailable(CallFault fault);

// What the portal's Response means for the dialog.
struct Outcome {
    enum class Kind { chosen, ask_again, cancelled, no_dialog, failed };
    Kind kind;
    std::string reason; // no_dialog, failed: why, for standard error
};

// A chooser that the portal picks and that cannot have drawn a dialog.
struct MissingChooser {
    PickedChooser pick;
    PickRule rule;
    bool on_bus; // there, serving no FileChooser; else neither there nor to be started
};

// What the bus said of the portal's backends, which draw its dialogs,
// from the call to the Response.
struct Choosers {
    std::string lost; // a backend whose name lost its owner
    bool any = true;  // whether a backend had its name when the Response came
    // What each rule the portal may follow picks, when none of them can
    // have drawn the dialog; else empty.
    std::vector<MissingChooser> missing;
};

// A cancel with no backend on the bus, or with the picked chooser missing,
// is no dialog: the portal answers so at once when the chooser it picked
// cannot be reached.
Outcome response_outcome(const Response &response, const Choosers &choosers);

// Whether a bus name is one of the portal's backends, which draw its dialogs.
bool is_portal_backend(std::string_view name);

// The file manager that GNOME's backend hands its file chooser to from
// GNOME 48 on: its process draws that dialog.
constexpr std::string_view gnome_file_manager = "org.gnome.Nautilus";

// Whether a name that lost its owner while the dialog was up had drawn it:
// a backend, or GNOME's file manager while GNOME's backend, which hands it
// the dialog, is among the names owned.
bool drew_the_dialog(std::string_view lost, const std::vector<std::string> &owned);

} // namespace comdlg
