// The screen as the dialog's model sees it, for a terminal's size (the rows from geometry.h's layout()).
#pragma once

#include "terminal/browse/event.h"
#include "terminal/geometry.h"

namespace comdlg {

// The screen as the dialog's keys see it, for a terminal of this size.
Screen screen_of(int width, int height, bool utf8 = true);

} // namespace comdlg
