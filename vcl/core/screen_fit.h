// Keeping a window on its monitor's work area.
#pragma once

#include "vcl/core/design.h"

// The window moved, never resized, just enough to lie inside the area; to the
// area's left or top edge where it is wider or taller than the area.
Bounds MoveInto(const Bounds& window, const Bounds& area);

// The window centred on the area, then moved onto it where it is larger.
Bounds CentreIn(const Bounds& window, const Bounds& area);
