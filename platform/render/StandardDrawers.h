// The draw functions of the platform's own view classes (labels, images,
// buttons, bars, table cells, controls). The renderer registers them once,
// before any other drawer, so later registrations override them.
#pragma once

#include "platform/ui/View.h"

namespace platform {

void registerStandardDrawers();
// The map view's tiles, grid and scale, and its pins (MapDrawers.cpp).
void registerMapDrawers();

// Where a standard drawer may put ink for a view, in its own coordinates:
// its bounds, grown where a picture or a line of text may pass them.
Rect standardInk(View& view);

}  // namespace platform
