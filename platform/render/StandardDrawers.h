// The draw functions of the platform's own view classes (labels, images,
// buttons, bars, table cells, controls). The renderer registers them once,
// before any other drawer, so later registrations override them.
#pragma once

namespace platform {

void registerStandardDrawers();
// The map view's tiles, grid and scale, and its pins (MapDrawers.cpp).
void registerMapDrawers();

}  // namespace platform
