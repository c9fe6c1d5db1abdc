// What the bus and the portal's files say of the choosers, asked after a
// cancel, which may be one that no chooser drew.
#pragma once

#include "portal/portal_rules.h"

#include <string>

#include <systemd/sd-bus.h>

namespace comdlg {

// The choosers after a cancel, lost being a backend or GNOME's file manager
// whose name lost its owner meanwhile: the chooser that went, if it drew the
// dialog. The chooser the portal picks is found by the rule of its
// version, learnt from its executable; where that cannot be learnt, every
// rule it may follow must pick a chooser that is missing. A bus that does
// not list its names (one that answers lists its own at least) is taken to
// have a chooser, so that a cancel stays one.
Choosers choosers_after_cancel(sd_bus *bus, std::string lost);

} // namespace comdlg
